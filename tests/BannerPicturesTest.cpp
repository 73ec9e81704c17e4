// Banner pictures between levels: download once, cache in the data
// directory, decode, and never trust a name or a picture from the network.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "../tools/promo-server/PngEncoder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Picture.h"
#include "platform/Worker.h"
#include "table/screens/BannerPictures.h"
#include "table/screens/BannerWindow.h"
#include "platform/Widgets.h"
#include "game/GameRecord.h"
#include "support/Harness.h"
#include "support/LoopbackServer.h"

namespace {

// A solid picture, deflated by SDL_image's writer: 1600 x 1600 is a few kilobytes.
std::string compressedPng(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 30, 140, 200, 255));
    std::vector<char> buffer(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0) << IMG_GetError();
    buffer.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.begin(), buffer.end());
}

std::string png(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h * 4), 200);
    auto bytes = promo::encodePng(w, h, rgba);
    return std::string(bytes.begin(), bytes.end());
}

class BannerPictures : public ::testing::Test {
protected:
    void SetUp() override {
        platform::HttpSettings s;
        s.connectTimeoutMs = s.totalTimeoutMs = 2000;
        s.maxBodyBytes = 64 * 1024;
        platform::installNetwork(s);
        server->Get(R"(/pics/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
            ++hits;
            std::string f = q.matches[1];
            if (f == "good.png") r.set_content(png(40, 20), "image/png");
            else if (f == "bad.png") r.set_content("not a picture at all", "image/png");
            else if (f == "huge.png") r.set_content(std::string(200 * 1024, 'x'), "image/png");
            else if (f == "large.png") r.set_content(largePng, "image/png");
            else if (f == "wide.png") r.set_content(widePng, "image/png");
            else if (f == "served") r.set_content(served, "text/html");
            else r.status = 404;
        });
        server.start();
        owner = &h.scene().create("controller");
    }
    void banner(const std::string& name, const std::string& file) {
        Banner b;
        b.name = name;
        b.pic = server.url("/pics/" + file);
        b.link = "https://example.org";
        GameRecord::get().house.banners.push_back(b);
    }
    // Steps frames with real time for the network until nothing is left to do.
    void settle() {
        for (int i = 0; i < 3000 && (platform::network().pending() > 0 || h.engine().runningSequences() > 0 ||
                                     platform::worker::pending() > 0);
             ++i) {
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h.step();
    }

    support::Harness h;
    std::string largePng = compressedPng(1600, 1600);
    std::string widePng = compressedPng(2100, 4);  // a few hundred bytes, wider than any banner
    support::LoopbackServer server;
    std::atomic<int> hits{0};
    std::string served;  // the body of "/pics/served", changed only between downloads
    platform::GameObject* owner = nullptr;
};

TEST_F(BannerPictures, DownloadsOnceCachesTheBytesAndUsesTheCacheNextRun) {
    banner("promo1", "good.png");
    promo::prepareCurrentBanner(*owner);
    settle();
    auto& b = GameRecord::get().house.banners[0];
    ASSERT_TRUE(b.sprite);
    EXPECT_EQ(b.sprite->width, 40);
    EXPECT_TRUE(platform::files::exists(h.file("promo1.jpg")));
    EXPECT_EQ(h.readFile("promo1.jpg"), png(40, 20));
    EXPECT_EQ(hits, 1);

    // A new process: the picture comes from the cache, the server is not asked.
    b.sprite.reset();
    server.stop();
    promo::prepareCurrentBanner(*owner);
    EXPECT_FALSE(b.sprite) << "read and decoded off the frame";
    settle();
    ASSERT_TRUE(b.sprite);
    EXPECT_EQ(b.sprite->height, 20);
}

// A 2xx reply that is no picture (a Wi-Fi login page, a broken body) leaves
// no file: it is not asked again in this run, the next run asks again, and
// once the server sends the picture it is cached.
TEST_F(BannerPictures, AReplyThatIsNoPictureLeavesNoFileAndTheNextRunAsksAgain) {
    const std::string svgInJpeg = std::string("\xFF\xD8\xFF\xC0\x01\x01\x08\x01\x01\x01\x01\x01\x01\x11\x01") +
                                  "<svg width=\"16000\" height=\"16000\"></svg>";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"a login page", "<html><body><form action=\"/login\">Sign in to the Wi-Fi</form></body></html>"},
        {"text sent as a PNG", "not a picture at all"},
        {"a PNG cut short", png(40, 20).substr(0, 60)},
        {"an SVG behind a JPEG start", svgInJpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hits = 0;
        served = c.body;
        auto& list = GameRecord::get().house.banners;
        list.clear();
        banner("portal", "served");
        promo::prepareCurrentBanner(*owner);
        settle();
        EXPECT_FALSE(list[0].sprite);
        EXPECT_FALSE(platform::files::exists(h.file("portal.jpg")));
        promo::prepareCurrentBanner(*owner);
        settle();
        EXPECT_EQ(hits, 1) << "not asked again in the same run";

        // The next run: the banner list is new, the server sends the picture now.
        served = png(40, 20);
        list.clear();
        banner("portal", "served");
        promo::prepareCurrentBanner(*owner);
        settle();
        EXPECT_EQ(hits, 2) << "the next run downloads again";
        ASSERT_TRUE(list[0].sprite);
        EXPECT_EQ(h.readFile("portal.jpg"), png(40, 20));
        std::remove(h.file("portal.jpg").c_str());
    }
}

