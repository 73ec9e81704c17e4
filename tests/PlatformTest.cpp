// The platform's own semantics: messages, delayed calls, sequences, tweens,
// deferred destruction, files and number text.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "support/Harness.h"

using namespace platform;

namespace {

// Component that records the messages sent to it. A name reaches a method through the operations
// table, so a method missing from that table can't be called by send or invoke.
struct Counter {
    GameObject* gameObject = nullptr;
    int hits = 0;
    int lastArg = 0;
    std::string text;
    std::vector<double> calledAt;
    void hit() { ++hits; calledAt.push_back(Engine::get().time()); }
    // Adds its argument to hits, so hits is a running total and not a count of calls. Tests that
    // mix hit and add have to sum both.
    void add(int v) { lastArg = v; hits += v; }
    void say(std::string s) { text = s; }
    static constexpr auto operations = platform::ops(
        "hit", &Counter::hit,
        "add", &Counter::add,
        "say", &Counter::say);
};

// Has no operations table, unlike Counter, so it also stands for a component that messages pass
// over.
struct Ticker {
    GameObject* gameObject = nullptr;
    int updates = 0;
    int started = 0;
    void start() { ++started; }
    void update() { ++updates; }
};

struct StepCounter {
    GameObject* gameObject = nullptr;
    int steps = 0;
    void fixedUpdate() { ++steps; }
};

TEST(PhysicsSteps, LiveJitterAroundAStepRunsOneStepAFrame) {
    struct Case {
        const char* what;
        double tolerance;
        std::vector<float> frames;  // real seconds
        std::vector<int> steps;     // physics steps each frame runs
    };
    const float step = 1.0f / 60.0f;
    // Worked through with a step of about 0.01667 s: without slack, 0.0157 is too short and runs
    // nothing, then 0.0157 + 0.0177 = 0.0334 covers two steps. With 0.0015 of slack, 0.0157 counts
    // as 0.0172 and runs one step, and the small debt is paid by the longer frame after it. For
    // the missed refresh, 0.0330 + 0.0015 = 0.0345 reaches two steps (0.0333).
    const std::vector<Case> cases = {
        // Exact frames (--fast, the harness): one step each, slack or not.
        {"exact frames", 0, {step, step, step, step}, {1, 1, 1, 1}},
        {"exact frames with slack", 0.0015, {step, step, step, step}, {1, 1, 1, 1}},
        // A pacer a millisecond early, then late: without slack the early
        // frame shows the last picture again and the next jumps two steps.
        {"jitter without slack", 0, {0.0157f, 0.0177f, 0.0157f, 0.0177f}, {0, 2, 0, 2}},
        {"jitter with slack", 0.0015, {0.0157f, 0.0177f, 0.0157f, 0.0177f}, {1, 1, 1, 1}},
        // Slack is no licence: a frame far too early runs nothing, and the
        // time is kept for the next.
        {"half a frame", 0.0015, {0.0083f, 0.0083f, step}, {0, 1, 1}},
        // A frame twice as long (a missed refresh) runs two steps.
        {"a missed refresh", 0.0015, {step, 0.0330f, step}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case, so that time left over from one row can't add a step to the
        // next.
        support::Harness h;
        auto& o = h.scene().create("ball");
        auto& counter = o.add<StepCounter>();
        Engine::get().stepTolerance = c.tolerance;
        Engine::get().frame(0);  // runs the start hooks
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // The counter runs on through the case, so the steps of one frame are the difference
            // before and after it.
            int before = counter.steps;
            Engine::get().frame(c.frames[i]);
            EXPECT_EQ(counter.steps - before, c.steps[i]) << "frame " << i;
        }
    }
    // The last case left 0.0015 on the shared engine, so a reset that kept the tolerance would
    // show here.
    Engine::get().reset();
    EXPECT_EQ(Engine::get().stepTolerance, 0) << "a reset brings back exact steps";
}

TEST(Messages, RunEveryComponentThatHasTheOperationAndIgnoreUnknownNames) {
    support::Harness h;
    auto& o = h.scene().create("obj");
    auto& a = o.add<Counter>();
    o.add<Ticker>();
    EXPECT_TRUE(o.send("hit"));
    EXPECT_TRUE(o.send("add", 4));
    EXPECT_TRUE(o.send("add", 2.9f));  // a real converts to the whole number
    EXPECT_TRUE(o.send("say", std::string("hello")));
    EXPECT_FALSE(o.send("noSuchOperation"));
    // Its return value is left unchecked on purpose of this test's scope: what matters is that
    // text still reads "hello" below.
    o.send("say", 3);  // a number does not become a string: the call is skipped
    // One from hit, 4 from the first add, and 2 from 2.9 cut down to a whole number, 7 in all.
    // Rounding would give 8.
    EXPECT_EQ(a.hits, 1 + 4 + 2);
    EXPECT_EQ(a.text, "hello");
}

TEST(DelayedCalls, RunOnGameTimeStandStillWhilePausedAndDieWithTheirObject) {
    support::Harness h;
    auto& o = h.scene().create("obj");
    auto& c = o.add<Counter>();
    invoke(c, "hit", 0.5f);
    h.run(0.4f);
    EXPECT_EQ(c.hits, 0);
    // At this point 0.4 s of the 0.5 s delay is used up. The five seconds that follow have a time
    // scale of zero and must not use up the remaining 0.1 s.
    h.engine().timeScale = 0;
    h.run(5.0f);
    EXPECT_EQ(c.hits, 0) << "paused game time holds delayed calls";
    h.engine().timeScale = 1;
    // 0.4 + 0.2 = 0.6 s of game time, past the 0.5 s delay.
    h.run(0.2f);
    EXPECT_EQ(c.hits, 1);

    auto& gone = h.scene().create("gone");
    auto& g = gone.add<Counter>();
    invoke(g, "hit", 0.1f);
    // Destroyed before the 0.1 s are over. The call must leave the pending list with its object,
    // otherwise it would run on a component that no longer exists.
    h.scene().destroy(&gone);
    h.run(0.5f);
    EXPECT_EQ(h.engine().pendingInvokes(), 0);
    EXPECT_EQ(h.scene().find("gone"), nullptr);
}

TEST(DelayedCalls, RunInOrderOfDueTimeAndCarryTheirArgument) {
    support::Harness h;
    auto& o = h.scene().create("obj");
    auto& c = o.add<Counter>();
    // Queued in the reverse of their due times, so calls run in queue order would fail the checks
    // at 0.2 s.
    invoke(c, "add", 0.3f, 10);
    invoke(c, "say", 0.1f, std::string("first"));
    h.run(0.2f);
    EXPECT_EQ(c.text, "first");
    // Still zero because add, due at 0.3 s, would have raised hits by 10.
    EXPECT_EQ(c.hits, 0);
    h.run(0.2f);
    EXPECT_EQ(c.lastArg, 10);
}

TEST(Starts, RunOnceBeforeTheFirstUpdateAndInactiveObjectsGetNoUpdates) {
    support::Harness h;
    auto& o = h.scene().create("a");
    auto& t = o.add<Ticker>();
    auto& hidden = h.scene().create("b");
    auto& u = hidden.add<Ticker>();
    // Switched off before the first frame. The start hook still runs once on an inactive object;
    // just the updates are held back.
    hidden.setActive(false);
    h.step(3);
    EXPECT_EQ(t.started, 1);
    EXPECT_EQ(t.updates, 3);
    EXPECT_EQ(u.started, 1);
    EXPECT_EQ(u.updates, 0);
}

// The scene keeps a list of the hooks to run between frames: a component
// added later, an object made during the updates, one that turns itself
// off, all as if every object were visited in scene order.
struct SwitchOff {
    GameObject* gameObject = nullptr;
    GameObject* spawned = nullptr;
    // Switches its own object off before doing anything else, so the rest of this call runs on an
    // inactive object. The new object and its Ticker are made while the scene is going through its
    // updates, which is the case the test needs.
    void update() {
        gameObject->setActive(false);
        if (!spawned) spawned = &gameObject->scene().create("spawned");
        spawned->add<Ticker>();
    }
};

TEST(Updates, FollowTheScenesMakeUpFromFrameToFrame) {
    support::Harness h;
    auto& o = h.scene().create("a");
    auto& first = o.add<Ticker>();
    h.step(2);
    // Added after two frames have run, to an object the scene already knows, so its list of hooks
    // has to be brought up to date. The existing Ticker must go on counting, from 2 to 3.
    auto& steps = o.add<StepCounter>();
    auto& second = o.add<Ticker>();
    h.step(1);
    EXPECT_EQ(first.updates, 3);
    EXPECT_EQ(second.started, 1);
    EXPECT_EQ(second.updates, 1) << "a component added later runs from the next frame";
    EXPECT_GE(steps.steps, 1);

    auto& quitter = h.scene().create("b");
    auto& off = quitter.add<SwitchOff>();
    // Added after SwitchOff on the same object, so its update would come later in the same frame.
    // With the order turned round it would run once before the object went inactive.
    auto& after = quitter.add<Ticker>();
    h.step(1);
    EXPECT_FALSE(quitter.activeSelf());
    EXPECT_EQ(after.updates, 0) << "an object that turned itself off runs no later hook";
    ASSERT_NE(off.spawned, nullptr);
    auto* spawnedTicker = off.spawned->get<Ticker>();
    ASSERT_NE(spawnedTicker, nullptr);
    EXPECT_EQ(spawnedTicker->updates, 0) << "made during the updates: waits for the next frame";
    h.step(1);
    EXPECT_EQ(spawnedTicker->updates, 1);
}

// The coroutine holds log and flag by reference, so both must live until the sequence ends or is
// destroyed. Each push marks a wait that is over, so the length of the log tells how far the
// sequence has come.
Task waitingSequence(std::vector<std::string>& log, bool& flag) {
    log.push_back("begin");
    co_await nextFrame();
    log.push_back("frame");
    co_await seconds(1.0f);
    log.push_back("second");
    co_await until([&] { return flag; });
    log.push_back("flag");
}

TEST(Sequences, RunToTheFirstWaitAtOnceThenFollowTheirWaits) {
    support::Harness h;
    auto& o = h.scene().create("obj");
    std::vector<std::string> log;
    bool flag = false;
    // The body runs inside this call up to its first wait, which is why "begin" is there before
    // any frame has passed.
    startSequence(o, waitingSequence(log, flag));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    h.step();
    EXPECT_EQ(log.size(), 2u);
    // The one-second wait begins when the "frame" entry is written: 0.9 s is too short, and 0.2 s
    // more makes 1.1 s.
    h.run(0.9f);
    EXPECT_EQ(log.size(), 2u);
    h.run(0.2f);
    EXPECT_EQ(log.size(), 3u);
    // The until wait has no time limit, so another second changes nothing while flag is false.
    h.run(1.0f);
    EXPECT_EQ(log.size(), 3u);
    flag = true;
    h.step();
    EXPECT_EQ(log.back(), "flag");
    EXPECT_EQ(h.engine().runningSequences(), 0);
}

TEST(Sequences, DieWithTheirObject) {
    support::Harness h;
    auto& o = h.scene().create("obj");
    std::vector<std::string> log;
    bool flag = false;
    startSequence(o, waitingSequence(log, flag));
    h.scene().destroy(&o);
    h.run(3.0f);
    // Just "begin", written at the start call. The object went before a frame could resume the
    // sequence, and three seconds would have been enough to reach "second".
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(h.engine().runningSequences(), 0);
}

TEST(Tweens, ReachTheirEndValueAfterDelayPlusDurationThenCompleteOnce) {
    support::Harness h;
    auto& o = h.scene().create("panel");
    o.setLocalPosition(Vec3{1000, 5, 0});
    int done = 0;
    // Starts moving at 0.5 s and ends at 0.5 + 0.6 = 1.1 s. The checks fall at 0.45 s (waiting),
    // 0.8 s (halfway through the slide) and 1.2 s (done).
    tween::moveLocalX(o, -2, 0.6f, Ease::OutCubic, 0.5f, [&] { ++done; });
    h.run(0.45f);
    EXPECT_FLOAT_EQ(o.localPosition().x, 1000) << "nothing moves during the delay";
    h.run(0.35f);
    EXPECT_LT(o.localPosition().x, 1000);
    EXPECT_GT(o.localPosition().x, -2);
    h.run(0.4f);
    EXPECT_FLOAT_EQ(o.localPosition().x, -2);
    EXPECT_FLOAT_EQ(o.localPosition().y, 5);
    EXPECT_EQ(done, 1);
    // One more second, to show that a finished tween doesn't call its completion again.
    h.run(1.0f);
    EXPECT_EQ(done, 1);

    auto& s = h.scene().create("text");
    s.setLocalScale(0);
    tween::scale(s, {1, 1, 1}, 1.2f, Ease::OutBounce);
    h.run(1.3f);
    // An exact comparison: the last frame must set the end value itself, not a value the curve
    // brings close to it.
    EXPECT_EQ(s.localScale(), (Vec3{1, 1, 1}));
}

TEST(Easing, CurvesStartAtZeroEndAtOneAndKeepTheirShape) {
    for (auto e : {Ease::OutCubic, Ease::InCubic, Ease::OutExpo, Ease::OutBounce}) {
        EXPECT_FLOAT_EQ(easing::apply(e, 0), 0);
        EXPECT_FLOAT_EQ(easing::apply(e, 1), 1);
    }
    EXPECT_GT(easing::apply(Ease::OutCubic, 0.5f), 0.5f);
    EXPECT_LT(easing::apply(Ease::InCubic, 0.5f), 0.5f);
    // At the halfway point the curve is 1 - 2^(-10 * 0.5) = 1 - 1/32 = 0.96875.
    EXPECT_NEAR(easing::outExpo(0.5f), 1 - 1 / 32.0f, 1e-6);
    EXPECT_NEAR(easing::outBounce(1 / 2.75f), 1, 1e-5) << "first bounce touches the end";
}

// Counts into an int owned by the test, because the component is gone by the time the count is
// read. The pointer must be set before the first update, which dereferences it.
struct CountingTicker {
    int* updates = nullptr;
    void update() { ++*updates; }
};

// Despite its name it destroys victim, not its own object. It also creates an object in the same
// update, so the scene both loses and gains objects while hooks are running.
struct SelfDestroyer {
    GameObject* gameObject = nullptr;
    GameObject* victim = nullptr;
    int updates = 0;
    void update() {
        ++updates;
        gameObject->scene().destroy(victim);
        gameObject->scene().create("spawned").add<Ticker>();
    }
};

TEST(Destroy, DuringUpdatesIsDeferredToTheEndOfTheFrame) {
    support::Harness h;
    // Created before b, so its update comes first and b is already marked when its own turn would
    // come. The other way round, victimUpdates would be 1.
    auto& a = h.scene().create("a");
    auto& b = h.scene().create("b");
    auto& child = h.scene().create("child", &b);
    auto& killer = a.add<SelfDestroyer>();
    killer.victim = &b;
    int victimUpdates = 0;
    b.add<CountingTicker>().updates = &victimUpdates;
    h.step();
    EXPECT_EQ(victimUpdates, 0) << "an object marked for destruction gets no more updates";
    EXPECT_EQ(h.scene().find("b"), nullptr);
    // Children go with their parent: nothing destroyed this one directly.
    EXPECT_EQ(h.scene().find("child"), nullptr);
    (void)child;
    EXPECT_NE(h.scene().find("spawned"), nullptr);
}

TEST(Objects, FindChildrenCopyTemplatesAndKeepWorldTransforms) {
    support::Harness h;
    auto& parent = h.scene().create("list");
    parent.setLocalPosition(Vec3{100, 0, 0});
    auto& tmpl = h.scene().create("row");
    auto& label = h.scene().create("playerName", &tmpl);
    label.setLocalPosition(Vec3{5, 6, 0});
    tmpl.add<Counter>().hits = 7;
    auto& copy = h.scene().instantiate(tmpl, &parent);
    ASSERT_NE(copy.findChild("playerName"), nullptr);
    EXPECT_NE(copy.findChild("playerName"), &label);
    EXPECT_EQ(copy.get<Counter>()->hits, 7);
    // The copied component must point at its new owner. A plain copy of the fields would leave it
    // pointing at the template.
    EXPECT_EQ(copy.get<Counter>()->gameObject, &copy);
    // World x adds up along the parents: 100 for the list, 0 for the copied row and 5 for the
    // label. The offsets inside the template are kept as local ones.
    EXPECT_FLOAT_EQ(copy.findChild("playerName")->position().x, 105);

    auto& rotated = h.scene().create("cue");
    rotated.setAngle(90);
    // Angles are in degrees and turn counterclockwise, so at 90 the right vector points along +y.
    // The small tolerance allows for rounding in the sine and cosine.
    EXPECT_NEAR(rotated.right().x, 0, 1e-6);
    EXPECT_NEAR(rotated.right().y, 1, 1e-6);
}

TEST(Files, AtomicReplaceThatFailsLeavesTheOldFileIntact) {
    support::Harness h;
    std::string p = files::path("vardata_v3.svd");
    ASSERT_TRUE(files::writeText(p, "old\n"));
    // Affects one write only: the write at the end of this test succeeds without anything being
    // switched back.
    files::failNextWrite();
    EXPECT_FALSE(files::writeText(p, "new\n"));
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "old\n");
    // A failed replace must also clear up after itself, so no temporary file may remain in the
    // data folder.
    for (auto& e : std::filesystem::directory_iterator(h.dataDir()))
        EXPECT_FALSE(files::isTemporaryName(e.path().filename().string())) << e.path();
    ASSERT_TRUE(files::writeText(p, "new\n"));
    EXPECT_EQ(h.readFile("vardata_v3.svd"), "new\n");
}

