// promo-server: a development stand-in for the maker's banner server. It
// answers the game's banner list request from the pictures in a folder and
// serves those pictures. See README.md beside this file.

// Debian's shared cpp-httplib is built with OpenSSL, and its Request carries
// an SSL pointer then: the header must see the same layout as the library.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PngEncoder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kListPath = "/Velmora/php/getstatistic.php";

struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    fs::path dir;
    bool demo = false;
};

struct Banner {
    std::string name, file, link;
};

std::mutex logMutex;

void logLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::cout << line << std::endl;
}

void usage() {
    std::cerr << "usage: promo-server [--port N] [--dir FOLDER] [--host 127.0.0.1] [--demo]\n"
                 "  --port N      port to listen on (default 8080, 0 picks a free one)\n"
                 "  --dir FOLDER  folder with the banner pictures (*.jpg, *.png) and <name>.link files\n"
                 "  --host ADDR   address to bind and to put into picture addresses (default 127.0.0.1)\n"
                 "  --demo        serve two built-in pictures when FOLDER has none\n";
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return false;
            o.port = int(port);
        } else if (arg == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (arg == "--host" && hasValue) {
            o.host = argv[++i];
        } else if (arg == "--demo") {
            o.demo = true;
        } else {
            return false;
        }
    }
    return !o.dir.empty() || o.demo;
}

// The reply separates entries with ';' and fields with '^'; nothing may contain them.
bool fitsReply(const std::string& s) {
    return s.find_first_of(";^\r\n") == std::string::npos;
}

// A plain file name inside the folder, never a way out of it.
bool plainFileName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string lowercase(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string contentType(const std::string& file) {
    const std::string ext = lowercase(fs::path(file).extension().string());
    return ext == ".png" ? "image/png" : "image/jpeg";
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Read at every request, so pictures can be added while the server runs.
std::vector<Banner> scanFolder(const Options& o, const std::string& base, bool warn = false) {
    std::vector<Banner> banners;
    std::error_code ec;
    if (o.dir.empty() || !fs::is_directory(o.dir, ec)) return banners;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(o.dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string ext = lowercase(entry.path().extension().string());
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        Banner b;
        b.name = path.stem().string();
        b.file = path.filename().string();
        if (!fitsReply(b.name) || !fitsReply(b.file)) {
            if (warn) logLine("  skipping " + b.file + ": its name holds ';' or '^'");
            continue;
        }
        b.link = base + "/";
        std::ifstream linkFile(o.dir / (b.name + ".link"));
        std::string link;
        if (linkFile && std::getline(linkFile, link)) {
            link = trim(link);
            if (!link.empty() && fitsReply(link)) b.link = link;
        }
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
                std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
                int r, g, b;
                if (which == 1) {
                    r = 240;
                    g = 150 - y / 3;
                    b = 40;
                    const int dx = x - w / 2, dy = y - h / 2;
                    if (dx * dx + dy * dy < 70 * 70) r = g = b = 245;
                    if (dx * dx + dy * dy < 70 * 70 && (dx + 25) * (dx + 25) + (dy + 25) * (dy + 25) < 15 * 15) {
                        r = g = b = 255;  // highlight
                    }
                } else {
                    r = 20;
                    g = 110 + x / 12;
                    b = 50;
                    const bool rim = x < 16 || x >= w - 16 || y < 16 || y >= h - 16;
                    if (rim) { r = 110; g = 60; b = 25; }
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

std::string percentEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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

std::string describeForm(const std::string& body) {
    std::string out;
    std::stringstream fields(body);
    std::string field;
    while (std::getline(fields, field, '&')) {
        const auto eq = field.find('=');
        out += "  " + percentDecode(field.substr(0, eq)) + " = \"" +
               (eq == std::string::npos ? std::string() : percentDecode(field.substr(eq + 1))) + "\"\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }

    // Ctrl-C and SIGTERM are taken by sigwait below, not by any server thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    int port = o.port;
    if (port == 0) {
        port = server.bind_to_any_port(o.host);
    } else if (!server.bind_to_port(o.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "promo-server: cannot listen on " << o.host << ":" << o.port << "\n";
        return 1;
    }
    const std::string base = "http://" + o.host + ":" + std::to_string(port);

    std::map<std::string, std::vector<std::uint8_t>> demo;
    if (o.demo && scanFolder(o, base).empty()) demo = demoPictures();

    auto currentBanners = [&] {
        std::vector<Banner> banners = scanFolder(o, base, true);
        if (banners.empty()) {
            for (const auto& [file, bytes] : demo) banners.push_back({fs::path(file).stem().string(), file, base + "/"});
        }
        return banners;
    };

    server.Post(kListPath, [&](const httplib::Request& req, httplib::Response& res) {
        logLine("banner list request from " + req.remote_addr + ":\n" + describeForm(req.body));
        if (req.get_param_value("select") != "statistic") {
            logLine("  refused: select is not \"statistic\"");
            res.status = 400;
            res.set_content("bad request", "text/plain");
            return;
        }
        std::string reply;
        for (const Banner& b : currentBanners()) {
            if (!reply.empty()) reply += ';';
            reply += b.name + "^" + base + "/pics/" + percentEncode(b.file) + "^" + b.link;
        }
        logLine("  reply: " + (reply.empty() ? std::string("(empty)") : reply));
        res.set_content(reply, "text/plain; charset=utf-8");
    });

    server.Get("/pics/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        res.status = 404;
        if (!plainFileName(file)) return;
        if (auto it = demo.find(file); it != demo.end() && scanFolder(o, base).empty()) {
            res.status = 200;
            res.set_content(reinterpret_cast<const char*>(it->second.data()), it->second.size(), "image/png");
            return;
        }
        for (const Banner& b : scanFolder(o, base)) {
            if (b.file != file) continue;
            std::ifstream in(o.dir / file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (!in) return;
            res.status = 200;
            res.set_content(bytes.str(), contentType(file));
            return;
        }
    });

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!doctype html><title>Six Pockets</title><p>Six Pockets banner server.</p>", "text/html");
    });

    // The game in a browser is served from another origin than this server:
    // without these headers the page may not read the list or the pictures.
    // Nothing here is private and no credentials are taken, so any origin will do.
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
    });
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });

    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        logLine(req.method + " " + req.path + " -> " + std::to_string(res.status));
    });

    std::thread listener([&] { server.listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be lost.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    logLine("promo-server: listening on " + base + " (pictures from " +
            (o.dir.empty() ? std::string("nowhere") : o.dir.string()) + (demo.empty() ? "" : ", demo pictures") +
            "); Ctrl-C stops it");
    logLine("  run the game with: --server-host " + base);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    logLine("promo-server: stopping");
    server.stop();
    listener.join();
    return 0;
}
