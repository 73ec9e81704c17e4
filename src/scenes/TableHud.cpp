// The table scene's screen-space parts as data.
//
// Button bindings:
//   infoText             -> controller "showInfo"
//   levelInfo (panel)    -> LevelInfoPanel.showOff (tap on the panel)
//   closeStat            -> LevelChart.setOff
//   ResumeGame           -> controller "setPaused" false
//   MainMenu             -> controller "askLeave" (a game in play asks first)
//   LeaveYes, LeaveNo    -> controller "leaveWithoutSaving", "keepPlaying"
//   SaveExit             -> controller "setContMenu"
//   Exit                 -> controller "quitApp"
//   musicButton, soundButton -> SoundSwitch.setSound ("Music", "Sound")
//   Continue (winner)    -> WinnerScreen.yesSaveRecord      (backBut; ContinueFon its shadow)
//   winnerSend (winner)  -> WinnerScreen.sendRecord         (only with a world rating)
//   Continue_S (game over) -> GameOverScreen.sendRecord      (backBut; Continue_Sfon its shadow)
//   MainMenu_S (game over) -> GameOverScreen.yesSaveRecord
//   banner_1 / banner_2  -> BannerWindow.setBanner_1 / showHousePicture
//   closeBut (Exit_S)    -> BannerWindow.closeBanner
//   Free                 -> VideoOfferWindow.addBalls
//   butVideo             -> VideoOfferWindow.ShowVideo
//   toClick              -> VideoOfferWindow.setExit
// The end screens' continueBut and the online rating button gPlay exist for
// the screens' rules but stay hidden: there is no online service behind them.
#include "scenes/TableHud.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "art/Pictures.h"
#include "table/screens/ScoreDisplay.h"
#include "table/screens/MessagePopup.h"
#include "table/screens/GameOverScreen.h"
#include "table/screens/NamePrompt.h"
#include "table/screens/WinnerScreen.h"
#include "platform/Animator.h"
#include "platform/Scene.h"
#include "platform/SpriteAnim.h"
#include "platform/Widgets.h"
#include "table/screens/BannerWindow.h"
#include "table/screens/VideoOfferWindow.h"
#include "scenes/ArtPictures.h"
#include "scenes/Palette.h"
#include "scenes/UiKit.h"
#include "game/GameRecord.h"
#include "game/TextTables.h"
#include "table/screens/LevelChart.h"
#include "table/screens/LevelInfoPanel.h"

namespace scenes {

using namespace platform;

namespace {

// Canvas order, bottom to top: the table's HUD and end screens, the message
// popup, the pause window, the banner window, the video offer.
constexpr int kPopupOrder = 1;
constexpr int kPauseOrder = 2;
constexpr int kNamePromptOrder = 3;
// Over a screen's buttons, a panel lets none of them show through.
constexpr Color kSolidPanel{kPanel.r, kPanel.g, kPanel.b, 255};
// The busy overlay's panel, above both end screens' buttons (their tops at y 16 at most).
constexpr float kBusyPanelY = 220;
constexpr int kBannerOrder = 10;
constexpr int kVideoOrder = 20;

// Named by size and colour, so panels that look alike share one picture.
PictureRef roundedBySize(float w, float h, float radius, Color c) {
    int iw = static_cast<int>(w / 2), ih = static_cast<int>(h / 2), ir = static_cast<int>(radius / 2);
    std::string name = "hud.round." + std::to_string(iw) + "x" + std::to_string(ih) + "r" + std::to_string(ir) + "." +
                       std::to_string(packed(c));
    return rounded(name, w, h, radius, c);
}

PictureRef clear() {
    return picture("hud.clear", [] {
        art::Image img;
        img.w = img.h = 1;
        img.rgba = {0};
        return img;
    });
}

// A clip that ends on an empty frame, so a finished effect leaves nothing behind.
std::vector<PictureRef> clip(const std::string& name, const std::function<std::vector<art::Image>()>& draw) {
    auto frames = pictures(name, draw);
    frames.push_back(clear());
    return frames;
}

const std::string& general(size_t i) {
    static const std::string none;
    const auto& t = GameRecord::get().settings.isLang == 0 ? textTables::myTextEng() : textTables::myTextRus();
    return i < t.size() ? t[i] : none;
}

struct Kit : UiKit {
    GameObject* gameLogic;