// The browser build syncs its storage from this hook: only a write that
// replaced the file may call it, and only once it is in place.
TEST(Files, AfterWriteHookRunsOnceForEachReplacedFile) {
    support::Harness h;
    // The hook is a lambda without captures, so it reports through statics. They outlive the test
    // body, hence the reset of calls below.
    static int calls;
    static std::string seen;
    calls = 0;
    files::setAfterWrite([] {
        ++calls;
        // Reads the file from inside the hook: "new" can come out only if the second content is
        // already in place when the hook runs.
        seen = *files::readLines(files::path("top.txt")) == std::vector<std::string>{"v2"} ? "new" : "old";
    });
    ASSERT_TRUE(files::writeText(files::path("top.txt"), "v1\n"));
    ASSERT_TRUE(files::writeText(files::path("top.txt"), "v2\n"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, "new");
    files::failNextWrite();
    EXPECT_FALSE(files::writeText(files::path("top.txt"), "v3\n"));
    EXPECT_EQ(calls, 2);
    files::setAfterWrite(nullptr);
    // Writes with the hook removed, so the count stays at 2. Removing it also keeps it from
    // running in later tests.
    ASSERT_TRUE(files::writeBytes(files::path("top.txt"), {'x'}));
    EXPECT_EQ(calls, 2);
}

TEST(Files, ReadLinesAcceptsEveryLineEnd) {
    support::Harness h;
    // One of each: CR LF counts as a single line end, then a lone CR, a lone LF, an empty line,
    // and a last line with no end at all.
    h.writeFile("f", "a\r\nb\rc\n\nd");
    auto lines = files::readLines(files::path("f"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    // A missing file gives no value at all, which callers can tell from a list of lines.
    EXPECT_FALSE(files::readLines(files::path("missing")));
}

TEST(Format, NumbersAndBooleansInTheFilesForm) {
    struct Case { float v; const char* text; };
    // Reals are written with at most seven significant digits, so 12345678 becomes 1.234568E+07.
    // Small values turn to the exponent form between 0.0001 and 0.00001.
    for (auto c : std::vector<Case>{{1.5f, "1.5"}, {-2.345678f, "-2.345678"}, {0.1f, "0.1"}, {1e-05f, "1E-05"},
                                     {12345678.0f, "1.234568E+07"}, {-500.0f, "-500"}, {0.0001f, "0.0001"},
                                     {144.0f, "144"}, {0.0f, "0"}}) {
        EXPECT_EQ(format::real(c.v), c.text);
        auto back = format::parseReal(format::real(c.v));
        ASSERT_TRUE(back) << c.text;
        // Text form may lose digits: 12345678 reads back as 12345680, 2 off where about 12 is
        // allowed. The constant term keeps the bound above zero for 0 itself.
        EXPECT_NEAR(*back, c.v, std::abs(c.v) * 1e-6 + 1e-12);
    }
    EXPECT_EQ(format::parseInt(" 42 "), 42);
    EXPECT_EQ(format::parseInt("-7"), -7);
    EXPECT_FALSE(format::parseInt("4x"));
    EXPECT_FALSE(format::parseInt(""));
    // Well-formed digits, but more than a 32-bit int can hold: refused, not wrapped or clamped.
    EXPECT_FALSE(format::parseInt("99999999999"));
    EXPECT_EQ(format::parseBool(" false "), false);
    EXPECT_EQ(format::parseBool("TRUE"), true);
    EXPECT_FALSE(format::parseBool("yes"));
    // Given as year, month, day and written month first, with two digits for month and day.
    EXPECT_EQ(format::date({2026, 7, 4}), "07/04/2026");
}

TEST(App, OpensOnlyWebAddresses) {
    support::Harness h;
    auto& app = h.engine().app;
    EXPECT_TRUE(app.openUrl("https://example.org/page"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(app.openUrl("HTTP://example.org"));
    EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.openUrl("javascript:alert(1)"));
    EXPECT_FALSE(app.openUrl("https://x.org/a b"));
    EXPECT_FALSE(app.openUrl("https://"));
    // Just the two accepted addresses are recorded; a refused one leaves no entry.
    EXPECT_EQ(app.openedUrls.size(), 2u);
}

}  // namespace
