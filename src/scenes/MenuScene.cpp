#include <algorithm>
#include <cmath>
#include <string>

#include "art/Pictures.h"
#include "audio/MusicPlayer.h"
#include "menu/DailyTable.h"
#include "menu/MenuZones.h"
#include "menu/FilesNotice.h"
#include "menu/HelpWindow.h"
#include "menu/MenuController.h"
#include "menu/MenuLabels.h"
#include "platform/View.h"
#include "menu/TopList.h"
#include "menu/TopListRow.h"
#include "menu/WorldTopList.h"
#include "game/WorldRating.h"
#include "game/WatchedGame.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "scenes/ArtPictures.h"
#include "scenes/ArtWarmup.h"
#include "scenes/Palette.h"
#include "scenes/Scenes.h"
#include "scenes/UiKit.h"
#include "table/screens/LevelChart.h"

namespace scenes {

using namespace platform;

namespace {


// kGap is the step from one button's centre to the next, not the free space: 116 less the height
// of 92 leaves 24 units between two buttons.
constexpr float kButtonW = 460, kButtonH = 92, kGap = 116;
constexpr float kPanelW = 640, kPanelH = 900, kPanelY = -40;
// Measured from the panel's centre, whose upper edge is at 450.
constexpr float kTitleY = 372;

// The menu's pictures, one function each: the menu's build asks for them
// by picture(), the start-up screen draws them beforehand (menuPictureMakers).
enum class Style { Plain, Main, Off };
Drawing panelDrawing() { return roundedDrawing("menu.panel", kPanelW, kPanelH, 48, kPanel); }
Drawing buttonDrawing(Style style, float w = kButtonW, float h = kButtonH) {
    Color fill = style == Style::Main ? kGoldFill : style == Style::Off ? kGrey : kControl;
    return roundedDrawing("menu.button." + std::to_string(static_cast<int>(style)) + "." +
                              std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)),
                          w, h, 28, fill);
}
Drawing toggleDrawing() { return roundedDrawing("menu.toggle", 120, 120, 36, kControl); }
Drawing ballDrawing() { return {"menu.ball", [] { return art::ball(112, art::kBlackBallColor); }}; }
// Deep gold: the cream label reads on it at 4.5:1 or more.
Drawing chosenDrawing() { return roundedDrawing("menu.dif.on", kButtonW, kButtonH, 28, kChosen); }
Drawing notChosenDrawing() { return roundedDrawing("menu.dif.off", kButtonW, kButtonH, 28, kControl); }
// The world top's tabs: the table on show in the chosen difficulty's gold.
constexpr float kTabW = 270, kTabH = 64;
Drawing tabDrawing(bool chosen) {
    return roundedDrawing(chosen ? "menu.tab.on" : "menu.tab.off", kTabW, kTabH, 24, chosen ? kChosen : kControl);
}
Drawing graphDrawing() { return {"menu.graph", [] { return art::arrow(40, 28, packed(kGoldFill)); }}; }
Drawing starDrawing() { return {"menu.star", [] { return art::star(135, 5, art::kGold); }}; }
Drawing arrowDrawing() { return {"menu.arrow", [] { return art::arrow(128, 128); }}; }
Drawing crossDrawing() { return {"menu.cross", [] { return art::cross(128); }}; }
Drawing gearDrawing() { return {"menu.gear", [] { return art::gear(128); }}; }
Drawing backDrawing() { return {"menu.back", [] { return art::backArrow(128); }}; }

// Adds the menu's own sizes and looks to UiKit, so a window method gives little more than names,
// places and actions.
struct Builder : UiKit {
    GameObject& title(GameObject* parent, const std::string& name) {
        return label(parent, name, 0, kTitleY, 600, 80, 48, kInk, true);
    }

    GameObject& panel(GameObject* parent, const std::string& name, float x) {
        auto& o = box(parent, name, x, kPanelY, kPanelW, kPanelH);
        o.add<Image>().picture = picture(panelDrawing());
        return o;
    }

    using Style = scenes::Style;
    // The caption stays empty here; only its size, weight and colour are set. An Off button is not
    // interactable, so callers may pass it an empty click. A Plain button may start with an empty
    // one too, as Help does until helpWindow fills it in.
    GameObject& button(GameObject* parent, const std::string& name, float x, float y, std::function<void()> click,
                       Style style = Style::Plain, float w = kButtonW, float h = kButtonH) {
        auto& o = box(parent, name, x, y, w, h);
        o.add<Image>().picture = picture(buttonDrawing(style, w, h));
        auto& b = o.add<Button>();
        b.onClick = std::move(click);
        b.interactable = style != Style::Off;
        auto& t = o.add<Text>();
        t.size = 38;
        t.bold = true;
        // Dark ink goes on the gold of the main action, dim ink on grey, and the usual cream on
        // the green control colour.
        t.color = style == Style::Main ? kInkDark : style == Style::Off ? kInkDim : kInk;
        return o;
    }
};

