#pragma once
// The one argument a message or delayed call may carry.
#include <string>
#include <variant>
#include <vector>

namespace platform {

using Value = std::variant<std::monostate, bool, int, float, std::string, std::vector<int>>;

// Converts a message argument to the parameter type of an operation.
// Numbers convert among bool, int and float; strings and arrays only to themselves.
template <class P>
bool convertValue(const Value& v, P& out) {
    if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, float> ||
                  std::is_same_v<P, double>) {
        if (auto b = std::get_if<bool>(&v)) { out = static_cast<P>(*b); return true; }
        if (auto i = std::get_if<int>(&v)) { out = static_cast<P>(*i); return true; }
        if (auto f = std::get_if<float>(&v)) { out = static_cast<P>(*f); return true; }
        return false;
    } else if constexpr (std::is_same_v<P, std::string>) {
        if (auto s = std::get_if<std::string>(&v)) { out = *s; return true; }
        return false;
    } else if constexpr (std::is_same_v<P, std::vector<int>>) {
        if (auto a = std::get_if<std::vector<int>>(&v)) { out = *a; return true; }
        return false;
    } else {
        static_assert(sizeof(P) == 0, "operation parameter type cannot travel in a message");
        return false;
    }
}

}  // namespace platform
