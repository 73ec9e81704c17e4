// Messages by name are checked here rather than at run time: a misspelt name
// would otherwise pass as a debug line and do nothing. The game's sources are
// read as text: every name sent, invoked or bound to a button must be an
// operation of some class, and every registered operation must be reached by
// name somewhere (one that is only called directly is a plain method).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Names {
    std::map<std::string, std::set<std::string>> registered;  // name -> classes
    std::map<std::string, std::set<std::string>> sent;        // name -> files
};

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The name literals of one call: the first string argument, and the other
// branch when it is a choice ("a" : "b").
void namesOfCall(const std::string& text, size_t from, const std::string& file, Names& out) {
    size_t end = text.find(';', from);
    std::string args = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    static const std::regex first(R"rx("(\w*)")rx");
    static const std::regex other(R"rx(^\s*:\s*"(\w*)")rx");
    std::smatch m;
    if (!std::regex_search(args, m, first)) return;
    out.sent[m[1]].insert(file);
    std::string rest = m.suffix();
    if (std::smatch o; std::regex_search(rest, o, other)) out.sent[o[1]].insert(file);
}

Names scanSources() {
    Names n;
    static const std::regex op(R"rx("(\w+)",\s*&(\w+)::\w+)rx");
    static const std::regex call(R"rx(\b(send|invoke|toLogic)\()rx");
    for (auto& entry : fs::recursive_directory_iterator(fs::path(SIXPOCKETS_SOURCE_DIR) / "src")) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = read(entry.path());
        std::string file = entry.path().lexically_relative(SIXPOCKETS_SOURCE_DIR).string();
        for (std::sregex_iterator it(text.begin(), text.end(), op), e; it != e; ++it)
            n.registered[(*it)[1]].insert((*it)[2]);
        // The engine forwards names it was given; only the game names them.
        if (file.rfind("src/platform/", 0) == 0) continue;
        for (std::sregex_iterator it(text.begin(), text.end(), call), e; it != e; ++it)
            namesOfCall(text, static_cast<size_t>(it->position() + it->length()), file, n);
    }
    return n;
}

const Names& names() {
    static const Names n = scanSources();
    return n;
}

TEST(Operations, TheScanSeesTheTableAndItsMessages) {
    // Guards the two checks below against passing on an empty scan.
    EXPECT_TRUE(names().registered.count("setShoot"));
    EXPECT_TRUE(names().sent.count("setShoot"));
    EXPECT_TRUE(names().sent.count("sndPocket"));
}

TEST(Operations, EveryNameSentIsAnOperationOfSomeClass) {
    for (auto& [name, files] : names().sent)
        EXPECT_TRUE(names().registered.count(name)) << '"' << name << "\" is sent from " << *files.begin()
                                                    << " but no class has that operation";
}

TEST(Operations, EveryRegisteredOperationIsReachedByName) {
    for (auto& [name, classes] : names().registered)
        EXPECT_TRUE(names().sent.count(name)) << *classes.begin() << "::" << name
                                              << " is registered but never sent by name: make it a plain method";
}

}  // namespace
