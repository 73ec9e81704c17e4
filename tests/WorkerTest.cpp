// The worker thread that takes file writes and picture decodes off the
// frame: writes land in order with the latest content of each file, reads
// see a write before it lands, and quitting loses none of them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Worker.h"
#include "support/Harness.h"

namespace {

namespace files = platform::files;
namespace worker = platform::worker;

struct WorkerThread {
    WorkerThread() { worker::start(); }
    ~WorkerThread() { worker::finish(); }
};

TEST(Worker, WritesLandInOrderWithTheLatestContentAndReadsSeeThemAtOnce) {
    support::Harness h;
    {
        // Outlives the thread, and is set even when an assertion leaves early,
        // so the slow job always ends before the thread is joined.
        std::atomic<bool> release{false};
        WorkerThread thread;
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag = true; }
        } releaseAtExit{release};
        // Held up by a slow job, so the writes below queue behind it.
        worker::post([&] {
            while (!release) std::this_thread::yield();
        });
        for (int i = 1; i <= 50; ++i) {
            ASSERT_TRUE(files::writeText(h.file("topdata_v3.svd"), "v" + std::to_string(i) + "\n"));
            ASSERT_TRUE(files::writeText(h.file("gamedata_v3.svd"), "g" + std::to_string(i) + "\n"));
        }
        EXPECT_FALSE(std::filesystem::exists(h.file("topdata_v3.svd"))) << "not written on the caller's thread";
        // The game reads what it wrote, before the disk has it.
        EXPECT_TRUE(files::exists(h.file("topdata_v3.svd")));
        auto lines = files::readLines(h.file("topdata_v3.svd"));
        ASSERT_TRUE(lines);
        EXPECT_EQ(files::lastLine(*lines), "v50");
        EXPECT_EQ(worker::pending(), 3) << "one job a file, however often it was written";
        release = true;
    }  // finish(): at quit everything queued lands
    EXPECT_EQ(h.readFile("topdata_v3.svd"), "v50\n");
    EXPECT_EQ(h.readFile("gamedata_v3.svd"), "g50\n");
    EXPECT_EQ(worker::pending(), 0);
    for (auto& e : std::filesystem::directory_iterator(h.dataDir()))
        EXPECT_FALSE(files::isTemporaryName(e.path().filename().string())) << e.path();
}

// A decode waiting in the queue lets the writes behind it go first: a
// hostile picture that takes seconds never holds back a finished game.
TEST(Worker, WritesGoBeforeWaitingDecodesAndKeepTheirOrder) {
    support::Harness h;
    std::vector<std::string> order;
    std::mutex m;
    auto note = [&](std::string what) {
        return [&, what] {
            std::lock_guard lock(m);
            order.push_back(what);
        };
    };
    {
        WorkerThread thread;
        std::atomic<bool> release{false};
        worker::post([&] {
            while (!release) std::this_thread::yield();
        });
        worker::post(note("decode 1"), {}, worker::Kind::MayDrop);
        worker::post(note("write 1"));
        worker::post(note("decode 2"), {}, worker::Kind::MayDrop);
        worker::post(note("write 2"));
        release = true;
        for (int i = 0; i < 2000 && worker::pending() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            worker::poll();
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"write 1", "write 2", "decode 1", "decode 2"}));
}

TEST(Worker, AWriteThatFailsOnTheWorkerIsLoggedOnTheMainThread) {
    support::Harness h;
    WorkerThread thread;
    h.writeFile("topdata_v3.svd", "old\n");
    files::failNextWrite();
    ASSERT_TRUE(files::writeText(h.file("topdata_v3.svd"), "new\n"));
    for (int i = 0; i < 2000 && worker::pending() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.step();
    }
    EXPECT_TRUE(platform::log::contains("could not write " + h.file("topdata_v3.svd") + ": test:"));
    EXPECT_EQ(h.readFile("topdata_v3.svd"), "old\n");
    auto lines = files::readLines(h.file("topdata_v3.svd"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(files::lastLine(*lines), "old") << "reads go back to the disk once the write is over";
}

// Without the thread (the browser build, and tests) a job waits for the
// frame and a frame runs one; at quit writes run and decodes are dropped.
TEST(Worker, WithoutTheThreadAFrameRunsOneJobAndQuitKeepsOnlyWrites) {
    support::Harness h;
    std::vector<int> ran, done;
    for (int i = 0; i < 3; ++i)
        worker::post([&ran, i] { ran.push_back(i); }, [&done, i] { done.push_back(i); },
                     i == 2 ? worker::Kind::MayDrop : worker::Kind::MustRun);
    EXPECT_TRUE(ran.empty());
    h.step();
    EXPECT_EQ(ran, std::vector<int>{0});
    EXPECT_EQ(done, std::vector<int>{0});
    worker::finish();
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2})) << "a dropped job is still told";
    EXPECT_EQ(worker::pending(), 0);
}

}  // namespace
