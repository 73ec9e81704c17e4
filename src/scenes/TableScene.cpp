// The table scene: felt, cushions, six pockets with their holes, magnet zones
// and targets, the seven balls, the cue, the power ruler and the touch areas,
// the camera, then the HUD. World units: the play area is 480 x 960 around
// the origin; the rack stands at y -160 to 212.
#include <array>
#include <string>

#include "art/Pictures.h"
#include "art/Sounds.h"
#include "audio/EffectsPlayer.h"
#include "audio/RollingSound.h"
#include "audio/RoomTone.h"
#include "table/Ball.h"
#include "table/BallCentre.h"
#include "table/Pocket.h"
#include "table/PocketHole.h"
#include "table/PocketMagnet.h"
#include "table/TouchAiming.h"
#include "table/AimGuide.h"
#include "table/PowerRuler.h"
#include "scenes/Palette.h"
#include "scenes/TableLayout.h"
#include "table/TableLabels.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SpriteAnim.h"
#include "platform/Widgets.h"
#include "scenes/ArtPictures.h"
#include "scenes/Scenes.h"
#include "scenes/TableCoach.h"
#include "scenes/TableHud.h"
#include "scenes/TableWatch.h"
#include "game/WatchedGame.h"
#include "table/TableController.h"
#include "table/screens/AimClearance.h"
#include "table/screens/ScoreDisplay.h"

