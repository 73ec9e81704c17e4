/*
 * Starts the game binary and reads back what it did, in two ways. runGame() goes through a shell
 * and blocks until the game ends. spawnGame() returns a pid at once, which waitGame() later
 * collects as an exit code or signal with peak memory. A test can meanwhile poll the output file
 * with readWhole() and count its lines with occurrences().
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace support {

int runGame(const std::string& args, std::string& output) {
    // The shell splits and expands args, so anything with spaces needs its own quotes.
    std::string cmd = std::string(SIXPOCKETS_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    // Text is appended, so output keeps what the caller had in it. Reading to the end before
    // pclose() keeps the game from blocking on a full pipe.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t spawnGame(const Spawn& spawn) {
    std::vector<std::string> argv{SIXPOCKETS_BINARY};
    argv.insert(argv.end(), spawn.args.begin(), spawn.args.end());
    // The environment is built here, not in the child: tests that spawn may
    // have server threads, and only posix_spawn is safe with those.
    std::vector<std::string> env;
    // Inherited variables named in spawn.env or spawn.unset are dropped here and the new values
    // appended below, so no key stands twice. A key in both lists ends up set.
    for (char** e = environ; *e != nullptr; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        bool replaced = false;
        for (const auto& [k, v] : spawn.env) replaced = replaced || k == key;
        for (const auto& k : spawn.unset) replaced = replaced || k == key;
        if (!replaced) env.push_back(kv);
    }
    for (const auto& [k, v] : spawn.env) env.push_back(k + "=" + v);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = spawn.outputFile.empty() ? "/dev/null" : spawn.outputFile;
    // The actions run in this order in the child: standard error joins the already opened file,
    // and a relative outputFile is resolved before the change of directory.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!spawn.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, spawn.cwd.c_str());

    // These arrays point into the strings of argv and env, which must stay unchanged until
    // posix_spawn() returns.
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

Exit waitGame(pid_t pid) {
    Exit e;
    int status = 0;
    rusage usage{};
    pid_t r;
    // A signal caught by the test can interrupt the wait, so EINTR tries again.
    do r = ::wait4(pid, &status, 0, &usage);
    while (r < 0 && errno == EINTR);
    if (r != pid) return e;
    e.maxRssKb = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

std::string sourceFile(const std::string& relative) { return std::string(SIXPOCKETS_SOURCE_DIR) + "/" + relative; }

std::string readWhole(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa", not three times.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace support
