// Box2D times each world step for its profile (b2World::GetProfile), which
// the game never reads: Debian's 2.4.1 calls gettimeofday about 16 times a
// step that way, a quarter of what a replay costs. The library calls its
// timer through the dynamic linker, so these definitions stand in for its
// own and the profile reads zero. Linked into every native program (not the
// browser's, whose Box2D has no timer); the physics is the same either way.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