    GameObject& panel(GameObject* parent, const std::string& name, float x, float y, float w, float h,
                      Color c = kPanel, float radius = 40) {
        auto& o = box(parent, name, x, y, w, h);
        o.add<Image>().picture = roundedBySize(w, h, radius, c);
        return o;
    }

    GameObject& button(GameObject* parent, const std::string& name, float x, float y, std::function<void()> click,
                       bool main = false, float w = 460, float h = 92) {
        auto& o = panel(parent, name, x, y, w, h, main ? kGoldFill : kControl, 28);
        o.add<Button>().onClick = std::move(click);
        auto& t = o.add<Text>();
        t.size = 36;
        t.bold = true;
        t.color = main ? kInkDark : kInk;
        return o;
    }

    std::function<void()> toLogic(std::string op) {
        GameObject* g = gameLogic;
        return [g, op] {
            if (g) g->send(op);
        };
    }

    // A world object with a sprite-animation player, drawn above the table.
    GameObject& worldEffect(const std::string& name, Vec2 at, float size, std::vector<PictureRef> frames, int order) {
        auto& o = scene.create(name);
        o.setPosition(Vec3{at.x, at.y, 0});
        o.add<Rect>() = {size, size};
        auto& sp = o.add<Sprite>();
        sp.order = order;
        sp.picture = clear();  // a sprite without a picture would draw a plain box
        auto& a = o.add<SpriteAnim>();
        a.frames = std::move(frames);
        a.fps = 24;
        return o;
    }
};

// A pulse that pops up and vanishes again: the new-record celebration.
Animator::State topAnim() {
    return {"TopAnim", 1.2f, false, [](GameObject& g, float t) {
                float k = t >= 1.2f ? 0.0f : std::sin(3.14159265f * t / 1.2f) * 1.4f;
                g.setLocalScale(k);
                g.setLocalAngle(t * 120);
            }};
}

// A chart bar grows upwards from its position: the object keeps the size the
// chart gives it, its child draws it from the base line up in its colour.
void barFill(Kit& k, GameObject& bar, float width) {
    auto& fill = k.box(&bar, bar.name + "Fill", 0, 0, width, 0);
    fill.add<Image>();
    auto& a = fill.add<Animator>();
    a.states.push_back({"Follow", 1.0f, true, [](GameObject& f, float) {
                            GameObject* b = f.parent();
                            auto src = b->get<Rect>();
                            auto dst = f.get<Rect>();
                            dst->height = src->height;
                            dst->width = src->width;
                            f.get<Image>()->color = b->get<Image>()->color;
                            f.setLocalPosition(Vec2{0, src->height / 2});
                        }});
    a.states.back().moves = false;  // follows its bar: nothing of its own to wait for
    a.play("Follow");
}

GameObject& soundToggle(Kit& k, GameObject* parent, const std::string& name, const std::string& nameBut, float x,
                        float y, bool music) {
    auto& o = k.panel(parent, name, x, y, 120, 120, kControl, 36);
    k.soundSwitch(o, nameBut, music, "hud.");
    return o;
}

// The parts both end screens have alike.
struct EndParts {
    GameObject *screen, *panel, *burst, *score, *warning, *cont, *gplay;
};

// Builds the screen parts one at a time, in the order their objects have
// always been made: the canvas draws its children in that order.
struct HudBuilder {
    HudBuilder(Scene& s, const TableHudInputs& i) : scene(s), in(i), k{{s}, i.gameLogic} {}

    Scene& scene;
    const TableHudInputs& in;
    Kit k;
    TableHud h;
    GameObject* canvas = nullptr;
    GameObject* top = nullptr;
    ScoreDisplay* display = nullptr;
    GameObject* popupPanel = nullptr;
    NamePrompt* prompt = nullptr;

