/*
 * Serves a banner list and its pictures, with the mode choosing what goes wrong. The constructor
 * builds the pictures and registers two routes: list() answers with banner entries, whose picture
 * addresses lead the client back to picture(). Delays go through waitOrStop(), which polls a flag
 * so that stop() can cut them short. Handlers run on the HTTP server's threads, so the flag and
 * the request counters are atomic, while the strings are set before requests come and only read
 * afterwards. The routes capture this object, so it must outlive the handling of requests.
 */
#pragma once
// A banner server that misbehaves on purpose, for the hostile-server test and
// the measuring script (tools/hostile-server). Each mode is one way a server
// can go wrong; the routes are set on an httplib server the caller runs.
//
// Pictures are made here with SDL_image: a solid 2048 x 2048 PNG deflates to
// a few kilobytes on the wire and 16 MiB in memory.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT  // Debian's shared httplib is built with it
#endif
#include <httplib.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HostilePictures.h"

namespace support::hostile {

inline constexpr const char* kListPath = "/Velmora/php/getstatistic.php";

// Server compares the mode's text itself and does not consult this table, so a new mode needs a
// row here and a branch in list(). A name without a branch, such as "refused", is answered like
// "small".
struct Mode {
    const char* name;
    const char* what;
};

// "refused" needs no server: the caller points the game at a closed port.
inline constexpr Mode kModes[] = {
    {"refused", "nothing listens on the port"},
    {"not_found", "the list answers 404"},
    {"server_error", "the list answers 500"},
    {"hang", "the list never answers"},
    {"drip", "the list comes one byte every 300 ms"},
    {"huge", "the list is 100 MB"},
    {"garbage", "the list is 1.5 MB of random bytes"},
    {"many_large", "400 banners, each a 2048 x 2048 PNG of a few KB, every 50th the SVG behind a JPEG start"},
    {"svg_in_jpeg", "every picture is 399 bytes: a JPEG start claiming 257 x 257, then an SVG of 16000 x 16000"},
    {"name_dotdot", "a banner named ../escape after a plain one"},
    {"name_absolute", "a banner named /tmp/absolute after a plain one"},
    {"name_nul", "a banner named name<NUL>evil after a plain one"},
    {"name_own_file", "a banner named topdata_v3.svd<NUL> after a plain one"},
    {"name_control", "a banner name with a control character after a plain one"},
    {"picture_hang", "a picture that never comes"},
    {"picture_drip", "a picture that comes one byte every 300 ms"},
    {"scan_bomb", "one banner: a 2048 x 2048 progressive JPEG whose last scan repeats 20,000 times (360 KB)"},
    {"hand_made", "a banner per hand-made picture: the scan bomb, 100 scans, CMYK, huge iCCP and zTXt chunks, "
                  "interlaced, 16-bit, palette with tRNS, image data that inflates to 100 MB"},
    {"small", "one small banner: the reference for time and memory"},
};

// Gives the encoded file, or an empty string when saving fails. The stream writes into a fixed 8
// MiB block, which is the upper limit for one picture.
inline std::string encode(SDL_Surface* s, bool png) {
    std::vector<char> buffer(8 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 after the stream leaves it open, because its position afterwards is the length of the
    // encoded data. The 80 is the JPEG quality.
    const int rc = png ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 80);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    if (rc != 0 || size <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(size));
}

inline std::string solidPicture(int w, int h, bool png, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    // encode() does not free the surface, so it is released here whether or not encoding worked.
    std::string bytes = encode(s, png);
    SDL_FreeSurface(s);
    return bytes;
}

// JPEG start, a frame header of length 257 claiming 257 x 257 and no NUL
// byte, then an SVG: 399 bytes.
inline std::string svgInJpeg() {
    // The two bytes 01 01 read as 257, once as the header's length and then as height and width.
    // That length runs from offset 4 to 261, so the SVG, which starts at offset 15 and is 123
    // bytes long, lies wholly inside the frame header. Spaces fill the rest up to 399.
    std::string s = "\xFF\xD8\xFF\xC0\x01\x01\x08\x01\x01\x01\x01\x01\x01\x11\x01";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">"
         "<rect width=\"16000\" height=\"16000\" fill=\"#c03\"/></svg>";
    while (s.size() < 399) s += ' ';
    return s;
}

class Server {
public:
    // `token` marks the names that try to leave the data directory, so the
    // caller can look for them afterwards.
    Server(httplib::Server& http, std::string mode, std::string token) : mode_(std::move(mode)), token_(std::move(token)) {
        // These are made in every mode, since picture() serves them by file name without looking
        // at the mode.
        large_ = solidPicture(2048, 2048, true, 30, 140, 200);
        small_ = solidPicture(240, 300, true, 200, 120, 30);
        svg_ = svgInJpeg();
        // Made only where used: deflating the bombs takes a second.
        if (mode_ == "scan_bomb" || mode_ == "hand_made") handMade_ = pictures::all(false);
        http.Post(kListPath, [this](const httplib::Request&, httplib::Response& r) { list(r); });
        // The group takes all that follows /pics/, so a request for /pics/large.png calls
        // picture() with "large.png".
        http.Get(R"(/pics/(.+))", [this](const httplib::Request& q, httplib::Response& r) { picture(q.matches[1], r); });
    }
    // This only raises the flag. Stopping the HTTP server and waiting for its threads is left to
    // the caller.
    ~Server() { stop(); }
    // The server's own address, for the picture addresses in the list; set
    // once the port is known, before the game asks.
    void setBase(std::string base) { base_ = std::move(base); }
    // Ends the hanging and dripping handlers, so the server can stop.
    void stop() { stopping_ = true; }

