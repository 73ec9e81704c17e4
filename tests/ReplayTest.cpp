// The replay's format: what the writer gives the reader takes back whole, and
// the reader refuses everything else with a reason.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "game/Replay.h"

namespace {

// A valid replay that the tests below write, read back and damage. The refusal cases search for
// its written values, such as the score, the level types and the first strike, so a change here
// must be matched in their search texts.
replay::Replay sample() {
    replay::Replay r;
    r.version = "3.12";
    r.seed = std::numeric_limits<std::uint64_t>::max();  // beyond what a double holds
    // The literal part is 12 characters, which the filler brings to exactly kMaxTokenBytes. It
    // mixes upper and lower case, digits and the accepted punctuation, and one more character
    // makes it too long.
    r.token = "v1.AZaz09-_." + std::string(replay::kMaxTokenBytes - 12, 'x');  // the longest there is
    r.daily = true;
    r.difficulty = 2;
    r.bonusType = 4;
    r.levelTypes = {1, 2, 2, 1, 2, 1, 1};
    r.aimHelpPause = true;
    // Unlike aimHelpPause, so a reader that mixed up the two flags would fail the comparison.
    r.centreHelp = false;
    r.score = 2345;
    // Angles that have no short decimal form, and the smallest power above zero.
    r.moves = {replay::Strike::of(90.0f, 5.0f), replay::Strike::of(std::nextafter(37.1f, 90.0f), 1.0e-30f),
               replay::Strike::of(-1234.567f, 9.0f), replay::VideoBall{}, replay::Strike::of(0.0f, 2.5f)};
    return r;
}

// Compares the whole struct first, then writes the replay that was read and expects the same text,
// so neither direction can lose anything unnoticed.
TEST(ReplayFormat, WhatIsWrittenReadsBackBitForBit) {
    auto r = sample();
    std::string json = replay::write(r);
    auto back = replay::read(json);
    ASSERT_TRUE(back.replay) << back.error;
    EXPECT_EQ(*back.replay, r);
    auto s = std::get<replay::Strike>(back.replay->moves[1]);
    // The angle is one float step above 37.1f. Rounding to a short decimal on the way would lose
    // that step, and the comparison is exact.
    EXPECT_EQ(s.angle(), std::nextafter(37.1f, 90.0f));
    EXPECT_EQ(replay::write(*back.replay), json);
}

TEST(ReplayFormat, TakesWhitespaceAndAnyFieldOrder) {
    // Format comes last here, so the reader cannot count on seeing it before the other fields. A
    // strike is written as the bits of its two floats: 1119092736 is 0x42B40000, or 90.0f, and
    // 1084227584 is 0x40A00000, or 5.0f.
    std::string json = R"( { "moves" : [ [ 1119092736 , 1084227584 ] ] , "score":0, "continued":false,
        "magnet":true, "centreHelp":true, "aimHelpPause":true, "levelTypes":[1,2,1,2,1,2,1],
        "bonusType":0, "difficulty":0, "daily":false, "token":"", "seed":"0", "version":"3.12", "format":2 }
    )";
    auto r = replay::read(json);
    ASSERT_TRUE(r.replay) << r.error;
    EXPECT_EQ(r.replay->token, "") << "an offline game";
    ASSERT_EQ(r.replay->moves.size(), 1u);
    EXPECT_EQ(std::get<replay::Strike>(r.replay->moves[0]).angle(), 90.0f);
    EXPECT_EQ(std::get<replay::Strike>(r.replay->moves[0]).power(), 5.0f);
}