TEST_F(BannerPictures, DownloadErrorsWriteNoFileAndTryAgainNextTime) {
    banner("missing", "nope.png");
    banner("toobig", "huge.png");
    promo::prepareCurrentBanner(*owner);
    settle();
    EXPECT_FALSE(platform::files::exists(h.file("missing.jpg")));
    EXPECT_TRUE(platform::log::contains("Ошибка: "));
    GameRecord::get().house.numShowBanner = 1;
    promo::prepareCurrentBanner(*owner);
    settle();
    EXPECT_FALSE(platform::files::exists(h.file("toobig.jpg"))) << "a body above the cap is refused";
    GameRecord::get().house.numShowBanner = 0;
    promo::prepareCurrentBanner(*owner);
    settle();
    EXPECT_EQ(hits, 3);
}

TEST_F(BannerPictures, NamesThatAreNotPlainFileNamesGetNoFileAndNoDownload) {
    using namespace std::string_literals;
    for (const std::string& name :
         {""s, "../escape"s, "a/b"s, "a\\b"s, ".."s, "x..y"s, "name\0evil"s, "topdata_v3.svd\0"s, "tab\there"s,
          "line\nbreak"s, "del\x7f"s, std::string(201, 'n')}) {
        EXPECT_EQ(promo::cacheFile(name), "") << name;
        GameRecord::get().house.banners.clear();
        banner(name, "good.png");
        promo::prepareCurrentBanner(*owner);
        settle();
        EXPECT_FALSE(GameRecord::get().house.banners[0].sprite) << name;
    }
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(promo::cacheFile("promo_2"), h.file("promo_2.jpg"));
}

// The turn through the banner window, level after level and across runs.
TEST_F(BannerPictures, OneUndecodablePictureDoesNotStopTheBannersAfterIt) {
    auto& s = h.scene();
    auto& canvas = s.create("canvas");
    canvas.add<platform::Canvas>();
    auto& w = s.create("myAdv", &canvas);
    auto& window = w.add<BannerWindow>();
    window.banner_1 = &s.create("banner_1", &w);
    window.banner_1->add<platform::Image>();
    window.banner_2 = &s.create("banner_2", &w);
    window.closeBut = &s.create("closeBut", &w);
    h.step();
    banner("broken", "bad.png");
    banner("promo1", "good.png");
    auto& b = GameRecord::get();
    // One level end: the chart prepares the picture, the window shows and is closed.
    auto levelEnd = [&] {
        promo::prepareCurrentBanner(*owner);
        settle();
        window.showBanner(nullptr);
        bool shown = window.banner_1->activeSelf();
        window.closeBanner();
        return shown;
    };
    EXPECT_FALSE(levelEnd()) << "the broken picture: the house picture shows";
    EXPECT_EQ(b.house.numShowBanner, 1) << "and the turn moves past it";
    EXPECT_TRUE(levelEnd()) << "the next banner is fetched and shown";
    EXPECT_EQ(b.house.numShowBanner, 0);
    EXPECT_FALSE(levelEnd());
    EXPECT_EQ(b.house.numShowBanner, 1);
    EXPECT_EQ(hits, 2) << "the broken picture is not downloaded again";

    // A new run: nothing decoded yet, the turn from the start. The broken
    // picture left no file, so it is asked once more; the good one is cached.
    for (auto& e : b.house.banners) e = Banner{e.name, e.pic, e.link, nullptr};
    b.house.numShowBanner = 0;
    EXPECT_FALSE(levelEnd());
    EXPECT_TRUE(levelEnd()) << "from the cache";
    EXPECT_FALSE(levelEnd());
    EXPECT_EQ(hits, 3);
}

// A picture refused for its size on the wire or for its header is refused
// for the whole run, as one that does not decode: asked once, and its turn
// passes on to the next banner instead of fetching it again at every level.
TEST_F(BannerPictures, APictureRefusedForItsSizeOrHeaderIsAskedOnceAndItsTurnPassesOn) {
    struct Case {
        const char* what;
        const char* file;
    } cases[] = {
        {"a body above the cap", "huge.png"},
        {"a header wider than a banner", "wide.png"},
    };
    auto& s = h.scene();
    auto& canvas = s.create("canvas");
    canvas.add<platform::Canvas>();
    auto& w = s.create("myAdv", &canvas);
    auto& window = w.add<BannerWindow>();
    window.banner_1 = &s.create("banner_1", &w);
    window.banner_1->add<platform::Image>();
    window.banner_2 = &s.create("banner_2", &w);
    window.closeBut = &s.create("closeBut", &w);
    h.step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& b = GameRecord::get();
        b.house.banners.clear();
        b.house.numShowBanner = 0;
        hits = 0;
        banner(std::string("refused_") + c.file, c.file);
        banner(std::string("after_") + c.file, "good.png");
        auto levelEnd = [&] {
            promo::prepareCurrentBanner(*owner);
            settle();
            window.showBanner(nullptr);
            bool shown = window.banner_1->activeSelf();
            window.closeBanner();
            return shown;
        };
        EXPECT_FALSE(levelEnd()) << "the house picture shows in its turn";
        EXPECT_EQ(b.house.numShowBanner, 1) << "and the turn moves past it";
        EXPECT_TRUE(levelEnd()) << "the banner after it is fetched and shown";
        for (int level = 0; level < 4; ++level) levelEnd();
        EXPECT_EQ(hits, 2) << "the refused picture is asked once in the run";
        EXPECT_FALSE(platform::files::exists(h.file(std::string("refused_") + c.file + ".jpg")));
    }
}

