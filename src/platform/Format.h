#pragma once
// Number, boolean and date text in the "en-us" form the game's files use,
// independent of the process locale (std::to_chars / from_chars never read it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::format {

std::string integer(long long v);
// "True" / "False", as the files store booleans.
std::string boolean(bool v);
// A single-precision real with at most seven significant digits, general form:
// 1.5, -2.345678, 0.1, 1E-05, 1.234568E+07.
std::string real(float v);

// Signed 32-bit decimal with optional surrounding blanks; nothing else accepted.
std::optional<int> parseInt(std::string_view s);
// "True"/"False" in any letter case, surrounding blanks allowed.
std::optional<bool> parseBool(std::string_view s);
// A finite real in the form written by real() (or plain decimal).
std::optional<float> parseReal(std::string_view s);

struct Date {
    int year = 2026, month = 1, day = 1;
};
// Today's local date; a test may pin it.
Date today();
void pinToday(std::optional<Date> d);
// "MM/dd/yyyy".
std::string date(const Date& d);

std::string_view trim(std::string_view s);
// Every piece between separators, empty ones included ("a&&b" gives three).
std::vector<std::string> split(std::string_view s, char sep);

}  // namespace platform::format