// The switch buttons: one look for on, one for off, as children.
GameObject& soundToggle(Builder& k, GameObject* parent, const std::string& name, const std::string& nameBut,
                        float x, float y, bool music) {
    auto& o = k.box(parent, name, x, y, 120, 120);
    o.add<Image>().picture = picture(toggleDrawing());
    // The "menu." prefix must stay the one menuPictureMakers passes to soundSwitchPicture, or the
    // pictures drawn beforehand are not the ones asked for here.
    k.soundSwitch(o, nameBut, music, "menu.");
    return o;
}

}  // namespace

namespace {
struct HelpPicture {
    std::string name;
    int width = 0, height = 0;
    std::function<art::Image()> draw;
};
// Gathers a help picture's name, pixel size and drawing function without drawing it, so
// helpPicture can put the work off while menuPictureMakers does it in steps.
HelpPicture helpPictureOf(int page) {
    static const art::HelpGesture gestures[kHelpPictures] = {art::HelpGesture::SmallTurn, art::HelpGesture::NormalTurn,
                                                             art::HelpGesture::BigTurn, art::HelpGesture::Shot};
    // Pages count from 1 and the array from 0. The clamp keeps the index inside the array: page 0
    // would take the first gesture and page 6 the last.
    const art::HelpGesture g = gestures[std::clamp(page, 1, kHelpPictures) - 1];
    // Drawn at the pixels the window shows them at (in half steps), so they
    // stay sharp on a large phone; the name keeps each size apart.
    const float scale = std::max(1.0f, std::ceil(platform::view::canvasScale() * 2) / 2);
    HelpPicture p;
    // The scale moves in half steps, so twice the scale is a whole number and the cast loses
    // nothing. A canvas scale of 1.3 is doubled to 2.6, rounded up to 3 and halved to 1.5, which
    // names page 1 "menu.help.1.x3". A canvas scale of 0.4 gives 0.5, which is raised to 1 and
    // ends in ".x2".
    p.name = "menu.help." + std::to_string(page) + ".x" + std::to_string(static_cast<int>(scale * 2));
    art::helpPictureSize(scale, p.width, p.height);
    // Captured by value, because the function runs after this one has returned.
    p.draw = [g, scale] { return art::helpPicture(g, scale); };
    return p;
}
// Drawn when the renderer first needs it: the menu's own build never waits for them.
platform::PictureRef helpPicture(int page) {
    // The width and height go along separately, since no pixels exist yet to take them from.
    auto p = helpPictureOf(page);
    return pictureWhenShown(p.name, p.width, p.height, p.draw);
}
}  // namespace

namespace {

// Builds the menu one part of the screen at a time, in the order its objects
// have always been made: the canvas draws its children in that order.
struct MenuBuilder {
    Scene& scene;
    // The inner braces fill the UiKit base. The scene member must stay declared above this one,
    // because members are initialised in the order of their declaration.
    Builder k{{scene}};
    // These three are null until backdrop sets them.
    GameObject* canvas = nullptr;
    GameObject* menuObj = nullptr;
    MenuController* m = nullptr;
    // Set by mainWindow and given its action by helpWindow, which must therefore run later.
    GameObject* helpButton = nullptr;
    // The top list's parts, handed to its keeper at the end.
    GameObject* chart = nullptr;
    // Set by chartWindow, together with the chart.
    GameObject* dateText = nullptr;
    // This and the next two are set by localTopListWindow.
    GameObject* scroll = nullptr;
    GameObject* row = nullptr;
    GameObject* emptyText = nullptr;

    // Has to run first: the windows are made as children of this canvas and store their pointers
    // through m. As the background and the band are its first children, they are drawn behind what
    // follows.
    void backdrop() {
        auto& c = scene.create("menuCanvas");
        c.add<Canvas>();
        canvas = &c;
        auto& back = k.box(canvas, "background", 0, 0, kFullW, kFullH);
        back.add<Image>().color = kFelt;
        // Centred at 1240 and 1520 high, the band runs from 480 to 2000, which is also the upper
        // edge of the 4000 high background.
        auto& band = k.box(canvas, "topBand", 0, 1240, kFullW, 1520);  // up to the top of the tallest phone
        band.add<Image>().color = kFeltDark;
        auto& name = k.label(canvas, "gameTitle", 0, 560, 420, 90, 54, kInk, true);
        name.get<Text>()->text = "Six Pockets";

        // Made without a parent, so the controller does not sit under the canvas whose windows it
        // switches.
        menuObj = &scene.create("mainMenu");
        m = &menuObj->add<MenuController>();
    }