// Level after level with a new large picture each time: each is kept no
// larger than the window shows it, and at most two stay decoded.
TEST_F(BannerPictures, ManyLargePicturesKeepOnlyTwoDecodedAtTheWindowsSize) {
    ASSERT_LT(largePng.size(), 64u * 1024u);
    const int n = 12;
    for (int i = 0; i < n; ++i) banner("large" + std::to_string(i), "large.png");
    int boxW = 0, boxH = 0;
    promo::pictureBox(boxW, boxH);
    ASSERT_LT(boxW, 1600);
    auto& b = GameRecord::get();
    int shown = 0;
    for (int level = 0; level < 2 * n; ++level) {
        promo::prepareCurrentBanner(*owner);
        settle();
        size_t decoded = 0, bytes = 0;
        for (auto& banner : b.house.banners) {
            if (!banner.sprite) continue;
            ++decoded;
            bytes += banner.sprite->rgba.size();
            EXPECT_LE(banner.sprite->width, boxW);
            EXPECT_LE(banner.sprite->height, boxH);
        }
        EXPECT_LE(decoded, 2u) << "level " << level;
        EXPECT_LE(bytes, 2u * size_t(boxW) * size_t(boxH) * 4u);
        // The window shows the picture and the turn moves on.
        ASSERT_TRUE(b.house.banners[size_t(b.house.numShowBanner)].sprite) << "level " << level;
        b.house.numShowBanner = (b.house.numShowBanner + 1) % n;
        ++shown;
    }
    EXPECT_EQ(hits, n) << "the second round reads every picture from its file";
    EXPECT_EQ(shown, 2 * n);
}

// A cached file that does not decode (here the SVG behind a JPEG start) is
// tried once per run, not at every level end, and never downloaded.
TEST_F(BannerPictures, ACachedFileThatFailsIsNotDecodedAgain) {
    std::string svgInJpeg = "\xFF\xD8\xFF\xC0\x01\x01\x08\x01\x01\x01\x01\x01\x01\x11\x01";
    svgInJpeg += "<svg width=\"16000\" height=\"16000\"></svg>";
    h.writeFile("hostile.jpg", svgInJpeg);
    banner("hostile", "good.png");
    auto attempts = [] {
        int count = 0;
        for (auto& l : platform::log::lines())
            count += l.text.find("banner picture does not decode") != std::string::npos;
        return count;
    };
    for (int level = 0; level < 5; ++level) {
        promo::prepareCurrentBanner(*owner);
        settle();
    }
    EXPECT_EQ(attempts(), 1);
    EXPECT_TRUE(GameRecord::get().house.banners[0].undecodable);
    EXPECT_FALSE(GameRecord::get().house.banners[0].sprite);
    EXPECT_EQ(hits, 0);
}

// The window holds a picture only while it shows it: closed, the banner
// list alone decides which pictures stay in memory.
TEST_F(BannerPictures, TheClosedWindowKeepsNoPicture) {
    auto& s = h.scene();
    auto& canvas = s.create("canvas");
    canvas.add<platform::Canvas>();
    auto& w = s.create("myAdv", &canvas);
    auto& window = w.add<BannerWindow>();
    window.banner_1 = &s.create("banner_1", &w);
    auto& image = window.banner_1->add<platform::Image>();
    window.banner_2 = &s.create("banner_2", &w);
    window.closeBut = &s.create("closeBut", &w);
    h.step();
    banner("promo1", "good.png");
    promo::prepareCurrentBanner(*owner);
    settle();
    std::weak_ptr<platform::Picture> picture = GameRecord::get().house.banners[0].sprite;
    window.showBanner(nullptr);
    EXPECT_EQ(image.picture.get(), picture.lock().get());
    window.closeBanner();
    EXPECT_FALSE(image.picture);
    // Two turns on, banner 0 is neither current nor next: nothing holds it.
    banner("promo2", "good.png");
    banner("promo3", "good.png");
    GameRecord::get().house.numShowBanner = 2;
    promo::prepareCurrentBanner(*owner);
    settle();
    EXPECT_FALSE(picture.expired()) << "banner 0 comes after banner 2";
    GameRecord::get().house.numShowBanner = 1;
    promo::prepareCurrentBanner(*owner);
    settle();
    EXPECT_TRUE(picture.expired());
}

}  // namespace
