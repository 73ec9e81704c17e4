#include "table/screens/BannerPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Picture.h"
#include "platform/View.h"
#include "platform/Worker.h"
#include "table/screens/BannerWindow.h"

namespace promo {
namespace {
// Anything larger is not a banner; the cap also bounds the decoder's own
// buffers (a 2048 x 2048 RGBA picture is 16 MiB) before the picture shrinks.
constexpr int kMaxSide = 2048;
// A 1080-pixel-wide phone shows the window at 1.5 times its layout; larger
// screens get a slightly soft picture rather than a bigger one in memory.
constexpr float kMaxScale = 1.5f;
// Room for ".jpg" and the writer's ".tmp" inside the usual 255-byte file name.
constexpr size_t kMaxNameBytes = 200;
// A cached picture is at most what a download may bring.
constexpr size_t kMaxFileBytes = 2 * 1024 * 1024;

int downloadsRunning = 0;

// Counts a running download for as long as its sequence lives, also when the
// scene ends it early.
struct DownloadSlot {
    DownloadSlot() { ++downloadsRunning; }
    ~DownloadSlot() { --downloadsRunning; }
    DownloadSlot(const DownloadSlot&) = delete;
    DownloadSlot& operator=(const DownloadSlot&) = delete;
};

// Pictures decode on the worker thread, one at a time: a level end never
// waits for a decoder, and a hostile file costs the worker, not the frame.
bool decodeRunning = false;

struct Decoded {
    platform::DecodedImage image;
    std::string error;
    bool ran = false;  // false when the game quit first
    bool ok = false;
};

platform::DecodeLimits limits() {
    platform::DecodeLimits l;
    l.maxW = l.maxH = kMaxSide;
    pictureBox(l.fitW, l.fitH);  // the window's scale: read here, on the main thread
    return l;
}

std::shared_ptr<platform::Picture> toPicture(Decoded& d) {
    if (!d.ok) {
        platform::log::info("banner picture does not decode: " + d.error);
        return nullptr;
    }
    auto pic = std::make_shared<platform::Picture>();
    pic->width = d.image.w;
    pic->height = d.image.h;
    pic->rgba = std::move(d.image.rgba);
    pic->pivotX = pic->pivotY = 0.5f;
    return pic;
}

// `bytes` gives the picture's bytes on the worker (a file read there, or a
// download's body); `then` gets the picture, or null, on the main thread.
void decodeOnWorker(std::function<std::optional<std::vector<std::uint8_t>>()> bytes,
                    std::function<void(std::shared_ptr<platform::Picture>)> then) {
    decodeRunning = true;
    auto result = std::make_shared<Decoded>();
    const platform::DecodeLimits l = limits();
    platform::worker::post(
        [result, l, bytes = std::move(bytes)] {
            result->ran = true;
            auto b = bytes();
            if (!b) {
                result->error = "unreadable file";
                return;
            }
            result->ok = platform::decodeImage(*b, result->image, l, &result->error);
        },
        [result, then = std::move(then)] {
            decodeRunning = false;
            if (result->ran) then(toPicture(*result));
        },
        platform::worker::Kind::MayDrop);
}

// True for the banner whose turn it is and the one after it.
bool keptDecoded(size_t index) {
    auto& b = GameRecord::get();
    const size_t n = b.house.banners.size();
    if (n == 0) return false;
    const size_t turn = static_cast<size_t>(std::clamp(b.house.numShowBanner, 0, static_cast<int>(n) - 1));
    return index == turn || index == (turn + 1) % n;
}

void releaseOthers() {
    auto& list = GameRecord::get().house.banners;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].sprite && !keptDecoded(i)) list[i].sprite.reset();
}

// Works on the banner that was current when it started, found again by index:
// the list itself never changes after start-up.
platform::Task downloadAndSave(size_t index, std::string url, std::string file) {
    DownloadSlot slot;
    auto request = platform::network().getBytes(url);
    platform::HttpRequest* pending = request.get();  // the local keeps it alive
    co_await platform::until([pending] { return pending->done(); });
    if (request->networkError || request->httpError) {
        platform::log::error("Ошибка: " + request->errorText);
        // A body over the cap comes back as large every time: refused for the
        // run like a picture that does not decode, so its turn passes on.
        auto& list = GameRecord::get().house.banners;
        if (request->tooLarge() && index < list.size()) list[index].undecodable = true;
        co_return;
    }
    // The decode may outlive this sequence (the scene ends): it owns what it needs.
    auto body = std::make_shared<const std::vector<std::uint8_t>>(std::move(request->body));
    auto landed = std::make_shared<bool>(false);
    decodeOnWorker([body] { return std::optional(*body); },
                   [index, file, body, landed](std::shared_ptr<platform::Picture> pic) {
                       *landed = true;
                       // Only a picture goes to the cache: a 2xx page that is not one (a
                       // Wi-Fi login page) would otherwise stand in for the banner in
                       // every later run.
                       if (pic) platform::files::writeBytes(file, *body);
                       auto& list = GameRecord::get().house.banners;
                       if (index >= list.size()) return;
                       if (pic) {
                           platform::log::info(std::to_string(pic->height));
                           // The turn may have moved on meanwhile; the file waits for the next one.
                           if (keptDecoded(index)) list[index].sprite = pic;
                       } else {
                           list[index].undecodable = true;  // not asked again in this run; the next run asks again
                       }
                   });
    // The download counts as running until its picture is in. The wait holds
    // a plain pointer, as the one above: the local keeps the flag alive.
    const bool* in = landed.get();
    co_await platform::until([in] { return *in; });
}
}  // namespace

void pictureBox(int& w, int& h) {
    const float scale = std::min(platform::view::canvasScale(), kMaxScale);
    w = std::max(1, static_cast<int>(std::lround(BannerWindow::kPictureWidth * scale)));
    h = std::max(1, static_cast<int>(std::lround(BannerWindow::kPictureHeight * scale)));
}

std::string cacheFile(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
        return {};
    // A NUL would cut the name short at the system call, and no other control
    // character belongs in a file name either.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return {};
    return platform::files::path(name + ".jpg");
}

void prepareCurrentBanner(platform::GameObject& owner) {
    auto& b = GameRecord::get();
    if (b.house.banners.empty()) return;
    if (b.house.numShowBanner < 0 || b.house.numShowBanner >= static_cast<int>(b.house.banners.size()))
        b.house.numShowBanner = 0;
    releaseOthers();
    size_t index = static_cast<size_t>(b.house.numShowBanner);
    auto& banner = b.house.banners[index];
    if (banner.sprite || banner.undecodable) return;
    std::string file = cacheFile(banner.name);
    if (file.empty()) return;
    if (decodeRunning) return;  // the next level end tries again
    if (!platform::files::exists(file)) {
        if (downloadsRunning == 0) platform::startSequence(owner, downloadAndSave(index, banner.pic, file));
        return;
    }
    // Read on the worker too: a cached picture may be 2 MiB on a slow disk.
    decodeOnWorker([file] { return platform::files::readBytes(file, kMaxFileBytes); },
                   [index](std::shared_ptr<platform::Picture> pic) {
                       auto& list = GameRecord::get().house.banners;
                       if (index >= list.size()) return;
                       if (!pic) list[index].undecodable = true;
                       else if (keptDecoded(index)) list[index].sprite = pic;
                   });
}

}  // namespace promo