    // The windows, in the order of their menu zones (menuZone::kLoading to kSelectGame).
    void loadingWindow() {
        // The one window built at the centre. The others start at x 1000, where a panel 640 wide
        // has its left edge at 680, clear of this one's right edge at 320.
        auto& loadingW = k.panel(canvas, "loading", 0);
        k.label(&loadingW, "loadingText", 0, 40, 500, 80, 44, kInk, true).get<Text>()->text = "Loading...";
        m->verLoad = &k.label(&loadingW, "verLoad", 0, -60, 400, 60, 30, kInkDim);
        m->loading = &loadingW;
    }

    void mainWindow() {
        auto& general = k.panel(canvas, "generalMenu", 1000);
        k.icon(&general, "menuBall", 0, 250, 150, picture(ballDrawing()));
        // The callbacks outlive this builder, which is a local of buildMenuScene. They capture a
        // copy of the controller's pointer, because capturing this to reach m would leave them
        // with a dangling builder. The other window methods do the same.
        MenuController* menu = m;
        // The rows below step down by kGap from 80: -36, -152 and -268.
        k.button(&general, "NewGame", 0, 80, [menu] { menu->selectZone(menuZone::kSelectGame); }, Builder::Style::Main);
        m->contgame = &k.button(&general, "Continue", 0, 80 - kGap, [menu] { menu->startContGame(); });
        // The grey twin lies exactly over Continue and is made after it, so it covers the live
        // button when both are active. The controller gets both pointers.
        m->continueGameShadow = &k.button(&general, "Continuefon", 0, 80 - kGap, {}, Builder::Style::Off);
        k.button(&general, "TOPRating", 0, 80 - 2 * kGap, [menu] { menu->selectZone(menuZone::kRatingMenu); });
        // What it does is set with the help window.
        helpButton = &k.button(&general, "Help", 0, 80 - 3 * kGap, {});
        m->ver = &k.label(&general, "ver", 0, -410, 300, 50, 26, kInkDim);
        // This line takes -315 to -385 and the version under it -385 to -435, so the two just meet
        // without overlapping, and both stay above the panel's lower edge at -450.
        auto& notice = k.label(&general, "filesNotice", 0, -350, 640, 70, 26, kInk);
        notice.get<Text>()->wrap = true;
        notice.add<FilesNotice>();
        m->generalMenu = &general;
    }

    void exitWindow() {
        auto& exitW = k.panel(canvas, "exitMenu", 1000);
        MenuController* menu = m;
        k.label(&exitW, "Line_DoYouWant", 0, 140, 560, 100, 44, kInk, true);
        k.button(&exitW, "Yes", 0, -20, [menu] { menu->quitApp(); }, Builder::Style::Main);
        // Leaves by choosing the main zone, just as the cross does from any window but the main
        // one.
        k.button(&exitW, "No", 0, -20 - kGap, [menu] { menu->selectZone(menuZone::kMain); });
        m->exitMenu = &exitW;
    }

    void settingsWindow() {
        auto& settingsW = k.panel(canvas, "settings", 1000);
        MenuController* menu = m;
        k.title(&settingsW, "Line_Setting");
        // The three rows stand at 220, 104 and -12. The last ends at -58, and the toggles, 120
        // high around -140, begin at -80.
        k.button(&settingsW, "Language", 0, 220, [menu] { menu->selectZone(menuZone::kLanguage); });
        k.button(&settingsW, "Difficulty", 0, 220 - kGap, [menu] { menu->selectZone(menuZone::kDifficulty); });
        k.button(&settingsW, "ResetRating", 0, 220 - 2 * kGap, [menu] { menu->selectZone(menuZone::kResetRating); });
        // The last argument tells the two switches apart: true for music, false for sound.
        m->musicButton = &soundToggle(k, &settingsW, "musicButton", "Music", -90, -140, true);
        m->soundButton = &soundToggle(k, &settingsW, "soundButton", "Sound", 90, -140, false);
        // A button with a text but no Image, so it reads as a plain line. The Rect that box gives
        // it is 520 by 60, larger than the small print in it.
        auto& pp = k.box(&settingsW, "privacyPolicy", 0, -380, 520, 60);
        pp.add<Button>().onClick = [menu] { menu->openPrivacyPolicy(); };
        auto& ppText = pp.add<Text>();
        ppText.text = "Privacy Policy";
        ppText.size = 28;
        ppText.color = kInkDim;
        m->settings = &settingsW;
    }

