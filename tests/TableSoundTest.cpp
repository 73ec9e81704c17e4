// The table's sound: the rolling loops against the balls' speed, the room
// tone's life, effects panned to where they happen, and the pan law.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "art/Sounds.h"
#include "audio/EffectsPlayer.h"
#include "audio/RollingSound.h"
#include "audio/RoomTone.h"
#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/AudioPan.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"
#include "table/Ball.h"

using namespace platform;

namespace {

// Checks the table's sound in two ways: generated clips are measured as numbers, and the running
// table scene is watched through a fake device and the engine's play history. The scene tests set
// ball velocities, send messages or touch the screen, then read which clip sounds, how loud and on
// which side. Clips are told apart by address, so the tests rely on the art functions returning
// the same object at each call. Sound settings live in the shared game record, so a test that
// switches sound off switches it on again at its end.
double rms(const AudioClip& c) {
    double sum = 0;
    for (auto s : c.samples) sum += static_cast<double>(s) * s;
    // An empty clip counts as silence instead of dividing by zero. Samples 3 and -4 give sqrt(25 /
    // 2), about 3.54.
    return c.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(c.samples.size()));
}

// Sign changes per second: rises as the sound gets brighter.
double crossings(const AudioClip& c) {
    int n = 0;
    // Each comparison that differs adds 1, and zero counts as positive: 5, -2, -1, 0 has two
    // changes, one at -2 and one at 0.
    for (size_t i = 1; i < c.samples.size(); ++i) n += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return n / c.seconds();
}

TEST(RollingLoops, LouderAndBrighterTheFasterTheBallRolls) {
    const float speeds[] = {40, 90, 200, 400, 600, 700};
    double lastLevel = 0, lastBright = 0;
    for (float v : speeds) {
        SCOPED_TRACE(v);
        AudioClip c = art::makeRolling(v);
        ASSERT_FALSE(c.samples.empty());
        EXPECT_EQ(c.channels, 1);
        double level = rms(c), bright = crossings(c);
        // The level has to grow by over 5 % from one speed to the next, while brightness need only
        // rise. Both start from 0, so the first speed just has to be audible.
        EXPECT_GT(level, lastLevel * 1.05);
        EXPECT_GT(bright, lastBright);
        lastLevel = level, lastBright = bright;
    }
    // Soft: even at the top speed well under the effects' peaks.
    EXPECT_LT(20 * std::log10(lastLevel / 32767), -18.0);
}

TEST(RollingLoops, TheLoopsAndTheRoomToneWrapWithoutASeam) {
    for (const AudioClip* c :
         {&art::rolling(art::RollBand::Slow), &art::rolling(art::RollBand::Fast), &art::roomTone()}) {
        int ch = c->channels;
        size_t frames = c->samples.size() / static_cast<size_t>(ch);
        ASSERT_GT(frames, 1000u);
        // Samples of the channels are interleaved, so channel k of frame i sits at i * ch + k.
        // Each channel is measured alone, since a click on one side could hide in a sum of both.
        for (int k = 0; k < ch; ++k) {
            double steps = 0;
            for (size_t i = 1; i < frames; ++i)
                steps += std::abs(c->samples[i * ch + k] - c->samples[(i - 1) * ch + k]);
            double mean = steps / static_cast<double>(frames - 1);
            double wrap = std::abs(c->samples[static_cast<size_t>(k)] - c->samples[(frames - 1) * ch + k]);
            // The jump from the last frame back to the first may be no more than an ordinary step
            // of the wave, with some room: a mean step of 5 allows a jump below 32. The 2 keeps
            // the limit above zero for a very flat clip.
            EXPECT_LT(wrap, 6 * mean + 2) << "channel " << k;
        }
    }
    EXPECT_EQ(art::roomTone().channels, 2);
    EXPECT_LT(20 * std::log10(rms(art::roomTone()) / 32767), -36.0) << "a quiet room";
}

