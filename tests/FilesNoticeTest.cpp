// The menu's line for a copy that saves nothing: in the player's language,
// on the first visit only, and never while the game saves.
#include <gtest/gtest.h>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "menu/FilesNotice.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace {

namespace files = platform::files;

// Checks the menu's saving notice by loading the menu scene twice for each pair of saving state
// and language. Each case sets the global saving state and the record's language, then reads the
// notice object from the scene. That state outlives a test, so the struct here restores it in its
// destructor, which also runs when an ASSERT leaves the test early.
struct SavingBack {
    ~SavingBack() {
        files::setSaving(files::Saving::On);
        FilesNotice::resetShown();
    }
};

TEST(FilesNotice, ShownOnceInThePlayersLanguageWhenNothingIsSaved) {
    struct Case {
        files::Saving saving;
        int lang;
        const char* starts;  // empty: not shown
    };
    const Case cases[] = {
        {files::Saving::On, 0, ""},
        {files::Saving::OtherCopy, 0, "Another copy of the game is open"},
        {files::Saving::OtherCopy, 1, "Открыта другая копия игры"},
        {files::Saving::Off, 0, "No safe folder"},
        {files::Saving::Off, 1, "Нет надёжной папки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.starts);
        support::Harness h;
        // Declared after the harness, so it is destroyed first: saving is on again and the shown
        // mark cleared before the harness goes and the next case starts.
        SavingBack back;
        scenes::registerScenes();
        files::setSaving(c.saving, "test");
        GameRecord::get().settings.isLang = c.lang;
        for (int visit = 0; visit < 2; ++visit) {
            h.engine().loadSceneNow(game::scene::kMenu);
            h.run(1.2f);
            auto* notice = h.scene().find("filesNotice");
            ASSERT_NE(notice, nullptr);
            const bool expected = *c.starts != '\0' && visit == 0;
            EXPECT_EQ(notice->activeSelf(), expected) << "visit " << visit;
            if (expected) {
                // rfind with position 0 can match at the very start alone, so this is a prefix
                // test; the rest of the line stays free to change.
                EXPECT_EQ(notice->get<platform::Text>()->text.rfind(c.starts, 0), 0u)
                    << notice->get<platform::Text>()->text;
            }
        }
    }
}

}  // namespace
