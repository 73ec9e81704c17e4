#pragma once
// Where a sound sits between the two speakers. A pan runs from -1 (left
// only) through 0 (the middle) to +1 (right only). The law is a balance: the
// near side keeps its full level and the far side gives way, so a panned
// sound is never louder than the same sound in the middle and the mix's
// headroom holds. panAcross maps a point on a span (a table seen from above)
// to a pan that never leaves the far speaker quite silent.
namespace platform {

struct StereoGains {
    float left = 1;
    float right = 1;
};

StereoGains panGains(float pan);

// The share of the stereo width a point at the span's edge takes: a ball on
// the cushion is clearly on its side, yet still heard a little on the other.
constexpr float kPanWidth = 0.7f;

// x across a span of half width `halfWidth` centred on 0.
float panAcross(float x, float halfWidth);

}  // namespace platform
