#pragma once
// One table of by-name operations per component class:
//
//   static constexpr auto operations = platform::ops("setText", &MessagePopup::setText, ...);
//
// Messages and delayed calls look names up here; an unknown name does nothing.
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/Log.h"
#include "platform/Value.h"

namespace platform {

template <class F>
struct Op {
    const char* name;
    F fn;
};

namespace detail {
constexpr auto opsTuple() { return std::tuple<>(); }
template <class F, class... Rest>
constexpr auto opsTuple(const char* name, F fn, Rest... rest) {
    return std::tuple_cat(std::tuple<Op<F>>{Op<F>{name, fn}}, opsTuple(rest...));
}

template <class T, class R, class C>
void callWith(T& obj, R (C::*fn)(), const Value&) { (obj.*fn)(); }
template <class T, class R, class C>
void callWith(T& obj, R (C::*fn)() const, const Value&) { (obj.*fn)(); }
template <class T, class R, class C, class P>
void callWith(T& obj, R (C::*fn)(P), const Value& v) {
    std::decay_t<P> p{};
    if (!convertValue(v, p)) {
        log::debug("message argument does not fit the operation");
        return;
    }
    (obj.*fn)(p);
}
}  // namespace detail

template <class... A>
constexpr auto ops(A... a) { return detail::opsTuple(a...); }

template <class T>
constexpr bool hasOperations = requires { T::operations; };

// Runs operation `name` of obj with the argument; false when T has no such operation.
template <class T>
bool dispatchOp(T& obj, std::string_view name, const Value& arg) {
    if constexpr (hasOperations<T>) {
        bool found = false;
        std::apply(
            [&](const auto&... op) {
                auto one = [&](const auto& o) {
                    if (!found && name == o.name) {
                        found = true;
                        detail::callWith(obj, o.fn, arg);
                    }
                };
                (one(op), ...);
            },
            T::operations);
        return found;
    } else {
        (void)obj, (void)name, (void)arg;
        return false;
    }
}

template <class T>
bool hasOp(std::string_view name) {
    if constexpr (hasOperations<T>) {
        bool found = false;
        std::apply([&](const auto&... op) { ((found = found || name == op.name), ...); }, T::operations);
        return found;
    } else {
        (void)name;
        return false;
    }
}

}  // namespace platform
