// promo-server: the banner server. It answers the game's banner list request
// from the pictures in a folder and serves those pictures; behind a reverse
// proxy it can face the internet. See README.md beside this file.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "FolderFile.h"
#include "HttpServer.h"
#include "LogText.h"
#include "PngEncoder.h"

namespace fs = std::filesystem;

namespace {

// Compared whole and case-sensitively with the request path, so a POST to a path with an added
// slash is not a list request and ends as 404.
constexpr const char* kListPath = "/Velmora/php/getstatistic.php";
// Caps how much of a .link file is read, since scanFolder reads these files again on every scan.
constexpr std::size_t kLinkFileBytes = 2048;

// What the command line sets. Of the limits, only maxConnections and requestTime can be changed by
// options; the rest keep the defaults of HttpLimits.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dir;
    std::string publicUrl;  // what picture addresses start with; default http://HOST:PORT
    bool demo = false;
    front::HttpLimits limits;
};

// One entry of the list reply. name is the file name without its extension, file is the raw name
// in the folder (percent-encoded only when the reply is built), and link is where the banner
// leads.
struct Banner {
    std::string name, file, link;
};

// endl flushes after each line, so the log is current even when output goes to a pipe or a file.
void logLine(const std::string& line) {
    std::cout << line << std::endl;
}

void usage() {
    std::cerr << "usage: promo-server [--port N] [--dir FOLDER] [--host 127.0.0.1] [--demo]\n"
                 "                    [--public-url URL] [--max-connections N] [--request-timeout SECONDS]\n"
                 "  --port N      port to listen on (default 8080, 0 picks a free one)\n"
                 "  --dir FOLDER  folder with the banner pictures (*.jpg, *.png) and <name>.link files\n"
                 "  --host ADDR   address to bind (default 127.0.0.1)\n"
                 "  --demo        serve two built-in pictures when FOLDER has none\n"
                 "  --public-url URL        start of the picture addresses in the list, as players reach\n"
                 "                          the server (default http://ADDR:PORT)\n"
                 "  --max-connections N     connections open at once (default 100); the one that has\n"
                 "                          waited longest for its request is dropped for a new one\n"
                 "  --request-timeout SECONDS  time for a whole request and for a whole response (default 10)\n";
}

// The reply separates entries with ';' and fields with '^'; nothing may contain them.
bool fitsReply(const std::string& s) {
    if (s.find_first_of(";^") != std::string::npos) return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, count as below 0x20 and get the name refused.
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Accepts a decimal number only when it takes up the whole text: "80x" stops at 'x' and ""
// converts nothing, so both fail. A number too large for long comes back from strtol as LONG_MAX,
// which the range check turns down. value is written even on failure, so use it only after true.
bool parseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // final else, which makes main print the usage.
        const bool hasValue = i + 1 < argc;
        long n = 0;
        if (arg == "--port" && hasValue) {
            if (!parseNumber(argv[++i], 0, 65535, n)) return false;
            o.port = int(n);
        } else if (arg == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (arg == "--host" && hasValue) {
            o.host = argv[++i];
        } else if (arg == "--public-url" && hasValue) {
            o.publicUrl = argv[++i];
            while (!o.publicUrl.empty() && o.publicUrl.back() == '/') o.publicUrl.pop_back();
            const bool web = o.publicUrl.rfind("http://", 0) == 0 || o.publicUrl.rfind("https://", 0) == 0;
            // The address becomes part of every reply entry, so a ';' or '^' in it would break the
            // whole list. A space needs its own test because fitsReply lets 0x20 through.
            if (!web || !fitsReply(o.publicUrl) || o.publicUrl.find(' ') != std::string::npos) return false;
        } else if (arg == "--max-connections" && hasValue) {
            if (!parseNumber(argv[++i], 1, 1000, n)) return false;
            o.limits.maxConnections = std::size_t(n);
        } else if (arg == "--request-timeout" && hasValue) {
            if (!parseNumber(argv[++i], 1, 600, n)) return false;
            o.limits.requestTime = std::chrono::seconds(n);
        } else if (arg == "--demo") {
            o.demo = true;
        } else {
            return false;
        }
    }
    // With --demo alone there is no folder; the scan then finds nothing and the built-in pictures
    // are used.
    return !o.dir.empty() || o.demo;
}

