#include "table/screens/BannerPictures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/GameRecord.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Picture.h"
#include "platform/View.h"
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

std::shared_ptr<platform::Picture> decode(const std::vector<std::uint8_t>& bytes) {
    platform::DecodedImage img;
    platform::DecodeLimits limits;
    limits.maxW = limits.maxH = kMaxSide;
    pictureBox(limits.fitW, limits.fitH);
    std::string error;
    if (!platform::decodeImage(bytes, img, limits, &error)) {
        platform::log::info("banner picture does not decode: " + error);
        return nullptr;
    }
    auto pic = std::make_shared<platform::Picture>();
    pic->width = img.w;
    pic->height = img.h;
    pic->rgba = std::move(img.rgba);
    pic->pivotX = pic->pivotY = 0.5f;
    return pic;
}

// True for the banner whose turn it is and the one after it.
bool keptDecoded(size_t index) {
    auto& b = GameRecord::get();
    const size_t n = b.banners.size();
    if (n == 0) return false;
    const size_t turn = static_cast<size_t>(std::clamp(b.numShowBanner, 0, static_cast<int>(n) - 1));
    return index == turn || index == (turn + 1) % n;
}

void releaseOthers() {
    auto& list = GameRecord::get().banners;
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
        co_return;
    }
    auto& list = GameRecord::get().banners;
    auto pic = decode(request->body);
    // Only a picture goes to the cache: a 2xx page that is not one (a Wi-Fi
    // login page) would otherwise stand in for the banner in every later run.
    if (pic) platform::files::writeBytes(file, request->body);
    if (index >= list.size()) co_return;
    if (pic) {
        platform::log::info(std::to_string(pic->height));
        // The turn may have moved on meanwhile; the file waits for the next one.
        if (keptDecoded(index)) list[index].sprite = pic;
    } else {
        list[index].undecodable = true;  // not asked again in this run; the next run asks again
    }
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
    if (b.banners.empty()) return;
    if (b.numShowBanner < 0 || b.numShowBanner >= static_cast<int>(b.banners.size())) b.numShowBanner = 0;
    releaseOthers();
    size_t index = static_cast<size_t>(b.numShowBanner);
    auto& banner = b.banners[index];
    if (banner.sprite || banner.undecodable) return;
    std::string file = cacheFile(banner.name);
    if (file.empty()) return;
    if (!platform::files::exists(file)) {
        if (downloadsRunning == 0) platform::startSequence(owner, downloadAndSave(index, banner.pic, file));
        return;
    }
    auto bytes = platform::files::readBytes(file, kMaxFileBytes);
    if (bytes) banner.sprite = decode(*bytes);
    if (!banner.sprite) banner.undecodable = true;
}

}  // namespace promo
