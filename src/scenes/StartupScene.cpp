#include "startup/StartupController.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "scenes/ArtWarmup.h"
#include "scenes/Palette.h"
#include "scenes/Scenes.h"

namespace scenes {

using namespace platform;

namespace {

GameObject& backdrop(Scene& scene) {
    auto& canvasLogin = scene.create("canvasLogin");
    canvasLogin.add<Canvas>();

    auto& back = scene.create("background", &canvasLogin);
    back.add<Rect>() = {kFullW, kFullH};
    back.add<Image>().color = {14, 64, 42, 255};

    auto& band = scene.create("band", &canvasLogin);
    band.setLocalPosition(Vec2{0, 120});
    band.add<Rect>() = {720, 300};
    band.add<Image>().color = {10, 48, 32, 255};
    return canvasLogin;
}

// The game's name and the quiet "Loading..." under it.
void titleLines(Scene& scene, GameObject& canvasLogin) {
    auto& title = scene.create("title", &canvasLogin);
    title.setLocalPosition(Vec2{0, 170});
    title.add<Rect>() = {680, 120};
    auto& t = title.add<Text>();
    t.text = "Six Pockets";
    t.size = 88;
    t.bold = true;
    t.color = {246, 240, 226, 255};

    auto& sub = scene.create("subtitle", &canvasLogin);
    sub.setLocalPosition(Vec2{0, 70});
    sub.add<Rect>() = {680, 60};
    auto& s = sub.add<Text>();
    s.text = "Loading...";
    s.size = 34;
    s.color = {200, 220, 205, 200};
}

// Empty until the controller writes the version into it.
GameObject& versionLabel(Scene& scene, GameObject& canvasLogin) {
    auto& nver = scene.create("nver", &canvasLogin);
    nver.setLocalPosition(Vec2{0, -560});
    nver.add<Rect>() = {400, 60};
    auto& v = nver.add<Text>();
    v.size = 32;
    v.color = {220, 230, 220, 255};
    return nver;
}

void controller(Scene& scene, GameObject& canvasLogin, GameObject& nver) {
    auto& controller = scene.create("loading");
    auto& l = controller.add<StartupController>();
    l.canvasLogin = &canvasLogin;
    l.nver = &nver;
    controller.add<ArtWarmup>();
}

}  // namespace

// The start-up scene: the game's name on the felt, the version, a quiet
// "Loading..." while the settings are read and the banners asked for.
void buildStartupScene(Scene& scene) {
    auto& canvasLogin = backdrop(scene);
    titleLines(scene, canvasLogin);
    auto& nver = versionLabel(scene, canvasLogin);
    controller(scene, canvasLogin, nver);
}

}  // namespace scenes