std::string lowercase(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Treats anything but .png as JPEG, which holds only for names that pictureName has already let
// through.
std::string contentType(const std::string& file) {
    const std::string ext = lowercase(fs::path(file).extension().string());
    return ext == ".png" ? "image/png" : "image/jpeg";
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The early return guarantees a non-blank character, so both searches succeed here. For " ab "
    // first is 1 and the last is 2, giving a length of 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool pictureName(const std::string& file) {
    const std::string ext = lowercase(fs::path(file).extension().string());
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// Read at every request, so pictures can be added while the server runs. Only
// regular files inside the folder count: a link out of it is not a banner.
std::vector<Banner> scanFolder(const Options& o, const std::string& base, bool warn = false) {
    std::vector<Banner> banners;
    const std::string folder = promo::realFolder(o.dir);
    if (folder.empty()) return banners;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        if (!pictureName(file)) continue;
        // Opened only to apply the same check that later guards sending the file. The descriptor
        // is closed at once, and picture opens the file afresh.
        const int fd = promo::openFolderFile(folder, file);
        if (fd < 0) {
            if (warn) logLine("  skipping " + front::logSafe(file) + ": not a regular file inside the folder");
            continue;
        }
        close(fd);
        files.push_back(file);
    }
    // Directory order is unspecified; sorting keeps the order of banners the same from one request
    // to the next.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        Banner b;
        // Two pictures that differ only in extension, such as a.png and a.jpg, get the same name
        // "a" and share a.link.
        b.name = fs::path(file).stem().string();
        b.file = file;
        if (!fitsReply(b.name) || !fitsReply(b.file)) {
            if (warn) logLine("  skipping " + front::logSafe(b.file) + ": its name holds ';', '^' or a control character");
            continue;
        }
        // The default target is the server's own start page, kept when the .link file is missing,
        // blank or holds a character the reply cannot carry.
        b.link = base + "/";
        std::string link = promo::readFolderFile(folder, b.name + ".link", kLinkFileBytes);
        // Only the first line counts. Without a newline find gives npos and substr keeps the whole
        // text; trim also removes the '\r' of a CRLF line end.
        link = trim(link.substr(0, link.find('\n')));
        if (!link.empty() && fitsReply(link)) b.link = link;
        banners.push_back(b);
    }
    return banners;
}

// Two simple banners drawn in code: a cue ball on orange, a table on green.
std::map<std::string, std::vector<std::uint8_t>> demoPictures() {
    const int w = 480, h = 240;
    std::map<std::string, std::vector<std::uint8_t>> pictures;
    for (int which = 1; which <= 2; ++which) {
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Four bytes per pixel, rows top to bottom, as encodePng expects: x = 2, y = 1
                // starts at (480 + 2) * 4 = 1928.
                std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
                int r, g, b;
                if (which == 1) {
                    r = 240;
                    // Shades from 150 in the top row to 71 in the bottom one, where y is 239 and y
                    // / 3 is 79.
                    g = 150 - y / 3;
                    b = 40;
                    const int dx = x - w / 2, dy = y - h / 2;
                    if (dx * dx + dy * dy < 70 * 70) r = g = b = 245;
                    // The highlight is centred 25 pixels left of and above the ball's centre and
                    // must be tested after the ball, whose colour it replaces.
                    if (dx * dx + dy * dy < 70 * 70 && (dx + 25) * (dx + 25) + (dy + 25) * (dy + 25) < 15 * 15) {
                        r = g = b = 255;  // highlight
                    }
                } else {
                    r = 20;
                    g = 110 + x / 12;
                    b = 50;
                    const bool rim = x < 16 || x >= w - 16 || y < 16 || y >= h - 16;
                    if (rim) { r = 110; g = 60; b = 25; }
                    // Three columns by two rows give six discs. They are drawn after the rim so
                    // that they cut into it, and with centres 20 from the edge and a radius of 18
                    // they stay inside the picture.
                    const int px[] = {20, w / 2, w - 20}, py[] = {20, h - 20};
                    for (int cx : px) {
                        for (int cy : py) {
                            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 18 * 18) r = g = b = 10;
                        }
                    }
                }
                p[0] = std::uint8_t(r);
                p[1] = std::uint8_t(g);
                p[2] = std::uint8_t(b);
                p[3] = 255;
            }
        }
        pictures["promo_" + std::to_string(which) + ".png"] = promo::encodePng(w, h, rgba);
    }
    return pictures;
}