    void languageWindow() {
        auto& languageW = k.panel(canvas, "language", 1000);
        MenuController* menu = m;
        k.title(&languageW, "Line_Language");
        // The numbers are what setLanguage receives: 0 for English, 1 for Russian. They must stay
        // in step with the button names.
        k.button(&languageW, "English", 0, 120, [menu] { menu->setLanguage(0); });
        k.button(&languageW, "Russian", 0, 120 - kGap, [menu] { menu->setLanguage(1); });
        m->language = &languageW;
    }

    void ratingResetWindow() {
        auto& resetW = k.panel(canvas, "resetmenu", 1000);
        MenuController* menu = m;
        k.title(&resetW, "Line_ResetLocalRating");
        k.button(&resetW, "ResetALL", 0, 120, [menu] { menu->setResetAll(); });
        k.button(&resetW, "Wo3", 0, 120 - kGap, [menu] { menu->setResetW3(); });
        m->resetmenu = &resetW;
    }

    // The chosen button shows the gold picture.
    void difficultyWindow() {
        auto& diffW = k.panel(canvas, "difficulty", 1000);
        MenuController* menu = m;
        k.title(&diffW, "Line_Difficulty");
        // The controller holds both looks. The three buttons themselves start with the ordinary
        // Plain picture, so none of them looks chosen straight after the build.
        m->onActive = picture(chosenDrawing());
        m->offActive = picture(notChosenDrawing());
        // The argument matches the number in the field's name: dif0 passes 0, dif1 passes 1 and
        // dif2 passes 2.
        m->dif0 = &k.button(&diffW, "Easy", 0, 200, [menu] { menu->setDiff(0); });
        m->dif1 = &k.button(&diffW, "Normal", 0, 200 - kGap, [menu] { menu->setDiff(1); });
        m->dif2 = &k.button(&diffW, "Hard", 0, 200 - 2 * kGap, [menu] { menu->setDiff(2); });
        m->difficulty = &diffW;
    }

    // One game's chart (kLineChart).
    void chartWindow() {
        auto& statW = k.panel(canvas, "statistic", 1000);
        k.title(&statW, "line_Statistic");
        k.label(&statW, "LevelStatistic", 0, 290, 560, 60, 32, kInkDim);
        // This label and the chart are also kept in the builder, because otherComponents hands
        // them to the TopList.
        dateText = &k.label(&statW, "myDataText", 0, 230, 560, 50, 30, kInk);
        chart = &k.box(&statW, "myStatistic", 0, -40, 600, 460);
        chart->add<Image>().color = {0, 0, 0, 60};
        levelBars(*chart);
        // Sharing a chart is an online feature this game does not have: labels only.
        auto& statOnline = scene.create("statisticOnline", &statW);
        // Switching off the parent hides its labels together; they share one place and would lie
        // on top of each other if shown.
        statOnline.setActive(false);
        for (const char* n : {"ShareStatisticFon", "ShareStatistic", "SendShareStatistic"})
            k.label(&statOnline, n, 0, -360, 500, 60, 28, kInkDim);
        m->statistic = &statW;
    }

