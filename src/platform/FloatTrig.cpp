// The float trigonometry of the whole program, Box2D's included.
//
// glibc and the browser build's C library (musl) give different last bits
// for sinf, cosf, atan2f and their kin at some inputs; a few hundred
// physics steps later that is a different game for the same seed. Their
// double versions agree, so both builds take the float functions from
// here: worked out in double precision and rounded once. Being defined in
// the program, these win over the C library's, in the game's own code and
// in the libraries it links alike. This file is compiled with -fno-builtin,
// so the compiler cannot turn the bodies back into the float calls.
#include <cmath>

extern "C" {

float sinf(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosf(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
void sincosf(float x, float* s, float* c) {
    *s = static_cast<float>(std::sin(static_cast<double>(x)));
    *c = static_cast<float>(std::cos(static_cast<double>(x)));
}
float tanf(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
float asinf(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
float acosf(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
float atanf(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
float atan2f(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float hypotf(float x, float y) {
    return static_cast<float>(std::hypot(static_cast<double>(x), static_cast<double>(y)));
}
}
