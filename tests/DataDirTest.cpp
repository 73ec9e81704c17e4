// Where the files go and what happens when they cannot: the data directory
// from the environment, failed writes that say so, and leftover temporary
// files of a killed run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "game/SettingsFile.h"
#include "platform/DataDir.h"
#include "platform/DataLock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "support/GameProcess.h"
#include "support/Harness.h"

namespace {

namespace dd = platform::dataDir;
namespace lock = platform::dataLock;
namespace files = platform::files;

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
    for (auto& e : std::filesystem::directory_iterator(h.dataDir()))
        EXPECT_FALSE(files::isTemporaryName(e.path().filename().string())) << "a failed write leaves no temporary file";
}

// What a crash left: the holder of the lock removes its own old temporary
// files and nothing else, never through a link.
TEST(DataDir, LeftoverTemporaryFilesAreRemovedButNothingElse) {
    support::Harness h;
    h.writeFile("outside", "not the game's\n");
    h.writeFile("topdata_v3.svd", "kept\n");
    h.writeFile("topdata_v3.svd.tmp", "half a wri");            // an older version's name
    h.writeFile("vardata_v3.svd.Ab12Cd.tmp", "0&0&Tr");        // ours
    h.writeFile("fresh.jpg.Zz99Yy.tmp", "being written");      // changed after the lock
    ASSERT_EQ(::mkdir(h.file("gamedata_v3.svd.tmp").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(h.file("outside").c_str(), h.file("link.Qq11Ww.tmp").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        h.writeFile("theirs.Xx22Cc.tmp", "another user's");
        ASSERT_EQ(::chown(h.file("theirs.Xx22Cc.tmp").c_str(), 65534, 65534), 0);
    }
    // Everything but "fresh" is older than the lock.
    timespec old[2] = {{1000, 0}, {1000, 0}};
    for (const char* name : {"topdata_v3.svd.tmp", "vardata_v3.svd.Ab12Cd.tmp", "theirs.Xx22Cc.tmp"})
        ::utimensat(AT_FDCWD, h.file(name).c_str(), old, 0);

    auto other = lock::take(h.dataDir());
    auto mine = lock::take(h.dataDir());
    ASSERT_EQ(mine.result, lock::Result::OtherCopy);
    EXPECT_EQ(lock::removeLeftovers(h.dataDir(), mine), 0) << "only the holder clears";
    lock::release(other);
    mine = lock::take(h.dataDir());
    ASSERT_EQ(mine.result, lock::Result::Held);
    timespec future[2] = {{mine.takenAt.tv_sec + 5, 0}, {mine.takenAt.tv_sec + 5, 0}};
    ::utimensat(AT_FDCWD, h.file("fresh.jpg.Zz99Yy.tmp").c_str(), future, 0);
    EXPECT_EQ(lock::removeLeftovers(h.dataDir(), mine), 2);
    lock::release(mine);

    EXPECT_FALSE(std::filesystem::exists(h.file("topdata_v3.svd.tmp")));
    EXPECT_FALSE(std::filesystem::exists(h.file("vardata_v3.svd.Ab12Cd.tmp")));
    EXPECT_TRUE(std::filesystem::exists(h.file("fresh.jpg.Zz99Yy.tmp"))) << "newer than the lock";
    EXPECT_TRUE(std::filesystem::is_symlink(h.file("link.Qq11Ww.tmp"))) << "a link is not ours to remove";
    EXPECT_TRUE(std::filesystem::is_directory(h.file("gamedata_v3.svd.tmp"))) << "a folder is not ours to remove";
    if (root) {
        EXPECT_TRUE(std::filesystem::exists(h.file("theirs.Xx22Cc.tmp"))) << "another user's file";
    }
    EXPECT_EQ(h.readFile("topdata_v3.svd"), "kept\n");
    EXPECT_EQ(h.readFile("outside"), "not the game's\n");
}

// A link planted where the old writer put its temporary file, or in place of
// the file itself: the write replaces the name in the folder, and the file the
// link points at stays as it was.
TEST(DataDir, APlantedLinkNeverRedirectsAWrite) {
    support::Harness h;
    const std::string target = h.file("elsewhere");
    for (const char* name : {"vardata_v3.svd", "topdata_v3.svd", "gamedata_v3.svd"}) {
        SCOPED_TRACE(name);
        h.writeFile("elsewhere", "precious\n");
        for (const std::string& link : {h.file(name) + ".tmp", h.file(name)}) {
            std::filesystem::remove(link);
            ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        }
        ASSERT_TRUE(platform::files::writeText(h.file(name), "0\n"));
        EXPECT_EQ(h.readFile("elsewhere"), "precious\n");
        EXPECT_FALSE(std::filesystem::is_symlink(h.file(name)));
        EXPECT_EQ(h.readFile(name), "0\n");
        EXPECT_TRUE(std::filesystem::is_symlink(h.file(name) + ".tmp")) << "not followed, not removed";
    }
    for (auto& e : std::filesystem::directory_iterator(h.dataDir())) {
        const std::string n = e.path().filename().string();
        if (platform::files::isTemporaryName(n)) {
            EXPECT_TRUE(e.is_symlink()) << n << " left behind";
        }
    }
}

// The same with the real binary playing whole games: its start-up clean-up
// and every write pass the planted links by.
TEST(DataDir, TheGameWritesNothingThroughLinksPlantedInItsFolder) {
    support::Harness h;
    const std::string dir = h.file("data");
    std::filesystem::create_directories(dir);
    h.writeFile("elsewhere", "precious\n");
    for (const char* name : {"vardata_v3.svd", "topdata_v3.svd", "gamedata_v3.svd"})
        ASSERT_EQ(::symlink(h.file("elsewhere").c_str(), (dir + "/" + name + ".tmp").c_str()), 0);
    const pid_t pid = support::spawnGame(
        {{"--headless", "--fast", "--autoplay", "--seed", "4", "--quit-after", "2000", "--data-dir", dir}, {}, {}, {}, {}});
    ASSERT_GT(pid, 0);
    const auto exit = support::waitGame(pid);
    EXPECT_TRUE(exit.exited && exit.code == 0);
    EXPECT_EQ(h.readFile("elsewhere"), "precious\n");
    for (const char* name : {"vardata_v3.svd", "topdata_v3.svd", "gamedata_v3.svd"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + name + ".tmp"));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir + "/" + name)));
    }
    EXPECT_NE(h.readFile("data/topdata_v3.svd").find("&Player&"), std::string::npos) << "a game was played and written";
}

