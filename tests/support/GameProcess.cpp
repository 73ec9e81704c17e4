#include "support/GameProcess.h"

#include <sys/wait.h>

#include <cstdio>

namespace support {

int runGame(const std::string& args, std::string& output) {
    std::string cmd = std::string(SIXPOCKETS_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string sourceFile(const std::string& relative) { return std::string(SIXPOCKETS_SOURCE_DIR) + "/" + relative; }

}  // namespace support