TEST(RollingLoops, TheHeardLevelRisesWithTheDriveAndIsSilentAtRest) {
    double slow = rms(art::rolling(art::RollBand::Slow)), fast = rms(art::rolling(art::RollBand::Fast));
    EXPECT_EQ(RollingSound::bandVolumes(0), (std::pair<float, float>{0, 0}));
    // The threshold itself still counts as rest; sound begins above it.
    EXPECT_EQ(RollingSound::bandVolumes(RollingSound::kStill), (std::pair<float, float>{0, 0}));
    const float drives[] = {10, 40, 90, 150, 300, 450, 600};
    double last = 0;
    for (float v : drives) {
        SCOPED_TRACE(v);
        auto [s, f] = RollingSound::bandVolumes(v);
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 1);
        EXPECT_GE(f, 0);
        EXPECT_LE(f, 1);
        // The two bands are added by power, as unrelated sounds add, each RMS scaled by its
        // volume: levels of 3 and 4 are heard as 5. One band may therefore sink while the other
        // takes over, as long as the sum keeps rising.
        double heard = std::sqrt(s * s * slow * slow + f * f * fast * fast);
        EXPECT_GT(heard, last);
        last = heard;
    }
    auto top = RollingSound::bandVolumes(2000);
    EXPECT_FLOAT_EQ(top.second, 1.0f) << "the fast band at full, no more";
}

TEST(PanLaw, TheNearSideKeepsItsLevelAndTheFarSideGivesWay) {
    struct Case {
        float pan, left, right;
    };
    // The far side's gain is 1 minus the distance from the middle: pan 0.25 leaves the left at
    // 0.75 and the right at 1. Values past the ends act as the ends, so -3 equals -1, and NAN
    // falls back to the middle.
    const Case cases[] = {{0, 1, 1},         {-1, 1, 0}, {1, 0, 1},  {-0.5f, 1, 0.5f},
                          {0.25f, 0.75f, 1}, {-3, 1, 0}, {NAN, 1, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.pan);
        StereoGains g = panGains(c.pan);
        EXPECT_FLOAT_EQ(g.left, c.left);
        EXPECT_FLOAT_EQ(g.right, c.right);
    }
    EXPECT_FLOAT_EQ(panAcross(0, 240), 0);
    EXPECT_FLOAT_EQ(panAcross(-240, 240), -kPanWidth);
    EXPECT_FLOAT_EQ(panAcross(900, 240), kPanWidth) << "beyond the edge stays at the edge";
    // A table of no width has no sides, so the result is the middle and not a division by zero.
    EXPECT_FLOAT_EQ(panAcross(100, 0), 0);
    EXPECT_LT(panAcross(-60, 240), 0);
}

// Stands in for the sound device: what plays, at what volume and pan.
struct FakeDevice {
    // One started sound. It stays in the map after it stops, with playing cleared, so its last
    // volume and pan are kept.
    struct Voice {
        const AudioClip* clip = nullptr;
        float volume = 0, pan = 0;
        bool loop = false, playing = false;
    };
    std::map<int, Voice> voices;
    // Handles count up from 1 and are not reused, so a late call for a stopped sound cannot touch
    // a newer one.
    int next = 1;
    // The hooks capture this object's address, so it must stay alive and in place until unplug
    // clears them.
    void plug(AudioDevice& d) {
        d.play = [this](const AudioClip& c, float v, bool loop, float pan) {
            // The fields are filled in the order Voice declares them, with pan before loop, while
            // the hook receives loop before pan.
            voices[next] = {&c, v, pan, loop, true};
            return next++;
        };
        d.setVolume = [this](int h, float v) { voices[h].volume = v; };
        d.setPan = [this](int h, float p) { voices[h].pan = p; };
        d.stop = [this](int h) { voices[h].playing = false; };
    }
    static void unplug(AudioDevice& d) {
        d.play = nullptr, d.setVolume = nullptr, d.setPan = nullptr, d.stop = nullptr;
    }
    // Returns the oldest sounding voice of that clip, or null. The pointer looks into the live
    // map, so later volume and pan changes show through it; copy a value that is to be compared
    // with a later one.
    const Voice* playing(const AudioClip& c) const {
        for (auto& [h, v] : voices)
            if (v.clip == &c && v.playing) return &v;
        return nullptr;
    }
};