    // The chart's bars, one pair a level, its totals and the chart component.
    void levelBars(GameObject& chart) {
        // Level i has its centre at -268 + (i - 1) * 76, so level 1 is at -268 and level 7 at 188.
        // The two bars of a pair sit 15 to either side; being 26 wide, they leave 4 units between
        // them. Level 9 would be at 340, outside the box, whose right edge is at 300.
        constexpr float kBarW = 26, kPitch = 76, kBase = -150;
        for (int i = 1; i <= 9; ++i) {
            float x = -268 + (i - 1) * kPitch;
            bool played = i <= 7;  // bars 8 and 9 exist but are never drawn
            // Starts with no height, so a chart that has not been filled shows no bars.
            auto& l = k.box(&chart, "l" + std::to_string(i), x - 15, kBase, kBarW, 0);
            l.add<Image>().color = kPlayerBar;
            l.get<Rect>()->pivotY = 0;  // bars grow upwards from the base line
            auto& lt = k.box(&chart, "l" + std::to_string(i) + "t", x + 15, kBase, kBarW, 0);
            lt.add<Image>().color = kTopBar;
            lt.get<Rect>()->pivotY = 0;
            // The pairs for levels 8 and 9 are made but switched off, so the lookups of l8, l9,
            // l8t and l9t below still have objects to find.
            l.setActive(played);
            lt.setActive(played);
            if (played) k.label(&chart, "levelNo" + std::to_string(i), x, kBase - 30, 60, 40, 26, kInkDim)
                            .get<Text>()->text = std::to_string(i);
        }
        k.label(&chart, "totalScore", -145, 200, 290, 50, 26, kInk, true);
        k.label(&chart, "bestResult", 145, 200, 290, 50, 26, kGoldFill, true);
        auto& plus = k.label(&chart, "plusText", 0, 0, 140, 40, 28, kGoldFill, true);
        plus.setActive(false);
        k.box(&chart, "plusTextEffect", 0, 0, 10, 10).add<Animator>();
        auto& ls = chart.add<LevelChart>();
        // The children are found by name, so these strings must match the names put together in
        // the loop, and the lookups must come after it.
        ls.l1 = chart.findChild("l1"); ls.l2 = chart.findChild("l2"); ls.l3 = chart.findChild("l3");
        ls.l4 = chart.findChild("l4"); ls.l5 = chart.findChild("l5"); ls.l6 = chart.findChild("l6");
        ls.l7 = chart.findChild("l7"); ls.l8 = chart.findChild("l8"); ls.l9 = chart.findChild("l9");
        ls.l1t = chart.findChild("l1t"); ls.l2t = chart.findChild("l2t"); ls.l3t = chart.findChild("l3t");
        ls.l4t = chart.findChild("l4t"); ls.l5t = chart.findChild("l5t"); ls.l6t = chart.findChild("l6t");
        ls.l7t = chart.findChild("l7t"); ls.l8t = chart.findChild("l8t"); ls.l9t = chart.findChild("l9t");
        ls.totalScore = chart.findChild("totalScore");
        ls.bestResult = chart.findChild("bestResult");
        ls.plusText = chart.findChild("plusText");
        ls.plusTextEffect = chart.findChild("plusTextEffect");
        // Counted from the base line at -150, 340 units end at 190, inside the box's upper edge at
        // 230.
        ls.maxHeight = 340;
    }

    // The local top list, its row template and the empty-list line.
    void localTopListWindow() {
        auto& localW = k.panel(canvas, "localrating", 1000);
        k.title(&localW, "Line_LocalTopRating");
        scroll = &scene.create("scoreScrollList", &localW);
        // A template, kept inactive so that it does not show as an entry itself. It gets its
        // TopListRow only in otherComponents, once the object that component points to exists.
        row = &k.box(&localW, "scoreEntryPanel", 0, 290, 580, 58);
        row->setActive(false);
        row->add<Image>().color = TopListRow::kBlack;
        row->add<Button>();
        k.label(row, "ListNumber", -240, 0, 80, 50, 30, kInkDim, true);
        auto& pname = k.label(row, "playerName", -60, 0, 260, 50, 30, kInk);
        pname.get<Text>()->align = Align::Left;
        pname.get<Text>()->fit = true;
        k.label(row, "playerScore", 150, 0, 140, 50, 32, kGoldFill, true);
        auto& graph = k.icon(row, "myGraph", 250, 0, 40, picture(graphDrawing()));
        auto& anim = graph.add<Animator>();
        // Swings the arrow 8 units to either side, between 242 and 258. The sine makes one full
        // turn from t = 0 to t = 1 and ends where it began, so the repeat shows no jump. It sets
        // an absolute position, so the 250 and the 0 must stay the icon's own place above.
        anim.states.push_back({"StrelkaGraph", 1.0f, true, [](GameObject& g, float t) {
                                   g.setLocalPosition(Vec2{250 + 8 * std::sin(t * 6.2831853f), 0});
                               }});
        emptyText = &k.label(&localW, "Ratingempty", 0, 60, 560, 80, 40, kInkDim);
        emptyText->setActive(false);
        m->localrating = &localW;
    }

