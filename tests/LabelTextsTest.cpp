// The labels as the scenes show them, in both languages: the texts that
// must say what their control does.
#include <gtest/gtest.h>

#include <string>

#include "game/GameRecord.h"
#include "game/SceneIds.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "scenes/Scenes.h"
#include "support/Harness.h"

namespace {

// Each table row loads a scene in its own harness, sends the label object a language number and
// compares the text a named object then shows; a missing object or text component comes back as a
// descriptive string, so the comparison fails naming the cause instead of dereferencing null.
std::string textOf(support::Harness& h, const char* name) {
    auto o = h.scene().find(name);
    if (!o) return "(no " + std::string(name) + ")";
    auto t = o->get<platform::Text>();
    return t ? t->text : "(no text on " + std::string(name) + ")";
}

TEST(LabelTexts, TheBannerCloseButtonAndTheAlternatingBonusButtonSayWhatTheyDo) {
    struct Case {
        int scene;
        const char* labels;  // the object carrying the scene's labels
        const char* name;
        int language;
        const char* text;
    } cases[] = {
        {game::scene::kTable, "textGameObject", "Exit_S", 0, "Exit"},
        {game::scene::kTable, "textGameObject", "Exit_S", 1, "Выход"},
        {game::scene::kMenu, "textObject", "FBRating", 0, "Double/Target"},
        {game::scene::kMenu, "textObject", "FBRating", 1, "Double/Target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(c.language));
        // Built inside the loop so that a text set for language 0 cannot satisfy the language 1
        // row.
        support::Harness h;
        scenes::registerScenes();
        h.engine().loadSceneNow(c.scene);
        h.step(2);
        auto labels = h.scene().find(c.labels);
        // Fatal, because the next line dereferences the pointer; a failure here also skips the
        // remaining rows.
        ASSERT_NE(labels, nullptr);
        labels->send("setText", c.language);
        EXPECT_EQ(textOf(h, c.name), c.text);
    }
}

}  // namespace
