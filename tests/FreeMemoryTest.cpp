// Free pages below a block still in use go back to the system only when asked:
// the front end asks after each scene load, so a long run does not keep the
// highest mark its heap reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FreeMemory.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIXPOCKETS_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SIXPOCKETS_OWN_ALLOCATOR 1
#endif

[[maybe_unused]] double residentAnonMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    }
    return -1;
}

TEST(FreeMemory, PagesFreedBelowALiveBlockGoBack) {
#if defined(SIXPOCKETS_OWN_ALLOCATOR) || !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's own allocator keeps such pages";
#else
    // 64 MiB in blocks small enough to come from the heap, not from mmap; every
    // other one is freed: holes between blocks still in use, which no free()
    // can give back.
    std::vector<char*> blocks;
    for (int i = 0; i < 1024; ++i) {
        char* b = static_cast<char*>(std::malloc(64 * 1024));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, 64 * 1024);
        blocks.push_back(b);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
    const double before = residentAnonMiB();
    EXPECT_TRUE(platform::returnFreeMemory());
    const double after = residentAnonMiB();
    for (std::size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
    EXPECT_LT(after, before - 24) << "resident " << before << " MiB before, " << after << " MiB after";
#endif
}

}  // namespace
