// The layers of src/, and the check that keeps every include pointing down.
//
// Each folder right under src/ is a layer. A file may include its own layer
// and the layers below it, never one above or beside it:
//
//   platform   the engine; it knows no game, so it includes only platform.
//   art        pictures, clips and music made by code; only platform.
//   game       the record, tables, scoring and the game's files; platform and
//              game (no art: nothing in the record is drawn or heard).
//   table, menu, startup, audio
//              the screens' components; platform, art and game, each its own
//              folder too (table/screens is the table's), never each other:
//              what one needs of another goes through messages by name or
//              down into game.
//   scenes     the scenes as data, binding the components above; every layer
//              but app.
//   app        what assembles the game (main, boot, the built-in player); it
//              alone may include everything.
//
// An include is checked by its first path component, in quotes or angle
// brackets; a quoted include must name a layer, so no relative path slips
// past the rule. A file in a folder the rule does not name fails too: a new
// layer gets its line here first. There is no list of exceptions: code that
// needs one belongs in another layer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>>& allowedIncludes() {
    static const std::set<std::string> below = {"platform", "art", "game"};
    static const std::map<std::string, std::set<std::string>> rule = [] {
        std::map<std::string, std::set<std::string>> r;
        r["platform"] = {"platform"};
        r["art"] = {"platform", "art"};
        r["game"] = {"platform", "game"};
        for (const char* screen : {"table", "menu", "startup", "audio"}) {
            r[screen] = below;
            r[screen].insert(screen);
        }
        r["scenes"] = {"platform", "art", "game", "table", "menu", "startup", "audio", "scenes"};
        r["app"] = r["scenes"];
        r["app"].insert("app");
        return r;
    }();
    return rule;
}

// One include that breaks the rule, as "src/game/X.cpp:12: #include ..." plus why.
std::vector<std::string> layerViolations(const fs::path& root) {
    const auto& rule = allowedIncludes();
    std::vector<std::string> found;
    const fs::path src = root / "src";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string where = file.lexically_relative(root).string();
        const std::string layer = file.lexically_relative(src).begin()->string();
        auto own = rule.find(layer);
        if (own == rule.end()) {
            found.push_back(where + ": the folder src/" + layer + " is no layer of the rule");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            size_t p = line.find_first_not_of(" \t");
            if (p == std::string::npos || line[p] != '#') continue;
            p = line.find_first_not_of(" \t", p + 1);
            if (p == std::string::npos || line.compare(p, 7, "include") != 0 || line.compare(p, 12, "include_next") == 0)
                continue;
            p = line.find_first_of("\"<", p + 7);
            if (p == std::string::npos) continue;
            const char close = line[p] == '"' ? '"' : '>';
            const size_t end = line.find(close, p + 1);
            if (end == std::string::npos) continue;
            const std::string target = line.substr(p + 1, end - p - 1);
            const std::string first = target.substr(0, target.find('/'));
            const bool isLayer = rule.count(first) > 0;
            std::string why;
            if (isLayer && !own->second.count(first))
                why = layer + " may not include " + first;
            else if (!isLayer && close == '"')
                why = "a quoted include names its layer";
            if (!why.empty()) found.push_back(where + ":" + std::to_string(number) + ": " + line + "  (" + why + ")");
        }
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(Layers, EveryIncludeInSrcPointsDown) {
    auto found = layerViolations(SIXPOCKETS_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << joined(found);
}

// The check itself, on a small tree: it must name the file and line of each
// arrow that runs up or sideways, and pass the ones that run down.
class LayersFixture : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("sixpockets-layers-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
};

TEST_F(LayersFixture, NamesTheFileAndLineOfEachArrowAgainstTheRule) {
    struct Case {
        const char* file;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"src/platform/A.cpp", "#include \"platform/B.h\"", true},
        {"src/platform/sdl/C.cpp", "#include \"game/GameRecord.h\"", false},
        {"src/art/D.cpp", "#include \"game/E.h\"", false},
        {"src/game/F.cpp", "#include \"table/Ball.h\"", false},
        {"src/game/G.cpp", "#include \"art/Canvas.h\"", false},
        {"src/game/H.cpp", "#include <scenes/Scenes.h>", false},
        {"src/table/I.cpp", "#include \"menu/MenuController.h\"", false},
        {"src/table/screens/J.cpp", "#include \"table/TableController.h\"", true},
        {"src/audio/K.cpp", "#include \"art/Sounds.h\"", true},
        {"src/menu/L.cpp", "  #  include \"startup/StartupController.h\"", false},
        {"src/startup/M.cpp", "#include \"Local.h\"", false},
        {"src/scenes/N.cpp", "#include \"table/Ball.h\"", true},
        {"src/scenes/O.cpp", "#include \"app/Boot.h\"", false},
        {"src/app/P.cpp", "#include \"scenes/Scenes.h\"", true},
        {"src/game/Q.cpp", "#include <vector>", true},
    };
    for (const auto& c : cases) write(c.file, std::string("// a file\n") + c.include + "\n");
    const std::string report = joined(layerViolations(root));
    for (const auto& c : cases) {
        const std::string at = std::string(c.file) + ":2: " + c.include;
        EXPECT_EQ(report.find(at) == std::string::npos, c.allowed) << c.file << "\n" << report;
    }
}

TEST_F(LayersFixture, AFolderOutsideTheRuleFails) {
    write("src/physics/World.cpp", "#include \"platform/Math.h\"\n");
    const std::string report = joined(layerViolations(root));
    EXPECT_NE(report.find("src/physics/World.cpp: the folder src/physics is no layer of the rule"), std::string::npos)
        << report;
}

}  // namespace