    // Requests are counted on arrival, so one that hangs or ends in an error counts too.
    int listRequests() const { return lists_; }
    int pictureRequests() const { return pictures_; }
    const std::string& largePng() const { return large_; }

private:
    // An entry has three fields parted by ^: the name, the picture's address and the link. With
    // base B, "small" becomes small^B/pics/small.png^B/. Callers put a semicolon between entries.
    std::string entry(const std::string& name, const std::string& pic) const {
        return name + "^" + base_ + "/pics/" + pic + "^" + base_ + "/";
    }

    void list(httplib::Response& r) {
        ++lists_;
        if (mode_ == "not_found") {
            r.status = 404;
        } else if (mode_ == "server_error") {
            r.status = 500;
            r.set_content("Internal Server Error", "text/plain");
        } else if (mode_ == "hang") {
            // Held for 30 s unless stopped; after that the client gets an empty list.
            waitOrStop(std::chrono::seconds(30));
            r.set_content("", "text/plain");
        } else if (mode_ == "drip") {
            // 200 bytes at 300 ms each keep the reply going for about a minute.
            drip(r, std::string(200, 'x'));
        } else if (mode_ == "huge") {
            const size_t total = 100u << 20;
            // The length is announced up front and the body made piece by piece, so the 100 MB
            // never stand in memory here.
            r.set_content_provider(total, "text/plain", [this](size_t offset, size_t length, httplib::DataSink& sink) {
                if (stopping_) return false;
                // Built once and shared by all later calls. The cut at 65536 bytes may fall inside
                // an entry, so the pieces do not join into a well-formed list.
                static const std::string chunk = [] {
                    std::string c;
                    while (c.size() < 65536) c += "big^http://127.0.0.1:1/x.png^http://127.0.0.1:1/;";
                    return c.substr(0, 65536);
                }();
                (void)offset;
                // The last piece is cut to what is left, so the body does not exceed the announced
                // length.
                sink.write(chunk.data(), std::min(length, chunk.size()));
                return true;
            });
        } else if (mode_ == "garbage") {
            // The fixed seed gives the same bytes on every run, so a failure can be repeated.
            std::mt19937 rng(14);
            std::string g(1536 * 1024, '\0');
            for (auto& c : g) c = static_cast<char>(rng());
            r.set_content(g, "text/plain");
        } else if (mode_ == "many_large") {
            std::string reply;
            for (int i = 0; i < 400; ++i) {
                if (i > 0) reply += ";";
                // The remainder is 49 for i = 49, 99 and so on to 399: 8 SVG entries among 392
                // large ones. The number in each name keeps all 400 distinct.
                reply += i % 50 == 49 ? entry("svg" + std::to_string(i), "svg.jpg")
                                      : entry("large" + std::to_string(i), "large.png");
            }
            r.set_content(reply, "text/plain");
        } else if (mode_ == "svg_in_jpeg") {
            std::string reply;
            // All 20 entries share one picture address but have different names.
            for (int i = 0; i < 20; ++i) reply += (i ? ";" : "") + entry("svg" + std::to_string(i), "svg.jpg");
            r.set_content(reply, "text/plain");
        } else if (mode_.rfind("name_", 0) == 0) {
            // The turn stays on a banner that gets no picture: one hostile name per mode.
            std::string name = mode_ == "name_dotdot"     ? "../escape-" + token_
                               : mode_ == "name_absolute" ? "/tmp/absolute-" + token_
                               : mode_ == "name_nul"      ? std::string("name\0", 5) + "evil-" + token_
                               : mode_ == "name_own_file" ? std::string("topdata_v3.svd\0", 15)
                                                          : "ctrl\x01" + token_;
            // The plain banner comes first and has a valid picture, so the list holds one ordinary
            // entry beside the hostile one. Names with a NUL are built with an explicit length
            // above, as a bare literal would end at that byte.
            r.set_content(entry("plain-" + token_, "small.png") + ";" + entry(name, "small.png"), "text/plain");
        } else if (mode_ == "scan_bomb") {
            r.set_content(entry("bomb-" + token_, "scan_bomb.jpg"), "text/plain");
        } else if (mode_ == "hand_made") {
            std::string reply;
            // The file name doubles as the picture's address, which handMade() looks up again when
            // the client asks for it.
            for (const auto& p : handMade_) reply += (reply.empty() ? "" : ";") + entry(std::string("made-") + p.name, p.name);
            r.set_content(reply, "text/plain");
        } else if (mode_ == "picture_hang") {
            r.set_content(entry("hang-" + token_, "hang.png"), "text/plain");
        } else if (mode_ == "picture_drip") {
            r.set_content(entry("drip-" + token_, "drip.png"), "text/plain");
        } else {  // small
            r.set_content(entry("small", "small.png"), "text/plain");
        }
    }

