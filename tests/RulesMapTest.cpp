// docs/rules.md names, for each rule of the game, the file and the function
// that own it. This keeps the page true: every function it names is defined
// in the file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MapLine {
    int number = 0;
    std::string file;
    std::string function;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text between the first and second backtick of a table cell, or "".
std::string inBackticks(const std::string& cell) {
    size_t a = cell.find('`');
    size_t b = a == std::string::npos ? a : cell.find('`', a + 1);
    return b == std::string::npos ? "" : cell.substr(a + 1, b - a - 1);
}

// Rows "| rule | `file` | `function` |" of the page's tables.
std::vector<MapLine> mapLines(const std::string& page) {
    std::vector<MapLine> out;
    std::istringstream in(page);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        for (size_t at = 1, bar; (bar = line.find(" |", at)) != std::string::npos; at = bar + 2)
            cells.push_back(line.substr(at, bar - at));
        if (cells.size() != 3) continue;
        MapLine m{number, inBackticks(cells[1]), inBackticks(cells[2])};
        if (!m.file.empty() && !m.function.empty()) out.push_back(m);
    }
    return out;
}

// A definition starts at column 0 in this code (namespaces are not indented),
// so a line that begins with a type and carries `name(` defines it; calls sit
// inside bodies, indented.
bool definesAtColumnZero(const std::string& source, const std::string& name) {
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '/' || line[0] == '#') continue;
        size_t at = line.find(name + "(");
        if (at != std::string::npos && at > 0 && (line[at - 1] == ' ' || line[at - 1] == '*' || line[at - 1] == '&'))
            return true;
    }
    return false;
}

// `Class::function` is defined as written; `space::function` is defined bare
// inside `namespace space {`; a bare name is defined bare.
bool defines(const std::string& source, const std::string& function) {
    if (definesAtColumnZero(source, function)) return true;
    size_t cut = function.rfind("::");
    if (cut == std::string::npos) return false;
    const std::string space = function.substr(0, cut), bare = function.substr(cut + 2);
    return source.find("namespace " + space + " {") != std::string::npos && definesAtColumnZero(source, bare);
}

TEST(RulesMap, EveryNamedFunctionIsDefinedInItsFile) {
    const fs::path root = SIXPOCKETS_SOURCE_DIR;
    const auto lines = mapLines(readAll(root / "docs" / "rules.md"));
    ASSERT_FALSE(lines.empty()) << "docs/rules.md lists no rule in the form | rule | `file` | `function` |";
    for (const auto& m : lines) {
        const fs::path file = root / m.file;
        if (!fs::is_regular_file(file)) {
            ADD_FAILURE() << "docs/rules.md:" << m.number << ": no file " << m.file;
            continue;
        }
        EXPECT_TRUE(defines(readAll(file), m.function))
            << "docs/rules.md:" << m.number << ": " << m.file << " defines no " << m.function
            << " (moved or renamed? update the line)";
    }
}

TEST(RulesMap, TheCheckTellsADefinitionFromACall) {
    const std::string source =
        "namespace scoring {\n"
        "int capturePoints(int price) { return price; }\n"
        "}  // namespace scoring\n"
        "void TableController::closeShot() {\n"
        "    scoring::multiBallBonus(2, 3, 1);\n"
        "}\n"
        "platform::Task Ball::AfterPlaying(int n) {}\n"
        "std::string scoreText(int v) {\n";
    struct Case {
        const char* function;
        bool defined;
    };
    const Case cases[] = {
        {"TableController::closeShot", true},     {"Ball::AfterPlaying", true},
        {"scoring::capturePoints", true},         {"scoreText", true},
        {"scoring::multiBallBonus", false},       {"TableController::setShoot", false},
        {"topListFile::capturePoints", false},    {"closeShot", false},
    };
    for (const auto& c : cases) EXPECT_EQ(defines(source, c.function), c.defined) << c.function;
}

TEST(RulesMap, ReadsTheFileAndFunctionOfEachRow) {
    const auto lines = mapLines(
        "| Rule | File | Function |\n"
        "|---|---|---|\n"
        "| A rule, with \"quotes\" | `src/a/B.cpp` | `B::c` |\n"
        "text\n"
        "| Another | `src/d.cpp` | `e` |\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].file, "src/a/B.cpp");
    EXPECT_EQ(lines[0].function, "B::c");
    EXPECT_EQ(lines[1].function, "e");
}

}  // namespace