    void ratingWindow() {
        auto& ratingW = k.panel(canvas, "ratingmenu", 1000);
        MenuController* menu = m;
        k.title(&ratingW, "Line_RaitingMenu");
        k.button(&ratingW, "LocalRating", 0, 120, [menu] { menu->showLocalRating(); });
        // The online rating: the world top with a rating host, greyed without one.
        const bool world = worldRating::enabled();
        // Without a host the button gets both an empty action and the Off style. The two choices
        // hang on the same flag, so a button that looks live has something to call.
        m->leaderBoardButton = &k.button(&ratingW, "FBrating", 0, 120 - kGap,
                                         world ? std::function<void()>([menu] { menu->showWorldRating(); })
                                               : std::function<void()>(),
                                         world ? Builder::Style::Plain : Builder::Style::Off);
        // Labels of the online rating service, which this game does not reach.
        auto& online = scene.create("ratingOnline", &ratingW);
        // As on the chart window, the labels share one place and are hidden through their parent.
        online.setActive(false);
        for (const char* n : {"FBOptions", "Line_FBRating", "SendRating", "Line_FBOptions", "FBShare", "FBInvite",
                              "Line_FBSend", "Saveresult", "ResetFB"})
            k.label(&online, n, 0, -200, 500, 60, 28, kInkDim);
        // A grey button with no action. Its caption is a label of its own, made as its child, so
        // it moves and hides with the button.
        m->logoutShadow = &k.button(&ratingW, "LogoutButtonfon", 0, -300, {}, Builder::Style::Off);
        k.label(m->logoutShadow, "Logout", 0, 0, 400, 60, 34, kInkDim);
        m->ratingmenu = &ratingW;
    }

    // The world top (zone 12), only with a rating host: drawn as the local list.
    void worldTopWindow() {
        if (!worldRating::enabled()) return;
        auto& w = k.panel(canvas, "worldrating", 1000);
        auto& list = w.add<WorldTopList>();
        list.title = &k.title(&w, "worldTitle");
        list.difficultyText = &k.label(&w, "worldDifficulty", 0, 234, 560, 44, 30, kInkDim);
        list.rowList = &scene.create("worldScrollList", &w);
        auto& row = k.box(&w, "worldEntryPanel", 0, 180, 580, 52);
        row.setActive(false);
        row.add<Image>().color = TopListRow::kBlack;
        k.label(&row, "worldRank", -240, 0, 80, 46, 30, kInkDim, true);
        auto& name = k.label(&row, "worldName", -60, 0, 260, 46, 30, kInk);
        name.get<Text>()->align = Align::Left;
        name.get<Text>()->fit = true;  // a long name stops short of the score
        k.label(&row, "worldScore", 180, 0, 160, 46, 32, kGoldFill, true);
        row.add<TopListRow>().localrating = &w;
        list.rowTemplate = &row;
        watchableRows(w, row, list);
        auto& status = k.label(&w, "worldStatus", 0, 60, 560, 200, 36, kInkDim);
        status.get<Text>()->wrap = true;
        list.statusText = &status;
        list.ownPlace = &k.label(&w, "worldOwnPlace", 0, -365, 580, 56, 32, kGoldFill, true);
        list.ownPlace->get<Text>()->fit = true;  // the Russian "no result" line is wider than the panel's inside
        m->worldrating = &w;
        dailyTableParts(w);
    }

    // The world top's tabs (all time, today) and today's rule and button.
    void dailyTableParts(GameObject& w) {
        auto& daily = w.add<DailyTable>();
        daily.menu = m;
        daily.chosenTab = picture(tabDrawing(true));
        daily.otherTab = picture(tabDrawing(false));
        auto tab = [&](const char* name, float x, std::function<void()> click) -> GameObject& {
            auto& o = k.button(&w, name, x, 292, std::move(click), Builder::Style::Plain, kTabW, kTabH);
            o.get<Image>()->picture = daily.otherTab;
            o.get<Text>()->size = 30;
            o.get<Text>()->fit = true;
            return o;
        };
        DailyTable* d = &daily;
        daily.allTimeTab = &tab("worldAllTime", -kTabW / 2 - 8, [d] { d->showAllTime(); });
        daily.todayTab = &tab("worldToday", kTabW / 2 + 8, [d] { d->showToday(); });
        auto& rule = k.label(&w, "worldTodayRule", 0, -170, 580, 50, 28, kInkDim);
        rule.get<Text>()->fit = true;
        daily.ruleText = &rule;
        auto& play = k.button(&w, "worldPlayToday", 0, -255, [d] { d->playToday(); });
        play.get<Text>()->fit = true;
        daily.playButton = &play;
    }

