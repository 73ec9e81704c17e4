// The effect player, the music player and the on/off buttons.
#include <gtest/gtest.h>

#include <string>

#include "art/Music.h"
#include "art/Sounds.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundSwitch.h"
#include "audio/EffectsPlayer.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "game/BuildSettings.h"
#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace {

using platform::AudioSource;
using platform::GameObject;

// Each test gets its own Harness, so the play history starts anew. The tests judge a play by what
// the engine recorded about it: clip, loop flag and volume.
class Audio : public ::testing::Test {
protected:
    // Needs at least one recorded play, since back() on an empty history is undefined. Read it
    // again after each play instead of keeping the reference.
    const platform::AudioPlay& lastPlay() { return h.engine().audio.history.back(); }
    size_t plays() { return h.engine().audio.history.size(); }
    support::Harness h;
};

// Clips are compared by address, so this relies on art::sound() giving the same object every time
// for one id.
TEST_F(Audio, EveryEffectNamePlaysItsOwnClipAsAOneShot) {
    struct Case {
        const char* op;
        art::SoundId id;
    };
    const Case cases[] = {
        {"sndWin", art::SoundId::Win},         {"sndShoot", art::SoundId::Shoot},
        {"sndPocket", art::SoundId::Pocket},       {"sndApplause", art::SoundId::Applause},
        {"sndBB", art::SoundId::BB},           {"sndBonus", art::SoundId::Bonus},
        {"sndGameOver", art::SoundId::GameOver}, {"sndWinLevel", art::SoundId::WinLevel},
        {"sndstars", art::SoundId::Stars},     {"sndOnBall", art::SoundId::OnBall},
        {"sndOnCushion", art::SoundId::OnCushion},   {"sndLoad", art::SoundId::Load},
        {"sndMagic", art::SoundId::Magic},
    };
    auto& obj = h.scene().create("soundMn");
    obj.add<AudioSource>();
    obj.add<EffectsPlayer>();
    // One frame lets the player start before the first message; the next test leaves this step
    // out.
    h.step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // One object serves all cases and the history keeps growing, so the count is taken anew
        // for each message.
        size_t before = plays();
        EXPECT_TRUE(obj.send(c.op));
        // Fatal on purpose: without a new play, lastPlay() would still describe the case before.
        ASSERT_EQ(plays(), before + 1);
        EXPECT_EQ(lastPlay().clip, &art::sound(c.id));
        EXPECT_FALSE(lastPlay().loop);
    }
}

// No frame runs before or after the message, so the play has to be recorded within send() itself.
TEST_F(Audio, AnEffectAskedForBeforeThePlayerStartedStillPlays) {
    auto& obj = h.scene().create("soundMn");
    obj.add<AudioSource>();
    obj.add<EffectsPlayer>();
    obj.send("sndLoad");
    ASSERT_EQ(plays(), 1u);
    EXPECT_EQ(lastPlay().clip, &art::sound(art::SoundId::Load));
}

TEST_F(Audio, SoundOffMutesFromTheNextFrameAndEffectsStillStartSilently) {
    auto& obj = h.scene().create("soundMn");
    auto& src = obj.add<AudioSource>();
    obj.add<EffectsPlayer>();
    h.step();
    obj.send("sndShoot");
    EXPECT_FLOAT_EQ(lastPlay().volume, 1.0f);

    GameRecord::get().settings.isSound = false;
    obj.send("sndPocket");  // same frame: not yet noticed
    EXPECT_FLOAT_EQ(lastPlay().volume, 1.0f);
    h.step();
    EXPECT_FLOAT_EQ(src.volume(), 0.0f);
    obj.send("sndBB");
    // Zero also shows that sndBB was recorded: had it been dropped, the last entry would still be
    // sndPocket at volume 1.
    EXPECT_FLOAT_EQ(lastPlay().volume, 0.0f);

    GameRecord::get().settings.isSound = true;
    h.step();
    EXPECT_FLOAT_EQ(src.volume(), 1.0f);
}

class Music : public Audio {
protected:
    void SetUp() override {
        auto& obj = h.scene().create("musicManadger");
        src = &obj.add<AudioSource>();
        music = &obj.add<MusicPlayer>();
        h.step();
    }
    // Both are set in SetUp and point at components of the scene's object; the fixture doesn't own
    // them.
    AudioSource* src = nullptr;
    MusicPlayer* music = nullptr;
};

TEST_F(Music, StartsTheLoopWithAShortFadeIn) {
    music->gameObject->send("startMusic");
    ASSERT_EQ(plays(), 1u);
    EXPECT_EQ(lastPlay().clip, &art::music());
    EXPECT_TRUE(lastPlay().loop);
    // The volume is the one recorded when the loop began, so the fade has to start from silence.
    EXPECT_FLOAT_EQ(lastPlay().volume, 0.0f);
    h.step(MusicPlayer::kFadeInFrames);
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
}

// Music off holds nothing of the loop; on again makes it anew and starts it
// from the top with the fade-in.
TEST_F(Music, OffStopsAndLetsGoOfTheLoopAndOnAgainStartsItAfresh) {
    music->startMusic();
    h.step(5);
    ASSERT_EQ(plays(), 1u);
    GameRecord::get().settings.isMusic = false;
    // The player notices the setting in its frame, so the flag, the clip and the buffer are
    // checked only after this step.
    h.step();
    EXPECT_FALSE(music->isMusic);
    EXPECT_EQ(src->clip, nullptr);
    EXPECT_FALSE(art::musicHeld());
    GameRecord::get().settings.isMusic = true;
    // Stops as soon as the second play is recorded, so the fade can be counted in frames from
    // there.
    ASSERT_TRUE(h.runUntil([&] { return plays() == 2u; }, 5.0f));
    EXPECT_EQ(lastPlay().clip, &art::music());
    EXPECT_TRUE(lastPlay().loop);
    EXPECT_FLOAT_EQ(lastPlay().volume, 0.0f);
    h.step(MusicPlayer::kFadeInFrames);
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
}

