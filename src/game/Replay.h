#pragma once
// A whole game as a replay: what is needed to play it again exactly, through
// the same table code, and nothing a player could not have decided. This owns
// the replay's JSON format, its writer and its reader. The reader faces
// replays sent over the internet: it takes only this format, whole, within
// fixed bounds, and says why it refuses anything else.
//
//   {"format":2,"version":"3.12","seed":"123","token":"...","daily":false,
//    "difficulty":0,"bonusType":0,
//    "levelTypes":[1,2,1,2,1,2,1],"aimHelpPause":true,"centreHelp":true,
//    "magnet":true,"continued":false,"score":1234,
//    "moves":[[1119092736,1084227584],"video",...]}
//
// A strike is [cue angle bits, power bits]: the two floats' exact IEEE-754
// bits as unsigned integers, so the replay is the very shot and not a decimal
// near it. "video" is the video offer's spare ball. The seed is a decimal
// string because a 64-bit number does not survive a JavaScript reader. The
// token is the rating server's proof that it dealt this seed to this install
// (opaque to the game; "" for an offline game, which is never sent), and daily
// says the seed was the day's table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace replay {

inline constexpr int kFormat = 2;
// A dealt token is at most this long, of [A-Za-z0-9._-].
inline constexpr std::size_t kMaxTokenBytes = 200;
// Every replay, sent or stored, fits in this many bytes.
inline constexpr std::size_t kMaxBytes = 64 * 1024;
// A strike takes at most 25 bytes: 2500 of them leave room for the rest. A game
// with more moves than that records no replay (no real game comes near it:
// each level has six balls, and a strike that pockets nothing still counts).
inline constexpr std::size_t kMaxMoves = 2500;
// The strongest strike the game's keys and ruler give is 9.
inline constexpr float kMaxPower = 10.0f;
inline constexpr int kLevels = 7;

struct Strike {
    std::uint32_t angleBits = 0;  // the cue's angle in degrees, as float bits
    std::uint32_t powerBits = 0;

    float angle() const;
    float power() const;
    static Strike of(float angle, float power);
    bool operator==(const Strike&) const = default;
};

// The video offer's spare black ball, taken at the end of the game.
struct VideoBall {
    bool operator==(const VideoBall&) const = default;
};

using Move = std::variant<Strike, VideoBall>;

struct Replay {
    int format = kFormat;
    std::string version;  // the game's version that recorded it
    std::uint64_t seed = 0;
    std::string token;    // "" for a game on a seed no server dealt
    bool daily = false;   // the seed was the day's table
    int difficulty = 0;  // 0 Easy, 1 Normal, 2 Hard
    int bonusType = 0;   // levelTables::typeAlternate .. typeRandom
    // The bonus type of levels 1 to 7 (levelTables::bonusDouble / bonusTarget).
    std::vector<int> levelTypes;
    bool aimHelpPause = true;
    bool centreHelp = false;
    bool magnet = true;
    bool continued = false;
    long long score = 0;  // the total the recording game computed
    std::vector<Move> moves;

    bool operator==(const Replay&) const = default;
};

std::string write(const Replay& r);

struct ReadResult {
    std::optional<Replay> replay;
    std::string error;  // why it was refused, when it was
};

// Strict: exactly the fields above, each once, in any order; nothing after the
// object; numbers in their ranges; at most kMaxBytes and kMaxMoves.
ReadResult read(std::string_view json);

}  // namespace replay