    // A tap on a world top row watches that game; the line under the rows
    // says while it comes or why it did not, where the own place stands.
    void watchableRows(GameObject& w, GameObject& row, WorldTopList& list) {
        row.add<Button>();
        row.get<TopListRow>()->watchesGame = true;
        auto& status = k.label(&w, "worldWatchStatus", 0, -365, 580, 56, 32, kInk, true);
        status.get<Text>()->fit = true;
        status.setActive(false);
        list.watchStatus = &status;
    }

    // "Rate our App".
    void rateWindow() {
        auto& rateW = k.panel(canvas, "rateSend", 1000);
        MenuController* menu = m;
        k.title(&rateW, "Line_rate");
        k.icon(&rateW, "rateStar", 0, 170, 180, picture(starDrawing()));
        k.button(&rateW, "Rate", 0, -40, [menu] { menu->setRate(); }, Builder::Style::Main);
        k.button(&rateW, "Norate", 0, -40 - kGap, [menu] { menu->noRate(); });
        m->rateSend = &rateW;
    }

    // Four gesture pages and two rule pages.
    void helpWindow() {
        auto& helpW = k.panel(canvas, "helpObj", 1000);
        auto& help = helpW.add<HelpWindow>();
        help.mainMenu = menuObj;
        // Opening the help window always starts on its first page.
        MenuController* menu = m;
        // Replaces the empty action from mainWindow. The reference to help leads to the component
        // itself and not to a local of this method, so it stays good for as long as that component
        // lives.
        helpButton->get<Button>()->onClick = [menu, &help] {
            menu->selectZone(menuZone::kHelp);
            help.showHelp();
        };
        GameObject* pages[6];
        // Pages count from 1 and the array from 0, hence p - 1.
        for (int p = 1; p <= 6; ++p) pages[p - 1] = &helpPage(helpW, p);
        help.page_01 = pages[0];
        help.page_02 = pages[1];
        help.page_03 = pages[2];
        help.page_04 = pages[3];
        help.page_05 = pages[4];
        help.page_06 = pages[5];
        auto arrowPic = picture(arrowDrawing());
        auto& left = k.icon(&helpW, "helpLeft", -250, -400, 80, arrowPic);
        // The arrow picture points right; a scale of -1 across mirrors it, so one picture serves
        // both buttons.
        left.setLocalScale(Vec3{-1, 1, 1});
        left.add<Button>().onClick = [&help] { help.pageLeft(); };
        k.icon(&helpW, "helpRight", 250, -400, 80, arrowPic).add<Button>().onClick = [&help] { help.pageRight(); };
        m->helpObj = &helpW;
    }

    // Pages 1 to 4 get a picture with a caption, pages 5 and 6 a tall block of wrapped text. Both
    // kinds name their texts "Page0", the number and a "_t" ending, as in "Page03_t2".
    GameObject& helpPage(GameObject& helpW, int p) {
        std::string id = "Page0" + std::to_string(p);
        auto& page = scene.create("page_0" + std::to_string(p), &helpW);
        k.label(&page, id + "_t1", 0, kTitleY, 600, 80, 46, kInk, true);
        if (p <= 4) {
            // icon takes a single size, so the picture starts as a square of 512. Setting the
            // height to 384 makes it 4 to 3.
            k.icon(&page, "helpPicture0" + std::to_string(p), 0, 80, 512,
                   helpPicture(p))
                .get<Rect>()->height = 384;
            k.label(&page, id + "_t2", 0, -180, 560, 70, 36, kGoldFill, true);
            if (p == 1) k.label(&page, id + "_t3", 0, -250, 560, 70, 36, kGoldFill, true);
        } else {
            auto& body = k.label(&page, id + "_t2", 0, 20, 560, 620, 32, kInk);
            body.get<Text>()->wrap = true;
            body.get<Text>()->align = Align::Left;
        }
        // Stands at the height of the two arrows, between their places at -250 and 250.
        auto& pageNo = k.label(&page, "pageNumber0" + std::to_string(p), 0, -400, 200, 50, 28, kInkDim);
        pageNo.get<Text>()->text = std::to_string(p) + " / 6";
        return page;
    }

    // The bonus type before a new game.
    void bonusTypeWindow() {
        auto& selectW = k.panel(canvas, "selectGame", 1000);
        MenuController* menu = m;
        k.title(&selectW, "Line_Facebook");
        // The two choices differ only in the number passed to setGameType, 3 or 0.
        k.button(&selectW, "Login", 0, 120, [menu] { menu->setGameType(3); }, Builder::Style::Main);
        k.button(&selectW, "FBRating", 0, 120 - kGap, [menu] { menu->setGameType(0); });
        m->selectGame = &selectW;
    }