    void headUpBar();
    void scoreDisplay();
    void infoButtonAndMarker();
    void levelInfoPanel();
    void levelChart();
    void chartPlot(LevelChart& ls, GameObject& plot);
    void loadingOverlay();
    void messagePopup();
    void pauseWindow();
    EndParts endScreen(const std::string& name);
    GameObject* busyOverlay(GameObject* screen);
    void wireEnd(EndScreenParts& s, const EndParts& e);
    void namePrompt();
    void winnerScreen();
    void gameOverScreen();
    void bannerWindow();
    void videoOffer();
};

void HudBuilder::headUpBar() {
    canvas = &scene.create("tableCanvas");
    canvas->add<Canvas>();

    // --- the head-up bar: pause, multiplier, running score, black balls, info.
    // Captions above their values; the layout puts the bar at the window's top.
    top = &k.panel(canvas, "hudTop", 0, 580, 704, 92, kBar, 30);
    h.topBar = top;
    {
        auto& pause = k.panel(top, "pauseButton", -306, 0, 76, 76, kControl, 22);
        for (float dx : {-10.0f, 10.0f}) k.box(&pause, "pauseBar", dx, 0, 9, 34).add<Image>().color = kInk;
        GameObject* g = in.gameLogic;
        pause.add<Button>().onClick = [g] {
            if (g) g->send("openPause");
        };
        h.pauseButton = &pause;
    }
    auto& bonusText = k.label(top, "bonusText", -190, 24, 150, 30, 20, kInkDim, false);
    auto& xBonus = k.label(top, "xBonus", -190, -14, 150, 50, 38, kGoldFill, true);
    auto& scoreCaption = k.label(top, "scoreCaption", -4, 24, 190, 30, 20, kInkDim, false);
    scoreCaption.get<Text>()->text = general(2);
    auto& scoreValue = k.label(top, "scoreValue", -4, -14, 190, 50, 40, kInk, true);
    scoreValue.get<Text>()->text = "0000";
    auto& bbText = k.label(top, "bbText", 172, 24, 170, 30, 20, kInkDim, false);
    auto& xBBall = k.label(top, "xBBall", 172, -14, 170, 50, 38, kInk, true);
    k.box(top, "myEffPos_01", -190, -14, 10, 10);
    k.box(top, "myEffPos_02", 172, -14, 10, 10);

    auto& scoreDisplayObj = scene.create("myUIX");
    display = &scoreDisplayObj.add<ScoreDisplay>();
    display->xBonus = &xBonus;
    display->xBBall = &xBBall;
    display->bonusText = &bonusText;
    display->bbText = &bbText;
    display->scoreValue = &scoreValue;
    display->gameLogic = in.gameLogic;
    display->effects = in.effects;
    h.scoreDisplay = &scoreDisplayObj;
}

// The points at each pocket, the counters' effects and the target star.
void HudBuilder::scoreDisplay() {
    auto scoreFrames = clip("hud.scoreEffect", [] { return art::scoreEffectFrames(128); });
    std::array<GameObject*, 7> effects{};
    std::array<GameObject*, 7> texts{};
    for (int i = 1; i <= 6; ++i) {
        std::string n = "0" + std::to_string(i);
        effects[i] = &k.worldEffect("Effect_Score_" + n, in.pocket[i], 110, scoreFrames, 50);
        auto& t = k.label(canvas, "Text_Score_" + n, 0, 0, 220, 60, 40, kGoldFill, true);
        t.get<Text>()->color.a = 0;
        // A dark pill under the points keeps them readable over felt, wood or
        // pocket; it fades with the text.
        t.add<Image>() = {roundedBySize(200, 60, 30, Color{0, 0, 0, 255}), Color{255, 255, 255, 0}, false};
        t.add<Animator>().states.push_back({"Follow", 1.0f, true, [](GameObject& o, float) {
                                                auto a = o.get<Text>()->color.a;
                                                o.get<Image>()->color.a = static_cast<std::uint8_t>(a * 0.7f);
                                            }});
        t.get<Animator>()->states.back().moves = false;  // follows the text's fade: nothing of its own
        t.get<Animator>()->play("Follow");
        t.setLocalScale(0.0f);
        texts[i] = &t;
    }
    display->effectScore = effects;
    display->textScore = texts;

    display->myEffect_1 =
        &k.worldEffect("myEffect_1", {}, 120,
                       clip("hud.fx.up", [] { return art::changeEffectFrames(art::ChangeKind::MultiplierUp); }), 60);
    display->myEffect_2 =
        &k.worldEffect("myEffect_2", {}, 120,
                       clip("hud.fx.lost", [] { return art::changeEffectFrames(art::ChangeKind::BlackLost); }), 60);
    display->myEffect_3 =
        &k.worldEffect("myEffect_3", {}, 120,
                       clip("hud.fx.gain", [] { return art::changeEffectFrames(art::ChangeKind::BlackGained); }), 60);
    // They play on the counters: drawn over the bar, which the cue goes under.
    for (GameObject* e : {display->myEffect_1, display->myEffect_2, display->myEffect_3})
        e->get<Sprite>()->overCanvas = true;
    auto& eff5 =
        k.worldEffect("myEffect_5", {}, 140,
                      clip("hud.fx.star", [] { return art::changeEffectFrames(art::ChangeKind::MultiplierUp); }), 45);
    eff5.setActive(false);
    display->myEffect_5 = &eff5;
    auto& star = k.worldEffect("star", in.pocket[1], 64, pictures("hud.star", [] { return art::starFrames(32); }), 40);
    star.setActive(false);
    display->star = &star;
    h.star = &star;
}

void HudBuilder::infoButtonAndMarker() {
    // --- the table's info button (on the bar), the power marker
    auto& info = k.panel(top, "infoText", 306, 0, 76, 76, kControl, 22);
    {
        auto& t = info.add<Text>();
        t.text = "i";
        t.size = 40;
        t.bold = true;
        t.color = kInk;
        info.add<Button>().onClick = k.toLogic("showInfo");
    }
    h.infoText = &info;
    auto& powerMarker = k.icon(canvas, "ugolok", 300, -590, 36, picture("hud.ugolok", [] {
                              return art::arrow(56, 56, packed(kGoldFill));
                          }));
    powerMarker.setLocalAngle(90);
    powerMarker.setActive(false);
    h.powerMarker = &powerMarker;
}

void HudBuilder::levelInfoPanel() {
    // --- level information panel (slides on local x inside its holder)
    auto& infoHolder = scene.create("levelInfoHolder", canvas);
    infoHolder.setLocalPosition(Vec2{0, 60});  // mid-table, clear of the message popup at the top
    auto& infoPanel = k.panel(&infoHolder, "levelInfo", 1000, 0, 560, 330);
    infoPanel.setLocalPosition(Vec3{1000, 0, 0});
    auto& mi = infoPanel.add<LevelInfoPanel>();
    mi.levelInfo = &k.label(&infoPanel, "levelInfoTitle", 0, 115, 500, 56, 36, kGoldFill, true);
    mi.levelText = &k.label(&infoPanel, "levelText", 0, 50, 460, 46, 30, kInk, false, Align::Left);
    mi.bonusTypeText = &k.label(&infoPanel, "bonusTypeText", 0, 0, 460, 46, 30, kInk, false, Align::Left);
    mi.priceBallObj = &k.label(&infoPanel, "priceBallObj", 0, -50, 460, 46, 30, kInk, false, Align::Left);
    mi.difficulty = &k.label(&infoPanel, "difficulty", 0, -100, 460, 46, 30, kInk, false, Align::Left);
    {
        LevelInfoPanel* p = &mi;
        infoPanel.add<Button>().onClick = [p] { p->showOff(); };
    }
    h.levelInfo = &infoPanel;
}

void HudBuilder::levelChart() {
    // --- level chart (world x: -2 on screen, parked to the right)
    auto& chart = k.panel(canvas, "levelStat", 1000, 40, 660, 640);
    auto& ls = chart.add<LevelChart>();
    k.label(&chart, "Statistic", 0, 270, 560, 60, 38, kGoldFill, true);
    ls.totalScore = &k.label(&chart, "totalScore", -150, 205, 300, 50, 28, kInk, true);
    ls.bestResult = &k.label(&chart, "bestResult", 150, 205, 300, 50, 28, kGoldFill, true);
    auto& plot = k.panel(&chart, "statPlot", 0, -30, 600, 380, Color{0, 0, 0, 70}, 24);
    chartPlot(ls, plot);
    ls.maxHeight = 160;
    ls.myGameLogic = in.gameLogic;
    ls.effects = in.effects;
    {
        LevelChart* p = &ls;
        auto& close = k.button(&chart, "closeStat", 0, -265, [p] { p->setOff(); }, true, 300, 80);
        close.get<Text>()->text = "OK";
    }
    h.levelStat = &chart;
}

// The chart's bars, the player's and the top list's for each level, and the record's pulse.
void HudBuilder::chartPlot(LevelChart& ls, GameObject& plot) {
    constexpr float kBarW = 24, kPitch = 80, kBase = -150;
    GameObject* bars[10] = {};
    GameObject* tops[10] = {};
    for (int i = 1; i <= 9; ++i) {
        float x = -240 + (i - 1) * kPitch;
        bool played = i <= GameRecord::get().tuning.maxNumLevel;  // bars 8 and 9 exist but are never drawn
        auto& l = k.box(&plot, "l" + std::to_string(i), x - 13, kBase, kBarW, 0);
        l.add<Image>() = {clear(), kPlayerBar, false};
        barFill(k, l, kBarW);
        auto& lt = k.box(&plot, "l" + std::to_string(i) + "t", x + 13, kBase, kBarW, 0);
        lt.add<Image>() = {clear(), kTopBar, false};
        barFill(k, lt, kBarW);
        l.setActive(played);
        lt.setActive(played);
        if (played)
            k.label(&plot, "levelNo" + std::to_string(i), x, kBase - 24, 60, 36, 24, kInkDim).get<Text>()->text =
                std::to_string(i);
        bars[i] = &l;
        tops[i] = &lt;
    }
    ls.l1 = bars[1], ls.l2 = bars[2], ls.l3 = bars[3], ls.l4 = bars[4], ls.l5 = bars[5];
    ls.l6 = bars[6], ls.l7 = bars[7], ls.l8 = bars[8], ls.l9 = bars[9];
    ls.l1t = tops[1], ls.l2t = tops[2], ls.l3t = tops[3], ls.l4t = tops[4], ls.l5t = tops[5];
    ls.l6t = tops[6], ls.l7t = tops[7], ls.l8t = tops[8], ls.l9t = tops[9];
    auto& plus = k.label(&plot, "plusText", 0, 0, 140, 40, 28, kGoldFill, true);
    plus.setActive(false);
    auto& fx = k.icon(&plus, "plusTextEffect", 0, 0, 90,
                      picture("hud.recordStar", [] { return art::star(45, 5, art::kGold); }));
    fx.setLocalScale(0.0f);
    fx.add<Animator>().states.push_back(topAnim());
    ls.plusText = &plus;
    ls.plusTextEffect = &fx;
}

void HudBuilder::loadingOverlay() {
    // --- loading overlay (under the popup, so the level announcement shows)
    auto& loadingObj = k.box(canvas, "myLoading", 0, 0, kFullW, kFullH);
    loadingObj.add<Image>().color = Color{4, 24, 16, 235};
    k.icon(&loadingObj, "loadingBall", 0, 60, 120, picture("hud.loadingBall", [] {
               return art::ball(90, art::kBlackBallColor);
           }));
    k.label(&loadingObj, "loadingText", 0, -40, 400, 60, 36, kInkDim).get<Text>()->text = "...";
    h.myLoading = &loadingObj;
}

void HudBuilder::messagePopup() {
    // --- message popup (slides on local x inside its holder)
    // Its own canvas over the table's: the end screens, built later, send it
    // the win bonus and the total, which must not be read through their panels.
    auto& popupHolder = scene.create("myPopupHolder", canvas);
    popupHolder.add<Canvas>().sortOrder = kPopupOrder;
    popupHolder.setLocalPosition(Vec2{0, 420});
    // Narrow enough to stand between the top pockets, over the felt.
    popupPanel = &k.panel(&popupHolder, "myPopup", 1000, 0, 470, 112, kPanel, 40);
    popupPanel->setLocalPosition(Vec3{1000, 0, 0});
    auto& pop = popupPanel->add<MessagePopup>();
    pop.myText = &k.label(popupPanel, "popupText", 0, 0, 440, 100, 30, kInk, true);
    pop.myText->get<Text>()->wrap = true;
    pop.myGameLogic = in.gameLogic;
    h.myPopup = popupPanel;
    h.popupHolder = &popupHolder;
}

void HudBuilder::pauseWindow() {
    // --- pause window
    auto& pause = k.box(canvas, "pauseMenu", 0, 0, kFullW, kFullH);
    pause.add<Canvas>().sortOrder = kPauseOrder;  // still above the popup
    pause.add<Image>().color = kScrim;
    {
        auto& p = k.panel(&pause, "pausePanel", 0, 0, 600, 760);
        k.label(&p, "Line_PauseMenu", 0, 300, 540, 70, 46, kInk, true);
        k.button(&p, "ResumeGame", 0, 170, [g = in.gameLogic] {
            if (g) g->send("setPaused", false);
        }, true);
        k.button(&p, "MainMenu", 0, 60, k.toLogic("askLeave"));
        k.button(&p, "SaveExit", 0, -50, k.toLogic("setContMenu"));
        k.button(&p, "Exit", 0, -160, k.toLogic("quitApp"));
        h.musicButton = &soundToggle(k, &p, "musicButton", "Music", -90, -290, true);
        h.soundButton = &soundToggle(k, &p, "soundButton", "Sound", 90, -290, false);
    }
    {
        // Main Menu with a game in play: the question stands over the pause panel's buttons.
        auto& q = k.panel(&pause, "leaveQuestion", 0, 0, 600, 760, kSolidPanel);
        k.label(&q, "Line_LeaveWithoutSaving", 0, 150, 540, 140, 44, kInk, true).get<Text>()->wrap = true;
        k.button(&q, "LeaveYes", 0, -20, k.toLogic("leaveWithoutSaving"));
        k.button(&q, "LeaveNo", 0, -130, k.toLogic("keepPlaying"), true);
        q.setActive(false);
        h.leaveQuestion = &q;
    }
    pause.setActive(false);
    h.pauseMenu = &pause;
}

// --- the end screens share one look; the busy overlay goes on top of everything else
EndParts HudBuilder::endScreen(const std::string& name) {
    EndParts e{};
    e.screen = &k.box(canvas, name, 0, 0, kFullW, kFullH);
    e.screen->add<Image>().color = kScrim;
    e.panel = &k.panel(e.screen, name + "Panel", 0, 0, 620, 820);
    e.burst = &k.icon(e.panel, name + "Effect", 0, 130, 200,
                      picture("hud.recordStar", [] { return art::star(45, 5, art::kGold); }));
    e.burst->setLocalScale(0.0f);
    e.burst->add<Animator>().states.push_back(topAnim());
    e.score = &k.label(e.panel, name + "Score", 0, 130, 560, 80, 50, kGoldFill, true);
    e.warning = &k.label(e.panel, name + "Warning", 0, -300, 540, 140, 24, kInkDim);
    e.warning->get<Text>()->wrap = true;
    e.cont = &k.box(e.panel, name + "ContinueBut", 0, 0, 10, 10);
    e.cont->add<Button>();
    e.cont->setActive(false);
    e.gplay = &k.box(e.panel, name + "GPlay", 0, 0, 10, 10);
    e.gplay->add<Button>();
    e.gplay->setActive(false);
    return e;
}

GameObject* HudBuilder::busyOverlay(GameObject* screen) {
    auto& b = k.box(screen, screen->name + "Busy", 0, 0, kFullW, kFullH);
    b.add<Image>().color = kScrim;
    // On a panel of its own, wide enough for what the world rating's send says
    // there, over the star, the title and the score and clear of the buttons:
    // a text across a button's edge reads as part of it, and the panel's
    // picture may come a frame after its text.
    auto& panel = k.panel(&b, screen->name + "BusyPanel", 0, kBusyPanelY, 600, 300, kSolidPanel);
    auto& t = *k.label(&panel, screen->name + "BusyText", 0, 0, 560, 280, 40, kInk).get<Text>();
    t.text = "...";
    t.wrap = true;
    return &b;
}

// What both screens are handed alike; the busy overlay comes last, above their buttons.
void HudBuilder::wireEnd(EndScreenParts& s, const EndParts& e) {
    s.continueBut = e.cont;
    s.gPlay = e.gplay;
    s.infoText = e.score;
    s.warningText = e.warning;
    s.gameLogic = in.gameLogic;
    s.effects = in.effects;
    s.myPopup = popupPanel;
    s.busyOverlay = busyOverlay(e.screen);
    s.namePrompt = prompt;
    e.screen->setActive(false);
}

// The world rating's name, asked once before the first send: above the end
// screens and the popup; its scrim is a button that does nothing, so the
// screen below takes no taps meanwhile.
void HudBuilder::namePrompt() {
    auto& root = k.box(canvas, "namePrompt", 0, 0, kFullW, kFullH);
    root.add<Canvas>().sortOrder = kNamePromptOrder;
    root.add<Image>().color = kScrim;
    root.add<Button>();
    auto& p = root.add<NamePrompt>();
    auto& panel = k.panel(&root, "namePromptPanel", 0, 80, 600, 420, kSolidPanel);
    p.title = &k.label(&panel, "namePromptTitle", 0, 130, 560, 70, 38, kInk, true);
    p.title->get<Text>()->fit = true;
    auto& field = k.panel(&panel, "nameFieldBox", 0, 20, 500, 90, kFeltDark, 20);
    // Sixteen wide letters are wider than the box.
    p.field = &k.label(&field, "nameField", 0, 0, 480, 80, 40, kGoldFill, true);
    p.field->get<Text>()->fit = true;
    p.why = &k.label(&panel, "nameWhy", 0, -50, 560, 40, 26, kInk, false);
    p.why->get<Text>()->fit = true;
    p.why->setActive(false);
    NamePrompt* np = &p;
    p.okBut = &k.button(&panel, "nameOk", 0, -120, [np] { np->ok(); }, true, 300, 92);
    root.setActive(false);
    prompt = &p;
}

void HudBuilder::winnerScreen() {
    EndParts e = endScreen("winner");
    auto& w = e.screen->add<WinnerScreen>();
    k.icon(e.panel, "winnerCup", 0, 290, 130, picture("hud.winStar", [] { return art::star(100, 5, art::kGold); }));
    k.label(e.panel, "Winner", 0, 200, 560, 70, 46, kInk, true);
    k.label(e.panel, "ContinueFon", 3, -43, 460, 92, 36, kShadow, true);
    WinnerScreen* g = &w;
    w.backBut = &k.button(e.panel, "Continue", 0, -40, [g] { g->yesSaveRecord(); }, true);
    w.plusTextEffect = e.burst;
    // Between the Continue button and the not-rated warning: the popup (the
    // win bonus) reads there, clear of the star, the title and the score.
    h.winnerPopupSpot = &k.box(e.panel, "winnerPopupSpot", 0, -158, 470, 112);
    // With a world rating: under Continue, where the popup then leaves room.
    w.sendBut = &k.button(e.panel, "winnerSend", 0, -150, [g] { g->sendRecord(); });
    w.sendBut->get<Text>()->size = 34;
    w.popupSpot = h.winnerPopupSpot;
    wireEnd(w, e);
    h.winner = e.screen;
}

void HudBuilder::gameOverScreen() {
    EndParts e = endScreen("gameOverObj");
    auto& o = e.screen->add<GameOverScreen>();
    k.label(e.panel, "gameOverTitle", 0, 260, 560, 80, 52, kInk, true).get<Text>()->text = general(17);
    GameOverScreen* g = &o;
    k.label(e.panel, "Continue_Sfon", 3, -33, 460, 92, 34, kShadow, true);
    auto& send = k.button(e.panel, "Continue_S", 0, -30, [g] { g->sendRecord(); }, true);
    send.get<Text>()->size = 34;
    k.button(e.panel, "MainMenu_S", 0, -150, [g] { g->yesSaveRecord(); });
    o.backBut = &send;
    // Below the Main Menu button, above the panel's bottom edge.
    h.gameOverPopupSpot = &k.box(e.panel, "gameOverObjPopupSpot", 0, -303, 470, 112);
    wireEnd(o, e);
    h.gameOverObj = e.screen;
}

void HudBuilder::bannerWindow() {
    // --- banner window, on its own canvas above the loading overlay
    auto& bannerCanvas = scene.create("myAdvCanvas");
    bannerCanvas.add<Canvas>().sortOrder = kBannerOrder;
    auto& bannerPanel = k.box(&bannerCanvas, "myAdv", 0, 0, kFullW, kFullH);
    bannerPanel.add<Image>().color = kScrim;
    {
        auto& a = bannerPanel.add<BannerWindow>();
        BannerWindow* p = &a;
        auto& frame = k.panel(&bannerPanel, "advFrame", 0, 0, 640, 900);
        auto& b1 = k.box(&frame, "banner_1", 0, 40, BannerWindow::kPictureWidth, BannerWindow::kPictureHeight);
        b1.add<Image>().preserveAspect = true;
        b1.add<Button>().onClick = [p] { p->setBanner_1(); };
        auto& b2 =
            k.panel(&frame, "banner_2", 0, 40, BannerWindow::kPictureWidth, BannerWindow::kPictureHeight, kControl, 36);
        b2.add<Button>().onClick = [p] { p->showHousePicture(); };
        k.icon(&b2, "houseBall", 0, 130, 220,
               picture("hud.houseBall", [] { return art::ball(165, art::kBlackBallColor); }));
        k.label(&b2, "houseTitle", 0, -60, 520, 80, 56, kInk, true).get<Text>()->text = "Six Pockets";
        k.label(&b2, "houseLink", 0, -150, 520, 50, 28, kInk).get<Text>()->text = "velmora";
        auto& close = k.button(&frame, "closeBut", 0, -380, [p] { p->closeBanner(); }, true, 300, 80);
        k.label(&close, "Exit_S", 0, 0, 280, 70, 34, kInkDark, true);
        a.banner_1 = &b1;
        a.banner_2 = &b2;
        a.closeBut = &close;
    }
    bannerPanel.setActive(false);
    h.bannerWindow = &bannerPanel;
    h.bannerCanvas = &bannerCanvas;
}

void HudBuilder::videoOffer() {
    // --- video offer window: its own canvas, switched on by the controller
    auto& video = scene.create("videoCanvas");
    video.add<Canvas>() = {false, kVideoOrder};
    {
        auto& v = video.add<VideoOfferWindow>();
        VideoOfferWindow* p = &v;
        auto& back = k.box(&video, "videoScrim", 0, 0, kFullW, kFullH);
        back.add<Image>().color = kScrim;
        auto& w = k.panel(&video, "videoPanel", 0, 0, 620, 760);
        k.label(&w, "andGet", 0, 300, 560, 70, 44, kInk, true);
        v.tvSearch = &k.label(&w, "ContinueGame", 0, 200, 400, 50, 30, kInkDim);
        v.tvOn = &k.label(&w, "ContinueGameFon", 0, 200, 400, 50, 30, kGoldFill);
        v.tvOff = &k.icon(&w, "tvOff", 0, 200, 70, picture("hud.noVideo", [] { return art::cross(70, 0xAABEB0FF); }));
        v.tvSearch->setActive(false);
        v.tvOn->setActive(false);
        v.tvOff->setActive(false);
        v.butVideo = &k.panel(&w, "butVideo", 0, 70, 160, 160, kControl, 80);
        v.butVideo->add<Button>().onClick = [p] { p->ShowVideo(); };
        k.icon(v.butVideo, "videoIcon", 8, 0, 80, picture("hud.play", [] { return art::arrow(80, 80); }));
        v.refresh = &k.icon(&w, "refresh", 130, 70, 60, picture("hud.refresh", [] { return art::backArrow(60); }));
        v.refresh->setActive(false);
        k.button(&w, "Free", 0, -100, [p] { p->addBalls(); }, true);
        k.button(&w, "toClick", 0, -220, [p] { p->setExit(); });
        auto& busy = k.box(&video, "videoLoading", 0, -330, 300, 50);
        busy.add<Text>() = {"...", kInkDim, 30};
        busy.setActive(false);
        v.loading = &busy;
        v.myLogic = in.gameLogic;
    }
    h.videoCanvas = &video;
}

}  // namespace

TableHud buildTableHud(Scene& scene, const TableHudInputs& in) {
    HudBuilder b(scene, in);
    b.headUpBar();
    b.scoreDisplay();
    b.infoButtonAndMarker();
    b.levelInfoPanel();
    b.levelChart();
    b.loadingOverlay();
    b.messagePopup();
    b.pauseWindow();
    b.namePrompt();
    b.winnerScreen();
    b.gameOverScreen();
    b.bannerWindow();
    b.videoOffer();
    return b.h;
}

}  // namespace scenes
