/*
 * Feeds arbitrary bytes to the readers of settings, top lists, saved games, banner replies,
 * pictures, replays, rating answers and HTTP requests, and aborts when a result breaks a rule. An
 * input that a reader turns down is a normal end, and the target returns 0. Settings, saved games,
 * replays and rating lists are also written, read again and compared, which catches a reader and a
 * writer that disagree. Targets that use the game record call Env::get() first, because that
 * record is shared by the whole process and must be reset between inputs.
 */
#include "Targets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RequestReader.h"
#include "game/GameRecord.h"
#include "game/RatingWire.h"
#include "game/Replay.h"
#include "game/Limits.h"
#include "game/SavedGame.h"
#include "game/Scoring.h"
#include "game/SettingsFile.h"
#include "game/TopListFile.h"
#include "menu/TopList.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/ImageDecode.h"
#include "platform/Log.h"
#include "platform/UiEvents.h"
#include "startup/StartupController.h"
#include "table/screens/BannerPictures.h"

namespace fuzz {
namespace {

namespace fmt = platform::format;

// The abort is what makes libFuzzer record the input as a crash; returning would count it as a
// pass.
[[noreturn]] void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

// The detail expression sits inside the if, so its string is built only on failure. The do/while
// makes the macro one statement, usable under an if or for without braces.
#define FUZZ_CHECK(cond, detail) \
    do {                         \
        if (!(cond)) broken(#cond, detail); \
    } while (0)

// One quiet engine and one data directory for the whole run.
struct Env {
    std::string dir;
    Env() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/sixpockets-fuzz-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        if (d == nullptr) broken("mkdtemp");
        dir = d;
        platform::files::setDataDir(dir);
        platform::log::setEcho(false);
        auto& e = platform::Engine::get();
        e.reset();
        e.useSimulatedWallClock(true);
        platform::ui::install();
    }
    ~Env() {
        // rmdir removes only an empty directory, so the data files go first. A target that makes a
        // file of another name must add it here.
        for (const char* f : {"topdata_v3.svd", "gamedata_v3.svd", "vardata_v3.svd"}) ::unlink((dir + "/" + f).c_str());
        ::rmdir(dir.c_str());
    }
    // The static is built on the first call and lives until normal exit. Clearing the log and the
    // record on each call keeps one input's result from depending on the input before it.
    static Env& get() {
        static Env env;
        platform::log::clear();
        GameRecord::get().reinit();
        return env;
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

// Passing the length keeps zero bytes, which a plain C string would end at.
std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << s;
}

bool inCountRange(int v) { return v >= 0 && v <= limits::kMaxCount; }

}  // namespace

int settingsLine(const std::uint8_t* data, std::size_t size) {
    Env::get();
    auto& b = GameRecord::get();
    // The line is applied straight to the shared record, so the checks below read the result
    // there.
    if (!settingsFile::applySettingsLine(text(data, size), GameRecord::get().settings)) return 0;
    FUZZ_CHECK(b.settings.isDiff >= 0 && b.settings.isDiff <= 2, std::to_string(b.settings.isDiff));
    FUZZ_CHECK(b.settings.isLang == 0 || b.settings.isLang == 1, std::to_string(b.settings.isLang));
    FUZZ_CHECK(inCountRange(b.settings.contWin) && inCountRange(b.settings.contPlay),
               settingsFile::settingsLine(GameRecord::get().settings));
    FUZZ_CHECK(b.settings.typeGame >= 0 && b.settings.typeGame <= 4, std::to_string(b.settings.typeGame));
    FUZZ_CHECK(b.settings.typeGameContinue >= 0 && b.settings.typeGameContinue <= 2,
               std::to_string(b.settings.typeGameContinue));
    // What the game writes, it reads back unchanged.
    const std::string line = settingsFile::settingsLine(GameRecord::get().settings);
    FUZZ_CHECK(settingsFile::applySettingsLine(line, GameRecord::get().settings), line);
    // Comparing the two written lines covers each value the line carries, without naming the
    // fields here.
    FUZZ_CHECK(settingsFile::settingsLine(GameRecord::get().settings) == line, line);
    return 0;
}

int topList(const std::uint8_t* data, std::size_t size) {
    Env& env = Env::get();
    auto& b = GameRecord::get();
    // Bit 0 of the first byte is the switch and the rest is the file: 0x03 adds a game, 0x02 does
    // not.
    const bool addGame = size > 0 && (data[0] & 1) != 0;
    std::string file = size > 0 ? text(data + 1, size - 1) : std::string();
    // The finished game's level scores come from the input's last bytes, so
    // totals far out of range are tried too.
    if (addGame) {
        b.game.levelStat = std::make_shared<GameRecord::LevelScores>();
        // Steps back four bytes at a time from the end. With a 10-byte file, level 1 takes bytes 6
        // to 9, level 2 takes bytes 2 to 5, and level 3 would need 12 bytes, so the loop stops.
        for (std::size_t i = 1; i <= 10 && i * 4 <= file.size(); ++i) {
            std::uint32_t v = 0;
            // The modulo keeps the low 31 bits, so the int is never negative: 0xFFFFFFFF becomes
            // 2147483647 and 0x80000000 becomes 0.
            std::memcpy(&v, file.data() + file.size() - i * 4, 4);
            (*b.game.levelStat)[i] = static_cast<int>(v % 2147483648u);
        }
        b.run.onSaveTop = "onsave";
    }
    const std::string path = env.path("topdata_v3.svd");
    // The file has to be on disk before the frames below run, because the list is read during
    // them.
    writeAll(path, file);

    auto& engine = platform::Engine::get();
    auto& keeper = engine.scene().create("localrating");
    // The 70 frames that follow make about 1.17 s, enough to pass both the read at 0.5 s and the
    // added game at 1.0 s.
    auto& rec = keeper.add<TopList>();
    // Its start reads the list at 0.5 s; an added game is listed 0.5 s later.
    for (int i = 0; i < 70; ++i) engine.frame(1.0f / 60.0f);

    // Every line the game has written reads back as a record.
    const std::string after = readAll(path);
    // An unchanged file is still raw input and may hold anything, so the line format is checked
    // only once the game has rewritten it.
    if (addGame && after != file) {
        FUZZ_CHECK(after.empty() || after.back() == '\n', "no line end");
        for (const auto& line : fmt::split(after, '\n')) {
            if (line.empty()) continue;
            auto f = fmt::split(line, '&');
            FUZZ_CHECK(f.size() == 14, line);
            FUZZ_CHECK(fmt::parseInt(f[0]).has_value(), line);
            // Field 0 and fields 3 to 13 must be numbers; fields 1 and 2 are left unchecked.
            for (std::size_t i = 3; i < 14; ++i) FUZZ_CHECK(fmt::parseInt(f[i]).has_value(), line);
        }
    }
    for (int v : b.top.levelStatTop) FUZZ_CHECK(inCountRange(v), std::to_string(v));
    FUZZ_CHECK(rec.arrayName.size() == rec.arrayScore.size() && rec.arrayScore.size() == rec.arrayStat.size(),
               "parallel arrays");
    // rec was added to keeper, so the checks on it come before the destroy.
    engine.scene().destroy(&keeper);
    engine.frame(1.0f / 60.0f);
    return 0;
}

int savedGame(const std::uint8_t* data, std::size_t size) {
    Env::get();
    auto& b = GameRecord::get();
    if (!savedGame::decode(text(data, size), b)) return 0;
    // The level is used as an index into priceBall further down, so its range is checked before
    // that.
    FUZZ_CHECK(b.game.numLevel >= 1 && b.game.numLevel <= b.tuning.maxNumLevel, std::to_string(b.game.numLevel));
    FUZZ_CHECK(b.game.starPocket >= 0 && b.game.starPocket <= 6, std::to_string(b.game.starPocket));
    FUZZ_CHECK(b.level.numActiveBall >= 0 && b.level.numActiveBall <= 6, std::to_string(b.level.numActiveBall));
    FUZZ_CHECK(b.game.xBonus >= 1 && b.game.xBonus <= 6, std::to_string(b.game.xBonus));
    for (int v : {b.game.numBlackBall, b.level.numShoot, b.level.numDoubleShoot, b.level.numBlackBallContact,
                  b.game.myScore, b.game.myScoreStat, b.top.bestRecord, b.top.score20, b.game.numDouble,
                  b.game.numNewRecord, b.game.lastChance})
        FUZZ_CHECK(inCountRange(v), std::to_string(v));
    // Each score being in range does not bound their sum, so the total has its own limit. It is
    // added up in long long so that the check itself cannot overflow.
    long long total = 0;
    for (int v : *b.game.levelStat) {
        FUZZ_CHECK(inCountRange(v), std::to_string(v));
        total += v;
    }
    FUZZ_CHECK(total <= limits::kMaxTotal, std::to_string(total));
    // The next shot's arithmetic on the restored values (UBSan watches it).
    const int level = b.game.numLevel;
    scoring::addPoints(b.game.myScore, scoring::capturePoints(b.levels.priceBall[size_t(level)], b.game.xBonus, true));
    scoring::addPoints(b.game.myScore, scoring::multiBallBonus(b.level.numDoubleShoot,
                                                               b.levels.priceBall[size_t(level)], b.settings.isDiff));
    b.level.numShoot += 1;
    // Written back, the snapshot restores to the same values.
    const std::vector<int> ints = b.snapshot.masInt;
    // Encoding takes the snapshot, not the live fields changed just above. The numbers were copied
    // first because decode fills the same record again, and the snapshot would otherwise be
    // compared with itself.
    auto line = savedGame::encode(b.snapshot);
    FUZZ_CHECK(line.has_value(), "a restored game has a snapshot");
    FUZZ_CHECK(savedGame::decode(*line, b), *line);
    FUZZ_CHECK(b.snapshot.masInt == ints, *line);
    FUZZ_CHECK(topListFile::newLine(b).has_value(), "a restored game makes a top-list line");
    return 0;
}

int bannerReply(const std::uint8_t* data, std::size_t size) {
    Env& env = Env::get();
    parseBannerReply(text(data, size));
    auto& b = GameRecord::get();
    FUZZ_CHECK(b.house.banners.size() <= 1000, std::to_string(b.house.banners.size()));
    // The turn is an index into the list, so it means something only when the list has entries.
    FUZZ_CHECK(
        b.house.banners.empty() || (b.house.numShowBanner >= 0 && b.house.numShowBanner < int(b.house.banners.size())),
        "turn");
    for (const auto& banner : b.house.banners) {
        const std::string file = promo::cacheFile(banner.name);
        // An empty path means the name gets no cache file, so there is nothing to check for it.
        if (file.empty()) continue;
        // A plain name inside the data directory, nothing the system call would read differently.
        FUZZ_CHECK(file == env.dir + "/" + banner.name + ".jpg", file);
        FUZZ_CHECK(banner.name.find('/') == std::string::npos && banner.name.find("..") == std::string::npos, file);
        // unsigned char matters here: with a signed char, a byte such as 0xC3 would be negative
        // and fail the test, though only control bytes are ruled out.
        for (unsigned char c : banner.name) FUZZ_CHECK(c >= 0x20 && c != 0x7F, file);
    }
    return 0;
}

int picture(const std::uint8_t* data, std::size_t size) {
    Env::get();
    const std::vector<std::uint8_t> bytes(data, data + size);
    int hw = 0, hh = 0;
    const bool sized = platform::imageHeaderSize(bytes, hw, hh);
    platform::DecodedImage image;
    std::string error;
    // The first pair bounds the size the header may state, the second the size of the decoded
    // picture, as the checks below show.
    platform::DecodeLimits limits{2048, 2048, 435, 525};
    const bool ok = platform::decodeImage(bytes, image, limits, &error);
    if (!ok) {
        // A failed decode must leave no half-filled picture behind and must give a reason.
        FUZZ_CHECK(image.rgba.empty() && image.w == 0 && !error.empty(), error);
        return 0;
    }
    FUZZ_CHECK(sized && hw <= 2048 && hh <= 2048, "decoded without a header in range");
    FUZZ_CHECK(image.w >= 1 && image.h >= 1 && image.w <= 435 && image.h <= 525,
               std::to_string(image.w) + "x" + std::to_string(image.h));
    // Four bytes per pixel, so the largest picture, 435 by 525, takes 913500 bytes. The
    // multiplication is done in size_t.
    FUZZ_CHECK(image.rgba.size() == std::size_t(image.w) * std::size_t(image.h) * 4, "pixel count");
    return 0;
}

int replay(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = replay::read(text);
    // Exactly one of the two must be present: a replay with no error text, or an error text with
    // no replay.
    FUZZ_CHECK(r.replay.has_value() != !r.error.empty(), r.error);
    if (!r.replay) return 0;
    FUZZ_CHECK(r.replay->moves.size() <= replay::kMaxMoves, "");
    for (const auto& m : r.replay->moves)
        if (auto s = std::get_if<replay::Strike>(&m))
            FUZZ_CHECK(s->power() > 0 && s->power() <= replay::kMaxPower, std::to_string(s->powerBits));
    // What was read is written as the game writes it, and that reads back the same.
    std::string again = replay::write(*r.replay);
    FUZZ_CHECK(again.size() <= replay::kMaxBytes, std::to_string(again.size()));
    auto back = replay::read(again);
    // back.replay is tested first, so a failed second read reports its error instead of
    // dereferencing an empty optional.
    FUZZ_CHECK(back.replay && *back.replay == *r.replay, back.error);
    return 0;
}

int ratingAnswer(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes go through each rating reader in turn; being turned down by one does not stop
    // the others.
    if (auto r = rating::readRanked(text)) FUZZ_CHECK(r->rank >= 1 && r->score >= 0, std::to_string(r->rank));
    if (auto why = rating::readRefusal(text)) FUZZ_CHECK(why->size() <= size, *why);
    // The bytes as a name: the rule's NFC is its own NFC, and a name it takes
    // is taken in the spelling it is kept in.
    const std::string normal = rating::normalName(text);
    // Normalizing a second time must change nothing.
    FUZZ_CHECK(rating::normalName(normal) == normal, normal);
    if (rating::nameFault(text) == rating::NameFault::None) FUZZ_CHECK(rating::nameError(normal).empty(), normal);
    auto top = rating::readTop(text);
    if (!top) return 0;
    FUZZ_CHECK(top->entries.size() <= static_cast<size_t>(rating::kMaxTopEntries), std::to_string(top->entries.size()));
    for (const auto& e : top->entries) FUZZ_CHECK(rating::nameError(e.name).empty(), e.name);
    // Written as the server writes it, it reads back the same.
    auto back = rating::readTop(rating::writeTop(*top));
    // The loop below indexes both lists by the same i, so equal sizes must be established first.
    FUZZ_CHECK(back && back->entries.size() == top->entries.size() && back->player.has_value() == top->player.has_value(),
               rating::writeTop(*top));
    for (size_t i = 0; i < top->entries.size(); ++i)
        FUZZ_CHECK(back->entries[i].name == top->entries[i].name && back->entries[i].score == top->entries[i].score &&
                       back->entries[i].rank == top->entries[i].rank && back->entries[i].date == top->entries[i].date,
                   top->entries[i].name);
    return 0;
}

int httpRequest(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the limits, the second how the bytes arrive:
    // the reader must take any split of them alike.
    const std::size_t maxHead = 64 + std::size_t(data[0] & 0x0f) * 64;
    // The low half of the first byte gives a head limit of 64 to 1024 and the high half a body
    // limit of 0 to 480. For example 0x21 gives 128 and 64, and a second byte of 200 gives pieces
    // of 9 bytes.
    const std::size_t maxBody = std::size_t(data[0] >> 4) * 32;
    const std::size_t piece = 1 + std::size_t(data[1] % 64);
    data += 2;
    size -= 2;
    front::RequestReader reader(maxHead, maxBody);
    std::size_t at = 0;
    int requests = 0;
    for (;;) {
        const std::size_t room = reader.room();
        FUZZ_CHECK(reader.held() <= maxHead + maxBody + 256, "holds more than one request");
        // n becomes 0 once the input is used up; next() still runs, so requests already held in
        // the reader are taken out one by one.
        const std::size_t n = std::min({piece, size - at, room});
        reader.add(reinterpret_cast<const char*>(data) + at, n);
        at += n;
        const auto result = reader.next();
        if (result == front::RequestReader::Result::Refused) {
            const int s = reader.status();
            FUZZ_CHECK(s == 400 || s == 413 || s == 431 || s == 501 || s == 505, std::to_string(s));
            return 0;
        }
        if (result == front::RequestReader::Result::Request) {
            const auto& r = reader.request();
            FUZZ_CHECK(r.body.size() <= maxBody, "a body over the limit");
            FUZZ_CHECK(!r.method.empty() && (r.target == "*" || r.target.rfind('/', 0) == 0), r.target);
            FUZZ_CHECK(r.version == "HTTP/1.1" || r.version == "HTTP/1.0", r.version);
            int lengths = 0;
            for (const auto& [name, value] : r.headers) {
                FUZZ_CHECK(!name.empty() && name.find_first_of(":\r\n ") == std::string::npos, name);
                // The explicit length 3 keeps the zero byte in the set; without it the string
                // would end before that byte.
                FUZZ_CHECK(value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos, value);
                for (char c : name) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), "a header name in upper case");
                lengths += name == "content-length";
            }
            FUZZ_CHECK(lengths <= 1, "two Content-Lengths");
            // Path and query must add up to the target. "/a?" has an empty query but keeps its
            // question mark, which is why the target is searched as well.
            FUZZ_CHECK(r.path + (r.query.empty() && r.target.find('?') == std::string::npos ? "" : "?" + r.query) ==
                           r.target,
                       r.target);
            std::string value;
            r.param("difficulty", value);
            if (++requests > 1000) return 0;
            // Moves the reader past the finished request; the next turn of the loop may find
            // another in the bytes it holds.
            reader.startNext();
            continue;
        }
        // Reached when no request is complete: with no bytes left to give, or no room to take
        // them, waiting longer would loop forever.
        if (at >= size || room == 0) return 0;
    }
}

}  // namespace fuzz
