#pragma once
// The fuzz targets: each takes one input and checks what must hold for any
// input, aborting when it does not. libFuzzer drives them (FuzzMain.cpp,
// scripts/fuzz); the test suite replays every seed and every finding in
// fuzz/corpus/TARGET/ so a crash once found stays a test case.
#include <cstddef>
#include <cstdint>

namespace fuzz {

using Run = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the folder of its corpus
    Run run;
};

// The settings line, read and written back.
int settingsLine(const std::uint8_t* data, std::size_t size);
// A top-list file, read, with a finished game added when the first byte is odd.
int topList(const std::uint8_t* data, std::size_t size);
// A saved-game line, restored and written back.
int savedGame(const std::uint8_t* data, std::size_t size);
// The banner list reply and the cache file names it gives.
int bannerReply(const std::uint8_t* data, std::size_t size);
// Picture bytes through the header check and the decoders.
int picture(const std::uint8_t* data, std::size_t size);
// A replay as a player (or anyone) may send it: read, and written back the same.
int replay(const std::uint8_t* data, std::size_t size);
// What a rating server answers (a top list, a rank), as the game reads it.
int ratingAnswer(const std::uint8_t* data, std::size_t size);
// Bytes a client sends the servers' HTTP front, in pieces, through its request reader.
int httpRequest(const std::uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"settings_line", settingsLine}, {"top_list", topList},   {"saved_game", savedGame},
    {"banner_reply", bannerReply},   {"picture", picture},    {"replay", replay},
    {"rating_answer", ratingAnswer}, {"http_request", httpRequest},
};

}  // namespace fuzz
