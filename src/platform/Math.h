#pragma once
// Small value types shared by the whole platform: points, colours.
#include <cmath>
#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float length() const { return std::sqrt(x * x + y * y); }
    // The zero vector stays zero instead of turning into NaN.
    Vec2 normalized() const {
        float l = length();
        return l > 1e-9f ? Vec2{x / l, y / l} : Vec2{};
    }
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec2 xy() const { return {x, y}; }
    friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// 0-255 channels, as the game's colours are written.
struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
};

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

}  // namespace platform
