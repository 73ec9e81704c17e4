#include "table/screens/BannerPictures.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Picture.h"
#include "game/GameRecord.h"

namespace promo {
namespace {
// A banner is shown at most at screen size; anything bigger is not a banner.
constexpr int kMaxSide = 2048;

std::shared_ptr<platform::Picture> decode(const std::vector<std::uint8_t>& bytes) {
    platform::DecodedImage img;
    std::string error;
    if (!platform::decodeImage(bytes, img, kMaxSide, kMaxSide, &error)) {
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

// Works on the banner that was current when it started, found again by name:
// the list itself never changes after start-up.
platform::Task downloadAndSave(size_t index, std::string url, std::string file) {
    auto request = platform::network().getBytes(url);
    platform::HttpRequest* pending = request.get();  // the local keeps it alive
    co_await platform::until([pending] { return pending->done(); });
    if (request->networkError || request->httpError) {
        platform::log::error("Ошибка: " + request->errorText);
        co_return;
    }
    platform::files::writeBytes(file, request->body);
    auto& list = GameRecord::get().banners;
    if (index >= list.size()) co_return;
    if (auto pic = decode(request->body)) {
        list[index].sprite = pic;
        platform::log::info(std::to_string(pic->height));
    } else {
        list[index].undecodable = true;
    }
}
}  // namespace

std::string cacheFile(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return {};
    return platform::files::path(name + ".jpg");
}

void prepareCurrentBanner(platform::GameObject& owner) {
    auto& b = GameRecord::get();
    if (b.banners.empty()) return;
    if (b.numShowBanner < 0 || b.numShowBanner >= static_cast<int>(b.banners.size())) b.numShowBanner = 0;
    size_t index = static_cast<size_t>(b.numShowBanner);
    auto& banner = b.banners[index];
    if (banner.sprite) return;
    std::string file = cacheFile(banner.name);
    if (file.empty()) return;
    if (!platform::files::exists(file)) {
        platform::startSequence(owner, downloadAndSave(index, banner.pic, file));
        return;
    }
    auto bytes = platform::files::readBytes(file);
    if (!bytes) return;
    banner.sprite = decode(*bytes);
    banner.undecodable = !banner.sprite;
}

}  // namespace promo