TEST_F(Music, VolumeStepsOnlyWhileMusicIsOn) {
    music->startMusic();
    h.step(5);
    music->gameObject->send("musicVol", 0.5f);
    EXPECT_FLOAT_EQ(src->volume(), 0.5f);

    GameRecord::get().settings.isMusic = false;
    h.step();
    music->gameObject->send("musicVol", 0.92f);
    // The 0.92 sent while music is off has to be ignored, not applied or added to the silent
    // source.
    EXPECT_FLOAT_EQ(src->volume(), 0.0f);
}

// A start asked for while music is off is remembered: switching on later plays the loop without a
// second startMusic().
TEST_F(Music, MusicOffBeforeTheStartPlaysAndHoldsNothingUntilSwitchedOn) {
    GameRecord::get().settings.isMusic = false;
    h.step();
    music->startMusic();
    // Runs past the length of a whole fade-in, so a start that was merely late would show up.
    h.step(MusicPlayer::kFadeInFrames + 2);
    EXPECT_EQ(plays(), 0u);
    EXPECT_FALSE(art::musicHeld());
    GameRecord::get().settings.isMusic = true;
    ASSERT_TRUE(h.runUntil([&] { return plays() == 1u; }, 5.0f));
    EXPECT_EQ(lastPlay().clip, &art::music());
}

// The whole game from its start with music off in the settings file: neither
// the start-up's warm-up nor the menu makes or keeps a music buffer.
class MusicFromTheStart : public Audio {
protected:
    void SetUp() override {
        game::BuildSettings::get().serverHost.clear();
        scenes::registerScenes();
        art::forgetMusic();  // as in a fresh process
    }
};

// With music on the menu starts the loop; with music off no music buffer is
// made at all.
TEST_F(MusicFromTheStart, TheSettingsDecideWhetherAMusicBufferIsMade) {
    struct Case {
        const char* line;
        bool on;
    };
    // The two lines differ only in the fourth field between the & signs, so that field alone
    // accounts for the different outcome.
    for (const Case& c : {Case{"0&0&True&False&0&0&False&0&0&0\n", false}, Case{"0&0&True&True&0&0&False&0&0&0\n", true}}) {
        SCOPED_TRACE(c.line);
        // Both cases share one harness, so the buffer and the play history of the first must go
        // before the second.
        art::forgetMusic();
        h.engine().audio.history.clear();
        // Has to be written before the startup scene loads, or the run would not begin with these
        // settings.
        h.writeFile("vardata_v3.svd", c.line);
        h.engine().loadSceneNow(game::scene::kStartup);
        bool held = false;
        ASSERT_TRUE(h.runUntil([&] {
            // Sampled at every check and never reset, so a buffer held during start-up counts even
            // if it is gone by the menu.
            held = held || art::musicHeld();
            return h.engine().sceneIndex() == game::scene::kMenu;
        }, 10.0f));
        h.run(3.0f);  // past the menu's "startMusic"
        held = held || art::musicHeld();
        EXPECT_EQ(held, c.on);
        int loops = 0;
        // Adds 1 for each looping play of the music clip; sound effects in the history add 0.
        for (const auto& p : h.engine().audio.history) loops += p.loop && p.clip == &art::music();
        EXPECT_EQ(loops, c.on ? 1 : 0);
    }
}

class Toggle : public Audio {
protected:
    // The children are made before the switch is added, and nameBut is set before the first frame.
    // nameBut picks the setting a press changes: "Music" for isMusic, "Sound" for isSound.
    SoundSwitch& make(const std::string& nameBut) {
        auto& b = h.scene().create("button");
        on = &h.scene().create("soundOn", &b);
        off = &h.scene().create("soundOff", &b);
        auto& t = b.add<SoundSwitch>();
        t.nameBut = nameBut;
        h.step();
        return t;
    }
    GameObject* on = nullptr;
    GameObject* off = nullptr;
};

// A press flips the button's own flag and writes the result to the setting: false becomes true, so
// isMusic ends up true. The setting is cleared first so that this change can be seen.
TEST_F(Toggle, AButtonNeverToldStartsOffSoItsFirstPressSwitchesOn) {
    GameRecord::get().settings.isMusic = false;
    auto& t = make("Music");
    EXPECT_FALSE(t.isSound);
    t.gameObject->send("setSound");
    EXPECT_TRUE(GameRecord::get().settings.isMusic);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
}

TEST_F(Toggle, PressFlipsTheSwitchItStandsFor) {
    auto& sound = make("Sound");
    // Tells the button its switch is on. Without it the flag would start false, and the first
    // press would write true instead of false.
    sound.onSound();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    sound.setSound();
    EXPECT_FALSE(GameRecord::get().settings.isSound);
    EXPECT_TRUE(GameRecord::get().settings.isMusic);  // the other switch is left alone
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    sound.setSound();
    EXPECT_TRUE(GameRecord::get().settings.isSound);
}

// offSound() changes only the picture, so the button can show off while isMusic stays true.
TEST_F(Toggle, ShowingAStateDoesNotTouchTheSwitch) {
    auto& music = make("Music");
    music.offSound();
    EXPECT_TRUE(GameRecord::get().settings.isMusic);
    EXPECT_TRUE(off->activeSelf());
    EXPECT_FALSE(on->activeSelf());
}

}  // namespace