// Changes the first match only. A search text that is not found fails the test, so a case cannot
// go on unnoticed with an undamaged replay after the written form changes.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST(ReplayFormat, RefusesAnythingElseWithAReason) {
    // The search texts below contain no spaces and rely on the writer's compact form and field
    // order.
    const std::string good = replay::write(sample());
    // Powers and angles travel as unsigned bit patterns, so bad floats are built the same way.
    // 11.0f becomes 1093664768, and -1.0f becomes 3212836864: the sign is the top bit, not a minus
    // in the text.
    const std::string powerNaN = std::to_string(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()));
    const std::string angleInf = std::to_string(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()));
    const std::string power11 = std::to_string(std::bit_cast<std::uint32_t>(11.0f));
    const std::string powerNeg = std::to_string(std::bit_cast<std::uint32_t>(-1.0f));
    // What the game wrote before tokens: refused by its format, not mistaken for an offline game.
    const std::string formatOne =
        R"({"format":1,"version":"3.12","seed":"1","difficulty":0,"bonusType":0,"levelTypes":[1,2,1,2,1,2,1],)"
        R"("aimHelpPause":true,"centreHelp":true,"magnet":true,"continued":false,"score":5,"moves":[]})";
    // With the token cleared, the field has a short fixed text that can be cut out whole, which
    // shows that even an offline game must carry it.
    auto offline = sample();
    offline.token.clear();
    struct Case {
        const char* what;
        std::string json;
        const char* reason;
    };
    // Each edit aims at one rule and keeps the rest plausible. The seed one past the 64-bit
    // maximum differs in its last digit, 4294967296 is the first value that needs 33 bits, and a
    // space in place of the token's dot leaves the length as it was. Where a string becomes a
    // number, an extra "x" field takes up the old text, so the wrong type is what the reader meets
    // first.
    const Case cases[] = {
        {"empty", "", "expected '{'"},
        {"truncated", good.substr(0, good.size() / 2), ""},
        {"last brace missing", good.substr(0, good.size() - 1), "expected"},
        {"data after it", good + "{}", "data after the replay"},
        {"unknown field", replaced(good, "\"magnet\"", "\"magnets\""), "unknown field"},
        {"field twice", replaced(good, "\"score\":2345", "\"score\":2345,\"score\":1"), "given twice"},
        {"field missing", replaced(good, ",\"magnet\":true", ""), "missing"},
        {"format 1", replaced(good, "\"format\":2", "\"format\":1"), "out of range"},
        {"format 3", replaced(good, "\"format\":2", "\"format\":3"), "out of range"},
        {"a format 1 replay", formatOne, "out of range"},
        {"token missing", replaced(good, "\"token\":\"v1.", "\"tokens\":\"v1."), "unknown field"},
        {"no token field", replaced(replay::write(offline), ",\"token\":\"\"", ""), "field \"token\" missing"},
        {"token too long", replaced(good, "\"v1.", "\"v1.x"), "too long"},
        {"token with a space", replaced(good, "\"v1.", "\"v1 "), "bad token"},
        {"token with a slash", replaced(good, "\"v1.", "\"v1/"), "bad token"},
        {"token as a number", replaced(good, "\"token\":\"", "\"token\":1,\"x\":\""), "expected '\"'"},
        {"daily as a string", replaced(good, "\"daily\":true", "\"daily\":\"true\""), "true or false"},
        {"difficulty 3", replaced(good, "\"difficulty\":2", "\"difficulty\":3"), "out of range"},
        {"six level types", replaced(good, "[1,2,2,1,2,1,1]", "[1,2,2,1,2,1]"), "expected"},
        {"level type 3", replaced(good, "[1,2,2,1,2,1,1]", "[1,2,2,1,2,1,3]"), "out of range"},
        {"negative score", replaced(good, "\"score\":2345", "\"score\":-5"), "out of range"},
        {"fractional score", replaced(good, "\"score\":2345", "\"score\":2345.5"), "whole number"},
        {"exponent", replaced(good, "\"score\":2345", "\"score\":2e3"), "whole number"},
        {"leading zero", replaced(good, "\"score\":2345", "\"score\":02345"), "leading zero"},
        {"huge number", replaced(good, "\"score\":2345", "\"score\":99999999999999999999999"), "too long"},
        {"seed as a number", replaced(good, "\"seed\":\"", "\"seed\":1,\"x\":\""), "expected '\"'"},
        {"seed too big", replaced(good, "18446744073709551615", "18446744073709551616"), "seed out of range"},
        {"seed not digits", replaced(good, "18446744073709551615", "1844674407370955161x"), "bad seed"},
        {"escape in a string", replaced(good, "\"3.12\"", "\"3\\u002e12\""), "unexpected character"},
        {"control character", replaced(good, "\"3.12\"", "\"3.\t12\""), "unexpected character"},
        {"bad version", replaced(good, "\"3.12\"", "\"3 12\""), "bad version"},
        {"bool as number", replaced(good, "\"magnet\":true", "\"magnet\":1"), "true or false"},
        {"NaN power", replaced(good, "[1119092736,1084227584]", "[1119092736," + powerNaN + "]"), "power"},
        {"power 11", replaced(good, "[1119092736,1084227584]", "[1119092736," + power11 + "]"), "power"},
        {"negative power", replaced(good, "[1119092736,1084227584]", "[1119092736," + powerNeg + "]"), "power"},
        {"zero power", replaced(good, "[1119092736,1084227584]", "[1119092736,0]"), "power"},
        {"infinite angle", replaced(good, "[1119092736,1084227584]", "[" + angleInf + ",1084227584]"), "angle"},
        {"bits beyond 32", replaced(good, "[1119092736,1084227584]", "[4294967296,1084227584]"), "out of range"},
        {"three numbers", replaced(good, "[1119092736,1084227584]", "[1119092736,1084227584,1]"), "expected ']'"},
        {"unknown move", replaced(good, "\"video\"", "\"cheat\""), "unknown move"},
        {"nested deeper", replaced(good, "[1119092736,1084227584]", "[[1119092736],1084227584]"), "expected a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = replay::read(c.json);
        EXPECT_FALSE(r.replay);
        // The reason is matched as a part of the message, so the wording around it may change
        // freely.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// Checks the limit on moves from both sides, then the limit on bytes. The two must fit together: a
// replay with the most moves may not exceed kMaxBytes.
TEST(ReplayFormat, RefusesTooManyMovesAndTooManyBytes) {
    auto r = sample();
    r.moves.assign(replay::kMaxMoves, replay::Strike::of(1.0f, 1.0f));
    std::string most = replay::write(r);
    EXPECT_LE(most.size(), replay::kMaxBytes);
    EXPECT_TRUE(replay::read(most).replay) << "the most moves allowed fit";
    // One move past the limit. The error must name the moves, so this text has to be refused for
    // its count and not for its size.
    r.moves.push_back(replay::Strike::of(1.0f, 1.0f));
    auto more = replay::read(replay::write(r));
    EXPECT_FALSE(more.replay);
    EXPECT_NE(more.error.find("too many moves"), std::string::npos) << more.error;

    // The longest strikes there are still fit: 25 bytes each.
    r.moves.assign(replay::kMaxMoves, replay::Strike::of(-1.0e6f, 9.99f));
    // A 32-bit pattern has at most ten digits, and both numbers of this strike use all ten, so no
    // other strike is written longer.
    EXPECT_LE(replay::write(r).size(), replay::kMaxBytes);

    // Spaces after a replay are allowed and the part before them was accepted above, which leaves
    // the size as the one ground for refusal.
    std::string padded = most + std::string(replay::kMaxBytes, ' ');
    auto big = replay::read(padded);
    EXPECT_FALSE(big.replay);
    EXPECT_NE(big.error.find("larger than"), std::string::npos) << big.error;
}

}  // namespace