    void picture(const std::string& file, httplib::Response& r) {
        ++pictures_;
        if (file == "large.png") r.set_content(large_, "image/png");
        else if (file == "small.png") r.set_content(small_, "image/png");
        else if (file == "svg.jpg") r.set_content(svg_, "image/jpeg");
        else if (const auto* made = handMade(file)) r.set_content(made->bytes, "application/octet-stream");
        else if (file == "hang.png") {
            // The client waits up to 30 s and then gets a 404, not a picture.
            waitOrStop(std::chrono::seconds(30));
            r.status = 404;
        } else if (file == "drip.png") {
            drip(r, small_);
        } else {
            r.status = 404;
        }
    }

    void drip(httplib::Response& r, std::string body) {
        // The provider runs after this function has returned, so it shares ownership of the body
        // instead of referring to a local.
        auto shared = std::make_shared<std::string>(std::move(body));
        r.set_chunked_content_provider("application/octet-stream", [this, shared](size_t offset, httplib::DataSink& sink) {
            // Reaching the end and being stopped between bytes both finish the reply normally. A
            // stop during the wait below returns false, which breaks the transfer off.
            if (stopping_ || offset >= shared->size()) {
                sink.done();
                return true;
            }
            if (!waitOrStop(std::chrono::milliseconds(300))) return false;
            // One byte per call; the offset moves on by one each time and picks the next.
            sink.write(shared->data() + offset, 1);
            return true;
        });
    }

    // The pointer stays valid because the set does not change after construction. In modes that
    // make no such pictures the set is empty, and picture() goes on to its other names.
    const pictures::Named* handMade(const std::string& file) const {
        for (const auto& p : handMade_)
            if (file == p.name) return &p;
        return nullptr;
    }

    // False when stopped early.
    template <class Duration>
    bool waitOrStop(Duration d) {
        // The steady clock is unaffected by changes to the system time. Sleeping in 20 ms steps
        // bounds how long a stop goes unnoticed, so a 30 s hang ends soon after stop().
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            if (stopping_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // base_ has no lock, so setBase() must be called before the first list request.
    std::string mode_, base_, token_;
    std::string large_, small_, svg_;
    std::vector<pictures::Named> handMade_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> lists_{0}, pictures_{0};
};

}  // namespace support::hostile
