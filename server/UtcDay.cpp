/*
 * Turns Unix seconds into UTC text, and a day's text back into the Unix time of its midnight. The
 * way back ends by formatting its own result and comparing it with the input.
 */
#include "UtcDay.h"

#include <ctime>

namespace rating {
namespace {

std::string format(std::int64_t unixSeconds, const char* pattern) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, pattern, &tm);
    return buf;
}

}  // namespace

std::string utcDay(std::int64_t unixSeconds) { return format(unixSeconds, "%Y-%m-%d"); }
std::string utcTime(std::int64_t unixSeconds) { return format(unixSeconds, "%Y-%m-%dT%H:%M:%SZ"); }

std::optional<std::int64_t> dayStart(std::string_view day) {
    // The length check comes first, so the highest index read below, 8 + 1 = 9, stays inside the
    // view.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < len[p]; ++i) {
            char c = day[static_cast<size_t>(at[p] + i)];
            if (c < '0' || c > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    if (parts[0] < 2000 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return std::nullopt;
    std::tm tm{};
    // tm counts years from 1900 and months from 0: "2024-03-05" becomes 124, 2 and 5.
    tm.tm_year = parts[0] - 1900;
    tm.tm_mon = parts[1] - 1;
    tm.tm_mday = parts[2];
    const std::int64_t t = timegm(&tm);
    // timegm carries 31 February into March: such a day does not exist.
    if (utcDay(t) != day) return std::nullopt;
    return t;
}

}  // namespace rating