// Leaves only letters, digits and "-._~" as they are, and encodes byte by byte, so "a b.png"
// becomes "a%20b.png". A '+' becomes %2B, which matters because percentDecode reads a bare '+' as
// a space.
std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned so that c >> 4 is 0 to 15 for bytes above 0x7F too; a negative char would
    // index outside hex.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Form values as sent, in their order (the parsed params are sorted by name).
std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // A '%' without two hex digits after it is kept as it stands, so "100%" survives. The
            // text is decoded once: "%2541" gives "%41", not "A".
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The value of one field of a URL-encoded form, "" when it is absent.
std::string formField(const std::string& body, const std::string& name) {
    std::size_t from = 0;
    // An empty body takes one pass with an empty field, and a body ending in '&' takes a last one;
    // to + 1 then lies past the end and stops the loop.
    while (from <= body.size()) {
        std::size_t to = body.find('&', from);
        if (to == std::string::npos) to = body.size();
        const std::string field = body.substr(from, to - from);
        const auto eq = field.find('=');
        // Fields are split before they are decoded, so an encoded '&' or '=' stays part of its
        // value. The first match wins, and only the first '=' separates: "a=b=c" gives "b=c" for
        // a.
        if (percentDecode(field.substr(0, eq)) == name) {
            return eq == std::string::npos ? std::string() : percentDecode(field.substr(eq + 1));
        }
        from = to + 1;
    }
    return {};
}

// Turns requests into responses. answer routes by method and path to list or picture, and both
// rescan the folder, so a picture is served under the same rules that put it in the list. main
// must fill options, base and demo before the server runs; the request methods are const and only
// read them.
struct Site {
    Options options;
    std::string base;
    std::map<std::string, std::vector<std::uint8_t>> demo;

    std::vector<Banner> banners(bool warn) const {
        std::vector<Banner> list = scanFolder(options, base, warn);
        if (list.empty()) {
            // Demo pictures stand in only while the scan finds no banner; they are never mixed
            // with those of the folder.
            for (const auto& [file, bytes] : demo) list.push_back({fs::path(file).stem().string(), file, base + "/"});
        }
        return list;
    }

    void answer(const front::HttpRequest& req, front::HttpResponse& res) const {
        // The game in a browser is served from another origin than this server:
        // without this header the page may not read the list or the pictures.
        // Nothing here is private and no credentials are taken, so any origin will do.
        res.headers.emplace_back("Access-Control-Allow-Origin", "*");
        // Answered before any routing, because a browser's preflight can precede a request to any
        // path; it may reuse this answer for 600 seconds.
        if (req.method == "OPTIONS") {
            res.status = 204;
            res.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
            res.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
            res.headers.emplace_back("Access-Control-Max-Age", "600");
            return;
        }
        if (req.path == kListPath) {
            if (req.method != "POST") return refuse(res, 405, "GET, POST");
            return list(req, res);
        }
        if (req.method != "GET" && req.method != "HEAD") return refuse(res, req.method == "POST" ? 404 : 405, "GET, POST");
        if (req.path == "/") {
            res.setContent("<!doctype html><title>Six Pockets</title><p>Six Pockets banner server.</p>", "text/html");
            return;
        }
        // substr(6) drops "/pics/". Decoding can bring in a '/' or a NUL, so picture checks the
        // name after it, not before.
        if (req.path.rfind("/pics/", 0) == 0) return picture(percentDecode(req.path.substr(6)), res);
        refuse(res, 404, "");
    }