    // The close, settings and back buttons, above every window.
    void frameButtons() {
        MenuController* menu = m;
        auto& closeCross = k.icon(canvas, "krestik", 300, 560, 84, picture(crossDrawing()));
        // One cross with two meanings: on the main window it leads to the exit question, anywhere
        // else back to the main window. The zone is read at the moment of the click, not when the
        // button is made.
        closeCross.add<Button>().onClick = [menu] { menu->numZone == menuZone::kMain ? menu->selectZone(menuZone::kExit) : menu->selectZone(menuZone::kMain); };
        auto& setting = k.icon(canvas, "setting", -300, 560, 84, picture(gearDrawing()));
        setting.add<Button>().onClick = [menu] { menu->selectZone(menuZone::kSettings); };
        // Takes the same place as the settings button at -300, 560, and is drawn over it when both
        // are active. The controller gets both pointers.
        auto& backBut = k.icon(canvas, "backBut", -300, 560, 84, picture(backDrawing()));
        backBut.add<Button>().onClick = [menu] { menu->setBack(); };
        m->closeCross = &closeCross;
        m->setting = &setting;
        m->backBut = &backBut;
    }

    // The music, the labels and the top list's keeper, as objects of their own.
    void otherComponents() {
        auto& music = scene.create("musicManadger");
        music.add<AudioSource>();
        music.add<MusicPlayer>();
        // The art the start-up screen had no time for (the music first).
        music.add<ArtWarmup>();

        auto& textObj = scene.create("textObject");
        textObj.add<MenuLabels>();

        auto& keeper = scene.create("myRecord");
        // Collects the pointers that chartWindow and localTopListWindow left in the builder; had
        // those not run before, null would be stored here.
        auto& rec = keeper.add<TopList>();
        rec.mainMenu = menuObj;
        rec.scoreEntryPanel = row;
        rec.scoreScrollList = scroll;
        rec.myStatistic = chart;
        rec.myDataText = dateText;
        rec.emptyText = emptyText;
        // The rows are 58 high, so a step of 64 leaves 6 units between them.
        rec.rowSpacing = 64;
        row->add<TopListRow>().localrating = &keeper;

        m->musicPlayer = &music;
        m->topList = &keeper;
        m->textObject = &textObj;
    }
};

}  // namespace

std::vector<std::function<bool()>> menuPictureMakers() {
    // The large ones a band of rows a step (a few ms each on a phone).
    auto inBands = [](Drawing d, int rows) { return pictureInSteps(d, rows); };
    auto whole = [](Drawing d) -> std::function<bool()> { return [d] { return picture(d), true; }; };
    auto help = helpPictureOf(1);  // the help window's first page stands ready (off screen) from the first frame
    return {
        inBands(panelDrawing(), 64), whole(buttonDrawing(Style::Plain)), whole(buttonDrawing(Style::Main)),
        whole(buttonDrawing(Style::Off)), whole(toggleDrawing()), inBands(ballDrawing(), 64),
        whole(chosenDrawing()), whole(notChosenDrawing()), whole(tabDrawing(true)), whole(tabDrawing(false)), whole(graphDrawing()), inBands(starDrawing(), 64),
        whole(arrowDrawing()), whole(crossDrawing()), inBands(gearDrawing(), 32), whole(backDrawing()),
        [] { return soundSwitchPicture("menu.", true, true), true; },
        [] { return soundSwitchPicture("menu.", true, false), true; },
        [] { return soundSwitchPicture("menu.", false, true), true; },
        [] { return soundSwitchPicture("menu.", false, false), true; },
        inBands({help.name, help.draw}, 48),
    };
}

// The menu scene: fourteen windows on one canvas, one on screen at a time,
// the frame buttons above them, and the controller, the record keeper, the
// label setter and the music player as objects of their own.
void buildMenuScene(Scene& scene) {
    // First: a watched game gives the player's record and files back before anything reads them.
    const bool backFromWatching = watchedGame::finishLeaving();
    MenuBuilder b{scene};
    b.backdrop();
    b.loadingWindow();
    b.mainWindow();
    b.exitWindow();
    b.settingsWindow();
    b.languageWindow();
    b.ratingResetWindow();
    b.difficultyWindow();
    b.chartWindow();
    b.localTopListWindow();
    b.ratingWindow();
    b.rateWindow();
    b.helpWindow();
    b.worldTopWindow();
    b.bonusTypeWindow();
    b.frameButtons();
    b.otherComponents();
    b.m->backFromWatching = backFromWatching;
}

}  // namespace scenes
