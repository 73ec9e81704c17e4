// Where the files go and what happens when they cannot: the data directory
// from the environment, failed writes that say so, and leftover temporary
// files of a killed run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/DataDir.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/Harness.h"

namespace {

namespace dd = platform::dataDir;

TEST(DataDir, EmptyOrRelativeVariablesCountAsUnset) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        const char* accountHome;
        const char* expected;
    };
    const Case cases[] = {
        {"xdg first", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/home/a", "/x/data/Velmora/SixPockets"},
        {"home", {{"HOME", "/home/p"}}, "/home/a", "/home/p/.local/share/Velmora/SixPockets"},
        {"empty xdg", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "", "/home/p/.local/share/Velmora/SixPockets"},
        {"relative xdg", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}}, "", "/home/p/.local/share/Velmora/SixPockets"},
        {"xdg is the root", {{"XDG_DATA_HOME", "/"}, {"HOME", "/home/p"}}, "", "/home/p/.local/share/Velmora/SixPockets"},
        {"both empty", {{"XDG_DATA_HOME", ""}, {"HOME", ""}}, "/home/a", "/home/a/.local/share/Velmora/SixPockets"},
        {"both empty, no account", {{"XDG_DATA_HOME", ""}, {"HOME", ""}}, "", ""},
        {"relative home", {{"HOME", "p"}}, "", ""},
        {"home is the root", {{"HOME", "/"}}, "", "/.local/share/Velmora/SixPockets"},
        {"nothing", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string dir = dd::fromEnvironment(env, c.accountHome);
        EXPECT_EQ(dir, c.expected);
        if (!dir.empty()) {
            EXPECT_FALSE(dd::tooCloseToRoot(dir));
        }
    }
}

TEST(DataDir, TheRootAndFoldersRightUnderItAreRefused) {
    for (const char* dir : {"", "/", "//", "/tmp", "/tmp/", "/Velmora", "/tmp/x/..", "/./tmp/.", "/tmp/../etc"})
        EXPECT_TRUE(dd::tooCloseToRoot(dir)) << dir;
    for (const char* dir : {"/tmp/sp", "/Velmora/SixPockets", "/home/p/.local/share/Velmora/SixPockets", "data"})
        EXPECT_FALSE(dd::tooCloseToRoot(dir)) << dir;
}

// The data path is a file (a read-only folder is no test when CI runs as
// root): every write fails, and each failure names the path and the reason.
TEST(DataDir, AFailedWriteIsLoggedWithPathAndReason) {
    support::Harness h;
    h.writeFile("blocker", "a file where a folder should be");
    const std::string target = h.file("blocker") + "/topdata_v3.svd";
    EXPECT_FALSE(platform::files::writeText(target, "1250&BotQuorlin\n"));
    EXPECT_TRUE(platform::log::contains("could not write " + target + ": create: Not a directory"));

    const std::string good = h.file("vardata_v3.svd");
    platform::files::failNextWrite();
    EXPECT_FALSE(platform::files::writeText(good, "0&0&True&True&0&0&False&0&0&0\n"));
    EXPECT_TRUE(platform::log::contains("could not write " + good + ": "));
    EXPECT_FALSE(platform::files::exists(good + ".tmp")) << "a failed write leaves no temporary file";
}

TEST(DataDir, LeftoverTemporaryFilesAreRemovedButNothingElse) {
    support::Harness h;
    h.writeFile("topdata_v3.svd", "kept\n");
    h.writeFile("topdata_v3.svd.tmp", "half a wri");
    ASSERT_EQ(::mkdir(h.file("gamedata_v3.svd.tmp").c_str(), 0755), 0);
    platform::files::removeLeftoverTemporary(h.file("topdata_v3.svd"));
    platform::files::removeLeftoverTemporary(h.file("gamedata_v3.svd"));
    platform::files::removeLeftoverTemporary(h.file("vardata_v3.svd"));
    EXPECT_FALSE(platform::files::exists(h.file("topdata_v3.svd.tmp")));
    EXPECT_EQ(h.readFile("topdata_v3.svd"), "kept\n");
    struct stat st{};
    EXPECT_EQ(::stat(h.file("gamedata_v3.svd.tmp").c_str(), &st), 0) << "a folder is not ours to remove";
}

}  // namespace
