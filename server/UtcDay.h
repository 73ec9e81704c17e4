#pragma once
// UTC days and times as the rating writes them: "YYYY-MM-DD" names a day of
// the daily table, "YYYY-MM-DDTHH:MM:SSZ" a game's date.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rating {

// The UTC day of a Unix time, "YYYY-MM-DD".
std::string utcDay(std::int64_t unixSeconds);
// The Unix time, "YYYY-MM-DDTHH:MM:SSZ".
std::string utcTime(std::int64_t unixSeconds);
// The Unix time of the day's midnight, for exactly "YYYY-MM-DD" naming a real
// day from 2000 to 9999; nothing for anything else.
std::optional<std::int64_t> dayStart(std::string_view day);

}  // namespace rating