class TableSound : public ::testing::Test {
protected:
    support::Harness h;
    GameRecord& b = GameRecord::get();
    FakeDevice dev;
    void SetUp() override {
        // The device is plugged in before the scene loads, so sounds the table starts while coming
        // up have voices too.
        dev.plug(h.engine().audio);
        scenes::registerScenes();
        h.engine().loadSceneNow(game::scene::kTable);
        h.runUntil([&] { return !b.holds.onPause && h.engine().time() > 3; }, 5);
    }
    // Members are destroyed in reverse order, so dev goes before h; clearing the hooks here keeps
    // the engine from calling into a dead device.
    void TearDown() override { FakeDevice::unplug(h.engine().audio); }
    GameObject& obj(const std::string& n) { return *h.scene().find(n); }
    Body& body(int i) { return *obj(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i)).get<Body>(); }
    RollingSound& rolling() { return *obj("tableSounds").get<RollingSound>(); }
    RoomTone& room() { return *obj("tableSounds").get<RoomTone>(); }
    // Holds ball i at a speed for a frame, wherever the physics would take it.
    void roll(int i, Vec2 at, Vec2 v) {
        obj(i == 0 ? std::string("BlackBall") : "ball_" + std::to_string(i)).setPosition(Vec3{at.x, at.y, 0});
        body(i).setVelocity(v);
        // The update is called directly, without an engine step, so physics has no chance to slow
        // or move the ball before its speed is read.
        rolling().update();
    }
};

TEST_F(TableSound, TheRollingFollowsTheBallsSpeedAndPlaceAndStopsAtRest) {
    const AudioClip& slowClip = art::rolling(art::RollBand::Slow);
    const AudioClip& fastClip = art::rolling(art::RollBand::Fast);
    EXPECT_FALSE(rolling().playing());
    EXPECT_EQ(dev.playing(slowClip), nullptr) << "a still table has no rolling";

    roll(0, {-200, 0}, {60, 0});
    ASSERT_TRUE(rolling().playing());
    ASSERT_NE(dev.playing(slowClip), nullptr);
    ASSERT_NE(dev.playing(fastClip), nullptr);
    EXPECT_TRUE(dev.playing(slowClip)->loop);
    // These are copies, because the next roll changes the same voices.
    float softSlow = dev.playing(slowClip)->volume, softFast = dev.playing(fastClip)->volume;
    EXPECT_GT(softSlow, softFast) << "a slow ball: mostly the slow band";
    EXPECT_LT(dev.playing(slowClip)->pan, -0.3f) << "a ball on the left is heard on the left";

    // The ball now moves straight up the table on the right, so the pan must come from its place
    // and not from its direction.
    roll(0, {200, 0}, {0, 500});
    EXPECT_GT(dev.playing(fastClip)->volume, softFast);
    EXPECT_GT(dev.playing(fastClip)->pan, 0.3f);

    // All seven balls are stopped, the black one being 0, since any that still moved could keep
    // the loops going.
    for (int i = 0; i <= 6; ++i) body(i).setVelocity({});
    h.run(1.0f);
    EXPECT_FALSE(rolling().playing());
    EXPECT_EQ(dev.playing(slowClip), nullptr);
    EXPECT_EQ(dev.playing(fastClip), nullptr);
}

TEST_F(TableSound, PausedOrWithSoundOffTheRollingIsSilent) {
    roll(0, {0, 0}, {300, 0});
    ASSERT_TRUE(rolling().playing());
    // The ball's velocity is not cleared here, so the silence has to come from the stopped clock.
    h.engine().timeScale = 0;
    h.run(0.5f);
    EXPECT_FALSE(rolling().playing()) << "paused balls do not roll";
    h.engine().timeScale = 1;

    b.settings.isSound = false;
    // The same roll was heard at the top of this test, so the switch alone makes the difference.
    roll(0, {0, 0}, {300, 0});
    EXPECT_FALSE(rolling().playing());
    EXPECT_EQ(dev.playing(art::rolling(art::RollBand::Fast)), nullptr);
    b.settings.isSound = true;
}

TEST_F(TableSound, TheRoomToneFadesOutAfterAQuietSpellAndComesBackWithATouch) {
    const AudioClip& air = art::roomTone();
    for (int i = 0; i <= 6; ++i) body(i).setVelocity({});
    h.step();
    ASSERT_TRUE(room().playing()) << "the table has just come up";
    ASSERT_NE(dev.playing(air), nullptr);
    EXPECT_TRUE(dev.playing(air)->loop);
    EXPECT_EQ(h.engine().restFor(), 0) << "it keeps the frames running while it plays";

    // The quiet spell and the fade run one after the other; the extra 0.2 s allows for frames that
    // do not end exactly on the border.
    h.run(RoomTone::kIdleSeconds + RoomTone::kFadeOutSeconds + 0.2f);
    EXPECT_FALSE(room().playing());
    EXPECT_EQ(dev.playing(air), nullptr) << "stopped: nothing plays at rest";
    obj("strelkaHelp").setActive(false);  // the first shot's arrow hint moves on its own
    obj("firstGameCoach").setActive(false);  // and so does the first game's coach
    h.step(3);
    EXPECT_GT(h.engine().restFor(), 0) << "and the game may rest";

    h.touchDown(270, 300);
    h.step();
    h.touchUp(270, 300);
    h.step();
    EXPECT_TRUE(room().playing());
    ASSERT_NE(dev.playing(air), nullptr);
    h.run(RoomTone::kFadeInSeconds + 0.1f);
    EXPECT_FLOAT_EQ(room().level(), 1.0f);
}