    // allow is used only with 405; a status other than 404 and 405 gets the "bad request" text.
    static void refuse(front::HttpResponse& res, int status, const std::string& allow) {
        res.status = status;
        if (status == 405) res.headers.emplace_back("Allow", allow);
        res.setContent(status == 404 ? "not found\n" : status == 405 ? "method not allowed\n" : "bad request\n",
                       "text/plain");
    }

    void list(const front::HttpRequest& req, front::HttpResponse& res) const {
        // The form itself is never logged: it is the client's to fill.
        logLine("banner list request from " + req.peer + " (" + std::to_string(req.body.size()) + " bytes)");
        // A missing select field reads as "" and is refused the same way as a wrong one.
        if (formField(req.body, "select") != "statistic") {
            logLine("  refused: select is not \"statistic\"");
            return refuse(res, 400, "");
        }
        std::string reply;
        for (const Banner& b : banners(true)) {
            if (!reply.empty()) reply += ';';
            reply += b.name + "^" + base + "/pics/" + percentEncode(b.file) + "^" + b.link;
        }
        logLine("  reply: " + (reply.empty() ? std::string("(empty)") : front::logSafe(reply, 400)));
        res.setContent(reply, "text/plain; charset=utf-8");
    }

    void picture(const std::string& file, front::HttpResponse& res) const {
        // Set first so that each early return below leaves a 404; only the two branches that found
        // a picture change it to 200.
        res.status = 404;
        if (!promo::plainFileName(file)) return;
        const std::vector<Banner> list = scanFolder(options, base);
        if (list.empty()) {
            if (auto it = demo.find(file); it != demo.end()) {
                res.status = 200;
                res.setContent(std::string(it->second.begin(), it->second.end()), "image/png");
            }
            return;
        }
        // Only a file the list would offer is sent, so a .link file in the same folder, or a
        // picture whose name does not fit the reply, stays 404.
        if (std::none_of(list.begin(), list.end(), [&](const Banner& b) { return b.file == file; })) return;
        const int fd = promo::openFolderFile(promo::realFolder(options.dir), file);
        struct stat st;
        if (fd < 0) return;
        // The size is taken from the open descriptor, not from the name, so it belongs to the file
        // being sent even if the name is replaced meanwhile.
        if (fstat(fd, &st) != 0) {
            close(fd);
            return;
        }
        res.status = 200;
        res.headers.emplace_back("Content-Type", contentType(file));
        // From here the descriptor belongs to the response, so it is not closed in this method;
        // the failure path above has to close it itself.
        res.fileFd = fd;
        res.fileSize = st.st_size;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Declared before the server, whose handler holds a reference to it, so it is destroyed after
    // the server.
    Site site;
    Options& o = site.options;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }

    // Ctrl-C and SIGTERM arrive through a descriptor the server polls; a
    // client that hangs up mid-answer must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals must be blocked for signalfd to receive them; otherwise their default action
    // would end the process before run could return.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0) {
        std::perror("promo-server: signalfd");
        return 1;
    }

    front::HttpServer server("promo-server", o.limits, [&site](const front::HttpRequest& req, front::HttpResponse& res) {
        site.answer(req, res);
    }, logLine);
    if (!server.listen(o.host, o.port)) {
        std::cerr << "promo-server: cannot listen on " << front::logSafe(o.host) << ":" << o.port << "\n";
        return 1;
    }
    const std::string bound = "http://" + o.host + ":" + std::to_string(server.port());
    // Needs a successful listen first: with --port 0 the real port is known only then, and each
    // picture address starts with base.
    site.base = o.publicUrl.empty() ? bound : o.publicUrl;
    // Drawn once, and only if the folder has no banner at startup. Pictures added later take over
    // at the next request, but a folder emptied later gets no demo pictures if it had banners
    // here.
    if (o.demo && scanFolder(o, site.base).empty()) site.demo = demoPictures();

    logLine("promo-server: listening on " + front::logSafe(bound) + " (pictures from " +
            (o.dir.empty() ? std::string("nowhere") : front::logSafe(o.dir)) + (site.demo.empty() ? "" : ", demo pictures") +
            "); Ctrl-C stops it");
    logLine("  run the game with: --server-host " + front::logSafe(site.base));

    server.run(stopFd);
    logLine("promo-server: stopping");
    return 0;
}