TEST(DataDir, ASecondCopyOnTheFolderFindsTheLockTaken) {
    support::Harness h;
    auto first = lock::take(h.dataDir());
    ASSERT_EQ(first.result, lock::Result::Held) << first.error;
    auto second = lock::take(h.dataDir());
    EXPECT_EQ(second.result, lock::Result::OtherCopy);
    lock::release(first);
    auto third = lock::take(h.dataDir());
    EXPECT_EQ(third.result, lock::Result::Held) << "the lock goes with its holder";
    lock::release(third);

    // A link in the lock's place is not followed: no lock, its target untouched.
    h.writeFile("elsewhere", "precious\n");
    std::filesystem::remove(h.file("sixpockets.lock"));
    ASSERT_EQ(::symlink(h.file("elsewhere").c_str(), h.file("sixpockets.lock").c_str()), 0);
    auto linked = lock::take(h.dataDir());
    EXPECT_EQ(linked.result, lock::Result::NoLock);
    EXPECT_EQ(h.readFile("elsewhere"), "precious\n");
}

// A copy that does not hold the folder writes nothing and says so; with no
// fit folder nothing is read either.
TEST(DataDir, WithoutSavingNothingIsWrittenAndItIsLogged) {
    support::Harness h;
    h.writeFile("topdata_v3.svd", "the other copy's\n");
    struct Restore {
        ~Restore() { files::setSaving(files::Saving::On); }
    } restore;
    files::setSaving(files::Saving::OtherCopy, "another copy of the game uses " + h.dataDir());
    EXPECT_FALSE(files::writeText(h.file("topdata_v3.svd"), "mine\n"));
    EXPECT_FALSE(files::writeText(h.file("gamedata_v3.svd"), "0\n"));
    EXPECT_EQ(h.readFile("topdata_v3.svd"), "the other copy's\n");
    EXPECT_FALSE(std::filesystem::exists(h.file("gamedata_v3.svd")));
    EXPECT_TRUE(platform::log::contains("not saved: " + h.file("topdata_v3.svd") + " (another copy"));
    ASSERT_TRUE(files::readLines(h.file("topdata_v3.svd")));

    files::setSaving(files::Saving::Off, "unfit");
    EXPECT_FALSE(files::exists(h.file("topdata_v3.svd")));
    EXPECT_FALSE(files::readLines(h.file("topdata_v3.svd")));
}

// The fallback folder in the shared temporary folder: made private, and
// refused when anyone else could have made or entered it first. Refused, the
// game runs without saving and a link planted inside leads nowhere.
TEST(DataDir, TheFallbackFolderIsUsedOnlyWhenPrivateAndOurOwn) {
    support::Harness h;
    const unsigned me = ::geteuid();
    const std::string fresh = h.file("sixpockets-fresh");
    EXPECT_EQ(dd::unfitFallback(fresh, me), "");
    struct stat st{};
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dd::unfitFallback(fresh, me), "") << "a second run finds it fit";

    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        unsigned uid;
        const char* why;
    };
    const Case cases[] = {
        {"open to all", [](const std::string& d) { ::mkdir(d.c_str(), 0700); ::chmod(d.c_str(), 0777); }, me,
         "open to other users (mode 0777)"},
        {"group may enter", [](const std::string& d) { ::mkdir(d.c_str(), 0700); ::chmod(d.c_str(), 0710); }, me,
         "open to other users (mode 0710)"},
        {"someone else's", [](const std::string& d) { ::mkdir(d.c_str(), 0700); }, me + 1, "belongs to user"},
        {"a link to our own folder", [&](const std::string& d) { ::symlink(fresh.c_str(), d.c_str()); }, me, "is a link"},
        {"a file", [](const std::string& d) { std::ofstream(d) << "x"; }, me, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = h.file(std::string("sixpockets-") + std::to_string(&c - cases));
        c.make(dir);
        EXPECT_NE(dd::unfitFallback(dir, c.uid).find(c.why), std::string::npos) << dd::unfitFallback(dir, c.uid);
    }

    // What main does with a refused folder: saving off, and the settings'
    // link inside it never written through.
    const std::string hostile = h.file("sixpockets-0");  // the first case: open to all
    h.writeFile("victim", "precious\n");
    ASSERT_EQ(::symlink(h.file("victim").c_str(), (hostile + "/vardata_v3.svd").c_str()), 0);
    struct Restore {
        std::string dir;
        ~Restore() {
            files::setSaving(files::Saving::On);
            files::setDataDir(dir);
        }
    } restore{h.dataDir()};
    files::setSaving(files::Saving::Off, dd::unfitFallback(hostile, me));
    files::setDataDir(hostile);
    EXPECT_FALSE(settingsFile::save());
    EXPECT_FALSE(files::exists(files::path("vardata_v3.svd")));
    EXPECT_EQ(h.readFile("victim"), "precious\n");
}

}  // namespace