// After a long rest the first frame spans the whole rest: the tone still
// starts from silence and rises a frame's step at a time, as it fell.
TEST_F(TableSound, TheRoomToneRisesFromSilenceAfterARest) {
    const AudioClip& air = art::roomTone();
    for (int i = 0; i <= 6; ++i) body(i).setVelocity({});
    obj("strelkaHelp").setActive(false);
    obj("firstGameCoach").setActive(false);
    std::vector<float> falling;
    for (int i = 0; i < static_cast<int>((RoomTone::kIdleSeconds + RoomTone::kFadeOutSeconds + 0.2f) * 60); ++i) {
        h.step();
        // Levels of 1 are the tone before its fade, so the list holds the fall alone and its
        // length shows that a fade was really seen.
        if (room().playing() && room().level() < 1) falling.push_back(room().level());
    }
    ASSERT_FALSE(room().playing());
    h.engine().rest(20);

    h.touchDown(270, 300);
    std::vector<float> heard;
    for (int i = 0; i < 60; ++i) {
        h.step();
        // The finger lifts after the second frame, so the rest of the rise has to go on without a
        // touch.
        if (i == 1) h.touchUp(270, 300);
        auto v = dev.playing(air);
        ASSERT_NE(v, nullptr) << "frame " << i;
        heard.push_back(v->volume);
    }
    EXPECT_EQ(heard.front(), 0.0f) << "the first samples start from silence";
    // The most the volume may rise in one frame if it climbs evenly over the fade-in; the 1 %
    // below is for rounding.
    const float step = support::Harness::kFrame / RoomTone::kFadeInSeconds;
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_GE(heard[i], heard[i - 1]) << "frame " << i;
        EXPECT_LE(heard[i] - heard[i - 1], step * 1.01f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(heard.back(), 1.0f);
    ASSERT_GT(falling.size(), 10u) << "the fade out, for comparison";
    for (size_t i = 1; i < falling.size(); ++i)
        EXPECT_LE(falling[i - 1] - falling[i], support::Harness::kFrame / RoomTone::kFadeOutSeconds * 1.01f);
}

TEST_F(TableSound, TheRoomToneComesBackWithAShotAndKeepsQuietWithSoundOff) {
    for (int i = 0; i <= 6; ++i) body(i).setVelocity({});
    h.run(RoomTone::kIdleSeconds + RoomTone::kFadeOutSeconds + 0.2f);
    ASSERT_FALSE(room().playing());
    // No touch is sent here, so the moving ball alone must wake the tone.
    body(0).setVelocity({0, 400});
    h.step();
    EXPECT_TRUE(room().playing());

    b.settings.isSound = false;
    h.step();
    EXPECT_FALSE(room().playing());
    EXPECT_EQ(dev.playing(art::roomTone()), nullptr);
    // The same shot woke the tone above; with the sound off it must not.
    body(0).setVelocity({0, 400});
    h.step();
    EXPECT_FALSE(room().playing());
    b.settings.isSound = true;
}

TEST_F(TableSound, ContactsPocketsAndTheStrikeArePannedToWhereTheyHappen) {
    auto& history = h.engine().audio.history;
    // A ball hits a ball on the left of the table.
    obj("touchColliders").setActive(false);
    // The black ball starts 60 below ball 1 and moves up at 300, so they meet within 0.2 s, well
    // inside the limit of 1.
    obj("BlackBall").setPosition(Vec3{-180, 0, 0});
    obj("ball_1").setPosition(Vec3{-180, 60, 0});
    body(0).setVelocity({0, 300});
    // An index is kept because the history grows while the test runs; sounds from before the shot
    // are left out by starting there.
    size_t before = history.size();
    ASSERT_TRUE(h.runUntil([&] {
        for (size_t i = before; i < history.size(); ++i)
            if (history[i].clip == &art::sound(art::SoundId::OnBall)) return true;
        return false;
    }, 1));
    for (size_t i = before; i < history.size(); ++i)
        if (history[i].clip == &art::sound(art::SoundId::OnBall)) {
            EXPECT_LT(history[i].pan, -0.3f);
        }

    // The effect player: a placed effect is panned, the next one plays in the middle.
    auto& snd = obj("soundMn");
    snd.send("setPlace", 240.0f);
    snd.send("sndPocket");
    EXPECT_FLOAT_EQ(history.back().pan, kPanWidth);
    snd.send("sndBB");
    EXPECT_FLOAT_EQ(history.back().pan, 0);
    // The place is given to the game logic this time and has to reach the effect player, which
    // pans the next effect.
    obj("gameLogic").send("soundPlace", -240.0f);
    snd.send("sndPocket");
    EXPECT_FLOAT_EQ(history.back().pan, -kPanWidth);

    // A white ball into the bottom left pocket, the black one into the top right.
    auto lastOf = [&](art::SoundId id) {
        // The test comes before the decrement, so an unsigned index stops cleanly: with three
        // entries it visits 2, 1 and 0.
        for (size_t i = history.size(); i-- > 0;)
            if (history[i].clip == &art::sound(id)) return history[i];
        return AudioPlay{};
    };
    // The pocket's trigger is called by hand, so the sound depends on the pocket's place and not
    // on a ball rolling there.
    obj("ball_2").get<Ball>()->onTriggerEnter(*obj("lunka_5").get<Collider>());
    EXPECT_LT(lastOf(art::SoundId::Pocket).pan, -0.5f);
    obj("BlackBall").get<Ball>()->onTriggerEnter(*obj("lunka_2").get<Collider>());
    EXPECT_GT(lastOf(art::SoundId::Pocket).pan, 0.5f);
    EXPECT_FLOAT_EQ(lastOf(art::SoundId::BB).pan, 0) << "the lost ball's tune is no place on the table";
}

TEST_F(TableSound, TheStrikeIsHeardWhereTheBlackBallStands) {
    auto& history = h.engine().audio.history;
    obj("BlackBall").setPosition(Vec3{200, -100, 0});
    obj("gameLogic").send("setShoot", 2.0f);
    // Without this flag the loop would pass even if no strike had been played.
    bool found = false;
    for (auto& p : history) {
        if (p.clip != &art::sound(art::SoundId::Shoot)) continue;
        found = true;
        EXPECT_GT(p.pan, 0.5f);
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

// What a finger feels goes with the sound switch: a short buzz for the
// strike, a longer one for a pot, none with the sound off or for an effect
// of a game played ahead at once.
TEST_F(TableSound, TheStrikeAndAPotBuzzAPhoneWhileTheSoundIsOn) {
    auto& app = h.engine().app;
    obj("gameLogic").send("setShoot", 5.0f);
    EXPECT_EQ(app.vibrations, std::vector<int>{EffectsPlayer::kStrikeBuzzMs}) << "the table's own strike";
    ASSERT_LT(EffectsPlayer::kStrikeBuzzMs, EffectsPlayer::kPotBuzzMs);

    struct Case {
        bool sound, muted;
        const char* effect;
        std::vector<int> felt;
    };
    // Muted one-shots must stop the buzz even with the sound on, and the bonus effect has none at
    // all.
    for (const Case& c : {Case{true, false, "sndShoot", {EffectsPlayer::kStrikeBuzzMs}},
                          Case{true, false, "sndPocket", {EffectsPlayer::kPotBuzzMs}},
                          Case{true, false, "sndBonus", {}},
                          Case{false, false, "sndShoot", {}},
                          Case{false, false, "sndPocket", {}},
                          Case{true, true, "sndPocket", {}}}) {
        SCOPED_TRACE(std::string(c.effect) + (c.sound ? " sound on" : " sound off") + (c.muted ? " ahead" : ""));
        b.settings.isSound = c.sound;
        h.engine().audio.oneShotsMuted = c.muted;
        h.step();
        // Cleared after the step, so what remains to compare comes from the effect sent next and
        // not from the frame.
        app.vibrations.clear();
        obj("soundMn").send(c.effect);
        EXPECT_EQ(app.vibrations, c.felt);
    }
    h.engine().audio.oneShotsMuted = false;
    b.settings.isSound = true;
}

}  // namespace