using platform::Body;
using platform::Collider;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace scenes {

namespace table {
// Play area (felt) half extents; cushions stand outside it.
constexpr float kHalfW = 240, kHalfH = 480;
constexpr float kCushion = 50;     // collider depth of a cushion, well over a step of the fastest ball
constexpr float kCushionShow = 26; // the visible rubber
constexpr float kBallRadius = 19.5f;
// Ball physics: mass so that a power-5 strike (5 x 3900 / 60 / 0.5 = 650
// units/s) crosses the table in about two seconds.
constexpr float kBallMass = 0.5f;
constexpr float kRolling = 110;  // units/s^2: a soft touch rolls a ball length, a full break settles in ~8 s
constexpr float kRulerY = -560;
constexpr float kUnitsToCanvas = 0.95f;

// Pocket holes, numbered 1 top left, 2 top right, 3 middle left, 4 middle
// right, 5 bottom left, 6 bottom right.
constexpr Vec2 kHole[7] = {{0, 0}, {-258, 498}, {258, 498}, {-266, 0}, {266, 0}, {-258, -498}, {258, -498}};
constexpr float kHoleRadius[7] = {0, 28, 28, 20, 20, 28, 28};
// Targets sit in the pocket mouths, a little towards the table.
constexpr Vec2 kTarget[7] = {{0, 0}, {-246, 486}, {246, 486}, {-250, 0}, {250, 0}, {-246, -486}, {246, -486}};
constexpr float kMagnetRadius = 75;
// World heights of the message popup (above the rack, below the top pockets;
// or as far below the middle) and of the level panel (mid-table, or a half
// clear of the side pockets).
constexpr float kPopupY = 330, kInfoMidY = 40, kInfoY = 235;
}  // namespace table

namespace {

using namespace table;

platform::Sprite& sprite(GameObject& o, platform::PictureRef pic, float w, float h, int order,
                         platform::Color c = {255, 255, 255, 255}) {
    auto& s = o.add<platform::Sprite>();
    s.picture = std::move(pic);
    s.order = order;
    s.color = c;
    auto& r = o.add<platform::Rect>();
    r.width = w;
    r.height = h;
    return s;
}

Collider& box(GameObject& o, float w, float h, bool trigger) {
    auto& c = o.add<Collider>();
    c.shape = Collider::Shape::Box;
    c.size = {w, h};
    c.isTrigger = trigger;
    return c;
}

Collider& circle(GameObject& o, float r, bool trigger) {
    auto& c = o.add<Collider>();
    c.shape = Collider::Shape::Circle;
    c.radius = r;
    c.isTrigger = trigger;
    return c;
}

GameObject& cushion(platform::Scene& scene, GameObject& group, const std::string& name, Vec2 centre, Vec2 size,
                    Vec2 showSize, Vec2 showOffset) {
    auto& o = scene.create(name, &group);
    o.tag = "Stol";
    o.setPosition(Vec3{centre.x, centre.y, 0});
    auto& c = box(o, size.x, size.y, false);
    c.restitution = 0.8f;
    c.friction = 0;
    c.restitutionThreshold = 1;
    // The rubber stays in view between shots, when the colliders are off.
    auto& look = scene.create(name + "Look");
    look.setPosition(Vec3{centre.x + showOffset.x, centre.y + showOffset.y, 0});
    sprite(look, picture("table.cushion", [] { return art::roundedRect(64, 64, 10, 0x1F6B3AFF); }), showSize.x,
           showSize.y, 2);
    return o;
}

// Builds the table one part of the scene at a time, in the order its objects
// have always been made: draw order and the controller's wiring follow it.
struct TableBuilder {
    explicit TableBuilder(platform::Scene& s) : scene(s) {}

    platform::Scene& scene;
    GameObject* cam = nullptr;
    GameObject* tableColor = nullptr;
    GameObject* cushions = nullptr;
    GameObject* logicObj = nullptr;
    TableController* logic = nullptr;
    GameObject* snd = nullptr;
    TableHudInputs hudIn;
    std::array<GameObject*, 7> holeObjs{}, targetObjs{};
    GameObject* cue = nullptr;
    GameObject* stick = nullptr;
    GameObject* guide = nullptr;
    AimGuide* ml = nullptr;
    std::vector<Ball*> ballParts;
    GameObject *touch = nullptr, *info = nullptr, *ruler = nullptr, *grip = nullptr, *pauseArea = nullptr;
    GameObject *band = nullptr, *track = nullptr, *fill = nullptr, *knob = nullptr, *number = nullptr;
    GameObject* tooSoft = nullptr;
    GameObject *stroke = nullptr, *powerMarkerTarget = nullptr, *arrowAnchor = nullptr, *arrow = nullptr;
    TouchAiming* touchPart = nullptr;
    PowerRuler* rulerLook = nullptr;
    TableHud hud;
    AimClearance* clearance = nullptr;

    void cameraAndFelt();
    void cushionColliders();
    void controllerAndSound();
    void pockets();
    void cueAndGuide();
    void balls();
    void ambience();
    void touchAreas();
    void rulerShow();
    void helpArrow();
    void touchAndRuler();
    void screenParts();
    void popupPlacement();
    void layoutAndLabels();
};

void TableBuilder::cameraAndFelt() {
    // Camera: the table and the ruler with room for the HUD above and below.
    cam = &scene.create("myCamera");
    cam->setPosition(Vec3{0, -20, 0});
    auto& camera = cam->add<platform::Camera>();
    camera.unitsToCanvas = kUnitsToCanvas;
    platform::Engine::get().mainCamera = cam;

    // Wood frame and felt.
    auto& frame = scene.create("tableFrame");
    sprite(frame, picture("table.wood", [] { return art::woodTile(128); }), 2 * kHalfW + 100, 2 * kHalfH + 100, -2);
    auto& felt = scene.create("tableFelt");
    sprite(felt, picture("table.felt", [] { return art::feltTile(128); }), 2 * kHalfW, 2 * kHalfH, -1);
    // A cool tint over the felt on Double levels; Target levels show the bare
    // felt and a red aim guide (aimGuide switches them).
    tableColor = &scene.create("stolColor", &felt);
    // Double levels play on a slightly brighter cloth than Target levels: the
    // felt with the tint laid over once, drawn instead of the bare felt.
    sprite(*tableColor, picture("table.felt.double", [] { return art::tinted(art::feltTile(128), 0x46AA6422); }),
           2 * kHalfW, 2 * kHalfH, -1);
}

void TableBuilder::cushionColliders() {
    // Cushions, on only while a shot runs. The outer rail behind the pockets
    // keeps every ball on the table whatever it misses.
    cushions = &scene.create("stolColliders");
    const float cx = kHalfW + kCushion / 2, cy = kHalfH + kCushion / 2;
    const float sideLen = 438 - 36;                // side cushion between the corner and middle pockets
    const float sideMid = (438 + 36) / 2.0f;
    const float showOff = kCushion / 2 - kCushionShow / 2;  // rubber against the felt, inside the collider
    for (int sx : {-1, 1})
        for (int sy : {-1, 1})
            cushion(scene, *cushions, "cushionSide", {sx * cx, sy * sideMid}, {kCushion, sideLen},
                    {kCushionShow, sideLen}, {-sx * showOff, 0});
    for (int sy : {-1, 1})
        cushion(scene, *cushions, "cushionEnd", {0, sy * cy}, {396, kCushion}, {396, kCushionShow}, {0, -sy * showOff});
    const float railX = kHalfW + kCushion + 20, railY = kHalfH + kCushion + 20;
    for (int s : {-1, 1}) {
        auto& l = scene.create("rail", cushions);
        l.tag = "Stol";
        l.setPosition(Vec3{s * railX, 0, 0});
        box(l, 40, 2 * railY + 40, false).restitution = 0.5f;
        auto& t = scene.create("rail", cushions);
        t.tag = "Stol";
        t.setPosition(Vec3{0, s * railY, 0});
        box(t, 2 * railX + 40, 40, false).restitution = 0.5f;
    }
}

void TableBuilder::controllerAndSound() {
    // The controller and the sound player first: balls and pockets point at them.
    logicObj = &scene.create("gameLogic");
    logic = &logicObj->add<TableController>();
    snd = &scene.create("soundMn");
    snd->add<platform::AudioSource>();
    snd->add<EffectsPlayer>().tableHalfWidth = kHalfW;
    logic->effects = snd;
    logic->cushionColliders = cushions;
}

void TableBuilder::pockets() {
    auto whiteFrames = pictures("capture.white", [] { return art::captureFrames(false, 20); });
    auto blackFrames = pictures("capture.black", [] { return art::captureFrames(true, 20); });
    hudIn.gameLogic = logicObj;
    hudIn.effects = snd;
    for (int i = 1; i <= 6; ++i) {
        std::string n = std::to_string(i);
        Vec2 hp = kHole[i];
        auto& pocketObj = scene.create("luza_" + n);
        pocketObj.setPosition(Vec3{hp.x, hp.y, 0});
        sprite(pocketObj, picture("table.pocket", [] { return art::pocketHole(64); }), 2 * kHoleRadius[i] + 22,
               2 * kHoleRadius[i] + 22, 1);
        auto& pocketPart = pocketObj.add<Pocket>();
        pocketPart.myNumber = i;
        for (bool black : {false, true}) {
            auto& clip = scene.create(black ? "myBlack" : "myWhite", &pocketObj);
            sprite(clip, (black ? blackFrames : whiteFrames).front(), 2 * kBallRadius, 2 * kBallRadius, 4);
            auto& anim = clip.add<platform::SpriteAnim>();
            anim.frames = black ? blackFrames : whiteFrames;
            anim.fps = 24;
            (black ? pocketPart.myBlack : pocketPart.myWhite) = &clip;
        }

        auto& hole = scene.create("lunka_" + n);
        hole.tag = "Lunka";
        hole.setPosition(Vec3{hp.x, hp.y, 0});
        circle(hole, kHoleRadius[i], true).raycastable = false;
        auto& pocketHole = hole.add<PocketHole>();
        pocketHole.myPocket = &pocketObj;
        pocketHole.myNumber = i;

        auto& mag = scene.create("lunka_" + n + "mag");
        mag.tag = "Magnit";
        mag.setPosition(Vec3{hp.x, hp.y, 0});
        circle(mag, kMagnetRadius, true).raycastable = false;
        auto& magLink = mag.add<PocketMagnet>();
        magLink.myNumber = i;
        magLink.myHole = &hole;

        auto& target = scene.create("lunka_" + n + "target");
        target.tag = "Target";
        target.setPosition(Vec3{kTarget[i].x, kTarget[i].y, 0});
        circle(target, 24, true);
        auto& tLink = target.add<PocketMagnet>();
        tLink.myNumber = i;
        tLink.myHole = &hole;

        logic->pockets[static_cast<size_t>(i)] = &pocketObj;
        logic->pocketTargets[static_cast<size_t>(i)] = &target;
        holeObjs[static_cast<size_t>(i)] = &hole;
        targetObjs[static_cast<size_t>(i)] = &target;
        hudIn.pocket[i] = hp;
    }
}

void TableBuilder::cueAndGuide() {
    // The cue: turned around the black ball; its collider is the aim line,
    // a trigger that marks the ball whose centre it crosses.
    cue = &scene.create("myCue");
    cue->tag = "myCue";
    auto& cueBody = cue->add<Body>();
    cueBody.type = Body::Type::Kinematic;
    cueBody.mass = 1;
    cueBody.inertia = 0.01f;  // a flick of ~300 units spins the cue a good part of a turn
    cueBody.angularDamping = 2.5f;
    cueBody.linearDamping = 50;
    cueBody.touchOnly = true;  // turned at frame times: out of the balls' world
    auto& aim = box(*cue, 1100, 2, true);
    aim.offset = {kBallRadius + 2 + 550, 0};
    aim.raycastable = false;
    stick = &scene.create("cueStick", cue);
    stick->setLocalPosition(Vec3{-(kBallRadius + 6 + 200), 0, 0});
    sprite(*stick, picture("table.cue", [] { return art::cue(512, 16); }), 400, 12, 8);
    guide = &scene.create("myLineika", cue);
    auto ghostPic = picture("table.ghost", [] { return art::ring(48, 10, 0xFFFFFFFF); });
    auto linePic = picture("table.guideLine", [] { return art::roundedRect(64, 16, 8, 0xFFFFFFFF); });
    auto ringPic = picture("table.pocketRing", [] { return art::ring(64, 9, 0xFFFFFFFF); });
    auto blackPic = picture("ball.black", [] { return art::ball(40, art::kBlackBallColor); });
    auto pillPic = picture("table.numberPill", [] { return art::roundedRect(64, 32, 14, 0x08140EFF); });
    for (const char* part : {"white", "red"}) {
        auto& set = scene.create(part, guide);
        bool red = std::string(part) == "red";
        // A bright line on a dark shade reads on the felt in both colours. A
        // soft-edged picture rather than a plain box: a thin turned box breaks
        // up in the software renderer.
        platform::Color ink = red ? kGuideRed : kGuideWhite;
        platform::Color afterInk = red ? kGuideAfterRed : kGuideAfterWhite;
        platform::Color shade = kGuideShade;
        sprite(scene.create("lineShade", &set), linePic, 100, 12, 6, shade);
        sprite(scene.create("line", &set), linePic, 100, 6, 6, ink);
        sprite(scene.create("ghost", &set), ghostPic, 2 * kBallRadius, 2 * kBallRadius, 6, ink);
        sprite(scene.create("objectShade", &set), linePic, 100, 11, 6, shade);
        sprite(scene.create("objectLine", &set), linePic, 100, 5.5f, 6, afterInk);
        // The black ball's run after the contact: thinner and a little fainter, the struck ball's line leads.
        platform::Color blackAfter{afterInk.r, afterInk.g, afterInk.b, kGuideBlackAfterAlpha};
        sprite(scene.create("afterShade", &set), linePic, 100, 8, 6, platform::Color{0, 20, 10, 90});
        sprite(scene.create("afterLine", &set), linePic, 100, 3.5f, 6, blackAfter);
        // Across the line, where the black ball would stop on a free table at the held power.
        sprite(scene.create("powerTick", &set), linePic, 6, 30, 7, platform::Color{255, 236, 140, 245});
        // A run that stops on a jaw: a bar across its end.
        for (const char* stop : {"objectStop", "blackStop"}) {
            auto& bar = scene.create(stop, &set);
            sprite(scene.create("stopShade", &bar), linePic, 12, 36, 7, shade);
            sprite(scene.create("stopBar", &bar), linePic, 7, 30, 7, kGuideStop);
        }
        // The pocket the struck ball drops into, and the black ball's own drop.
        sprite(scene.create("pocketRing", &set), ringPic, 66, 66, 7, kPocketLit);
        sprite(scene.create("scratchRing", &set), ringPic, 66, 66, 7, kScratch);
        auto& minus = scene.create("scratchMark", &set);
        sprite(minus, pillPic, 56, 36, 7, platform::Color{255, 255, 255, 235});
        minus.add<platform::Text>() = {"−1", kScratch, 26, platform::Align::Center, true};
        // The lost black ball beside the pill.
        auto& lost = scene.create("scratchBall", &minus);
        lost.setLocalPosition(Vec3{-44, 0, 0});
        sprite(lost, blackPic, 28, 28, 7);
        // Where no ghost ball can be drawn: the handle that carries the aim instead.
        auto& handle = scene.create("grabHandle", &set);
        sprite(handle, ghostPic, 34, 34, 6, ink);
        sprite(scene.create("grabDot", &handle), ghostPic, 14, 14, 6, ink);
        for (auto o : set.children())
            if (std::string(o->name) != "line" && std::string(o->name) != "lineShade") o->setActive(false);
        set.setActive(!red);
    }
    ml = &guide->add<AimGuide>();
    ml->red = guide->findChild("red");
    ml->white = guide->findChild("white");
    ml->tableColor = tableColor;
    ml->myCue = cue;
    ml->cushions = cushions;
    ml->holes = holeObjs;
    ml->targets = targetObjs;
    ml->ballRadius = kBallRadius;
    ml->feltHalf = {kHalfW, kHalfH};
    logic->aimGuide = guide;
    logic->myCue = cue;
}

void TableBuilder::balls() {
    auto whitePic = picture("ball.white", [] { return art::ball(40, art::kWhiteBallColor); });
    auto blackPic = picture("ball.black", [] { return art::ball(40, art::kBlackBallColor); });
    for (int i = 0; i <= 6; ++i) {
        auto& o = scene.create(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i));
        Vec2 p = TableController::kRack[static_cast<size_t>(i)];
        o.setPosition(Vec3{p.x, p.y, 0});
        sprite(o, i == 0 ? blackPic : whitePic, 2 * kBallRadius, 2 * kBallRadius, 5);
        auto& b = o.add<Body>();
        b.bullet = true;
        b.mass = kBallMass;
        b.linearDamping = 0.05f;
        b.angularDamping = 3;
        b.rollingResistance = kRolling;
        auto& c = circle(o, kBallRadius, false);
        c.restitution = 0.95f;
        c.friction = 0;
        c.restitutionThreshold = 1;
        o.add<platform::AudioSource>();
        auto& ball = o.add<Ball>();
        ball.myNumber = i;
        ball.tableHalfWidth = kHalfW;
        ball.myGameLogic = logicObj;
        ball.shotOutcome = &logic->outcome;
        ballParts.push_back(&ball);
        auto& centre = scene.create("CenterBall", &o);
        circle(centre, 2, true).raycastable = false;
        auto& cb = centre.add<BallCentre>();
        cb.myCue = cue;
        cb.myBall = &o;
        if (i == 0) {
            logic->blackBall = &o;
            ml->blackBall = &o;
            auto& shade = scene.create("blackBallSwadows", &o);
            sprite(shade, picture("ball.shade", [] { return art::ring(40, 6, 0x00000055); }), 2 * kBallRadius + 2,
                   2 * kBallRadius + 2, 6);
            logic->blackBallShadows = &shade;
        } else {
            logic->balls[static_cast<size_t>(i)] = &o;
            ml->balls[static_cast<size_t>(i)] = &o;
        }
    }
    cue->setPosition(Vec3{TableController::kRack[0].x, TableController::kRack[0].y, 0});
    cue->setAngle(90);
}

void TableBuilder::ambience() {
    // Under the effects: the balls' rolling and the room's air.
    auto& sounds = scene.create("tableSounds");
    auto& rolling = sounds.add<RollingSound>();
    rolling.tableHalfWidth = kHalfW;
    auto& room = sounds.add<RoomTone>();
    for (int i = 0; i <= 6; ++i) {
        GameObject* o = i == 0 ? logic->blackBall : logic->balls[static_cast<size_t>(i)];
        rolling.balls[static_cast<size_t>(i)] = o;
        room.balls[static_cast<size_t>(i)] = o;
    }
}

void TableBuilder::touchAreas() {
    // Touch areas, on only between shots. The power ruler is one of them: it
    // goes away with them while a shot runs. All are touch-only: fingers and
    // tweens move them at frame times, which must never reach a shot.
    touch = &scene.create("touchColliders");
    auto& left = scene.create("turnLeft", touch);
    left.setPosition(Vec3{-kHalfW / 2 - 30, 0, 0});
    box(left, kHalfW + 60, 2 * kHalfH + 100, true).touchOnly = true;
    auto& right = scene.create("turnRight", touch);
    right.setPosition(Vec3{kHalfW / 2 + 30, 0, 0});
    box(right, kHalfW + 60, 2 * kHalfH + 100, true).touchOnly = true;
    info = &scene.create("infoText", touch);
    box(*info, 220, 60, true).touchOnly = true;
    // The ruler's carrier: its x is the coming shot's power (the touch part
    // moves it); the layout sets its y and the grip's place near the left edge.
    ruler = &scene.create("lineika", touch);
    ruler->setPosition(Vec3{TouchAiming::kRulerShown, kRulerY, 0});
    grip = &scene.create("powerPoint", ruler);
    box(*grip, 110, 96, true).touchOnly = true;
    // Area under the pause button: a tap there is no turn.
    pauseArea = &scene.create("pauseButtonArea", touch);
    box(*pauseArea, 80, 80, true).touchOnly = true;
    // Behind everything: a finger anywhere on the table side still hits an area.
    auto& pad = scene.create("touchPad", touch);
    pad.setPosition(Vec3{0, -20, 0});
    box(pad, 1400, 1600, true).touchOnly = true;
}

void TableBuilder::rulerShow() {
    // What the player sees of the ruler: above the cue, so nothing covers the grip.
    band = &scene.create("rulerBand", touch);
    track = &scene.create("rulerTrack", band);
    sprite(*track, picture("table.track", [] { return art::roundedRect(256, 32, 14, 0x2F6B4FFF); }), 400, 30, 10,
           platform::Color{255, 255, 255, 235});
    fill = &scene.create("rulerFill", band);
    sprite(*fill, nullptr, 0, 18, 11);
    knob = &scene.create("rulerGrip", band);
    sprite(*knob, picture("table.grip", [] { return art::roundedRect(64, 64, 16, 0xF2EFE6FF); }), 64, 52, 12);
    for (float dx : {-10.0f, 0.0f, 10.0f}) {
        auto& ridge = scene.create("gripRidge", knob);
        ridge.setLocalPosition(Vec3{dx, 0, 0});
        sprite(ridge, nullptr, 3, 26, 13, platform::Color{120, 110, 90, 255});
    }
    number = &scene.create("rulerNumber", band);
    number->setLocalPosition(Vec3{0, 56, 0});
    sprite(*number, picture("table.numberPill", [] { return art::roundedRect(64, 32, 14, 0x08140EFF); }), 76, 40, 13,
           platform::Color{255, 255, 255, 235});
    // On the pill itself: a world text is drawn right after its own object's sprite.
    number->add<platform::Text>() = {"0.0", platform::Color{255, 246, 226, 255}, 28, platform::Align::Center, true};
    // A release that struck nothing says so here for a moment.
    tooSoft = &scene.create("rulerTooSoft", band);
    tooSoft->setLocalPosition(Vec3{0, 56, 0});
    sprite(*tooSoft, picture("table.numberPill", [] { return art::roundedRect(64, 32, 14, 0x08140EFF); }), 230, 40,
           13, platform::Color{255, 255, 255, 235});
    tooSoft->add<platform::Text>() = {"", platform::Color{255, 226, 150, 255}, 26, platform::Align::Center, true};
    tooSoft->setActive(false);
    // The stick's copy that strokes into the ball when a strike hides the cue.
    stroke = &scene.create("cueStroke");
    sprite(*stroke, picture("table.cue", [] { return art::cue(512, 16); }), 400, 12, 8);

    powerMarkerTarget = &scene.create("ugolokTarget");
    powerMarkerTarget->setPosition(Vec3{160, kRulerY + 40, 0});
}

void TableBuilder::helpArrow() {
    // The help arrow points along the drag, from the grip to the right.
    arrowAnchor = &scene.create("arrowAnchor");
    arrow = &scene.create("strelkaHelp", arrowAnchor);
    sprite(*arrow, picture("table.arrow", [] { return art::arrow(96, 64, art::kGold); }), 70, 46, 14);
    auto& anim = arrow->add<platform::Animator>();
    anim.states.push_back({"Strelka", 1.0f, true, [](GameObject& o, float t) {
                               float k = t < 0.5f ? t * 2 : (1 - t) * 2;  // to and fro
                               o.setLocalPosition(Vec3{40 * k, 0, 0});
                           }});
}

void TableBuilder::touchAndRuler() {
    auto& touchAiming = scene.create("touchM");
    touchPart = &touchAiming.add<TouchAiming>();
    touchPart->gameLogic = logicObj;
    touchPart->myCue = cue;
    touchPart->ruler = ruler;
    ml->touch = touchPart;
    touchPart->aimGuide = ml;

    // After the touch part: it draws where the finger has just put the ruler.
    rulerLook = &scene.create("rulerLook").add<PowerRuler>();
    rulerLook->touch = touchPart;
    rulerLook->track = track;
    rulerLook->fill = fill;
    rulerLook->knob = knob;
    rulerLook->number = number;
    rulerLook->myCue = cue;
    rulerLook->cueStick = stick;
    rulerLook->strokeStick = stroke;
    rulerLook->tooSoft = tooSoft;

    logic->touchAiming = &touchAiming;
    logic->touchColliders = touch;
    logic->infoTextCollider = info;
    logic->powerMarkerTarget = powerMarkerTarget;
    logic->arrowHint = arrow;
    logic->myCamera = cam;
}

void TableBuilder::screenParts() {
    hud = buildTableHud(scene, hudIn);
    logic->scoreDisplay = hud.scoreDisplay;
    logic->star = hud.star;
    logic->myPopup = hud.myPopup;
    logic->levelStat = hud.levelStat;
    logic->levelInfo = hud.levelInfo;
    logic->pauseMenu = hud.pauseMenu;
    logic->leaveQuestion = hud.leaveQuestion;
    logic->musicButton = hud.musicButton;
    logic->soundButton = hud.soundButton;
    logic->winner = hud.winner;
    logic->gameOverObj = hud.gameOverObj;
    logic->bannerWindow = hud.bannerWindow;
    logic->bannerCanvas = hud.bannerCanvas;
    logic->videoCanvas = hud.videoCanvas;
    logic->myLoading = hud.myLoading;
    logic->infoText = hud.infoText;
    logic->powerMarker = hud.powerMarker;
    for (auto b : ballParts) b->scoreDisplay = hud.scoreDisplay;
    if (auto display = hud.scoreDisplay ? hud.scoreDisplay->get<ScoreDisplay>() : nullptr)
        logic->outcome.onBlackBallLost = [display] { display->blackBallLost(); };
}

void TableBuilder::popupPlacement() {
    // The popups off the aim: the panels that slide in take the half of the
    // table the aim leaves free (above the rack first), the points texts and
    // the star's effect fade where they stay over it.
    clearance = &scene.create("popupPlacement").add<AimClearance>();
    clearance->guide = ml;
    clearance->myCue = cue;
    if (hud.popupHolder && hud.myPopup)
        clearance->sliders.push_back(
            {hud.popupHolder, hud.myPopup, {kPopupY, -kPopupY}, 0, {hud.winnerPopupSpot, hud.gameOverPopupSpot}});
    if (hud.levelInfo && hud.levelInfo->parent())
        clearance->sliders.push_back(
            {hud.levelInfo->parent(), hud.levelInfo, {kInfoMidY, kInfoY, -kInfoY}, 0, {}, /*fades=*/false});
    if (auto display = hud.scoreDisplay ? hud.scoreDisplay->get<ScoreDisplay>() : nullptr) {
        for (int i = 1; i <= 6; ++i) clearance->faders.push_back(display->textScore[static_cast<size_t>(i)]);
        clearance->faders.push_back(display->myEffect_5);
    }
    // The coach's caption rides on the popup's holder: where the table is free.
    buildTableCoach(scene, *logic, *ml, *touchPart, *rulerLook, *clearance, grip, hud.popupHolder, hud.myPopup,
                    hud.levelInfo);
}

void TableBuilder::layoutAndLabels() {
    // Last: the layout places what the parts above built, at start and on every resize.
    auto& layout = scene.create("tableLayout").add<TableLayout>();
    layout.camera = cam;
    layout.ruler = ruler;
    layout.grip = grip;
    layout.rulerBand = band;
    layout.rulerLook = rulerLook;
    layout.topBar = hud.topBar;
    layout.popupPlaces = clearance;
    layout.infoText = hud.infoText;
    layout.infoTextCollider = info;
    layout.pauseButton = hud.pauseButton;
    layout.pauseArea = pauseArea;
    layout.powerMarker = hud.powerMarker;
    layout.powerMarkerTarget = powerMarkerTarget;
    layout.arrowAnchor = arrowAnchor;
    if (watchedGame::watching()) layout.watchBar = buildTableWatch(scene, hud.pauseButton);

    // Fills the screen labels by name once the whole scene exists.
    scene.create("textGameObject").add<TableLabels>();
}

}  // namespace

void buildTableScene(platform::Scene& scene) {
    TableBuilder b{scene};
    b.cameraAndFelt();
    b.cushionColliders();
    b.controllerAndSound();
    b.pockets();
    b.cueAndGuide();
    b.balls();
    b.ambience();
    b.touchAreas();
    b.rulerShow();
    b.helpArrow();
    b.touchAndRuler();
    b.screenParts();
    b.popupPlacement();
    b.layoutAndLabels();
}

}  // namespace scenes
