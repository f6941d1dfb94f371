// The kit's clock for slow motion: real time in steps of a twentieth of a second. A widget whose
// motion is too slow for a player to tell twenty steps a second from sixty (gems on an orbit, a
// turning fan of light) draws from it, so that on the two frames in three between its steps it
// draws exactly what it drew, a frame drawn in part leaves it alone, and every such widget steps
// on the same frame. Entering and leaving motion (fades, slides) stays on the frame clock.
#pragma once

#include <cstdint>

namespace pasos {

inline constexpr double PASO = 0.05;  // seconds a step
// The number of the step now (real time / PASO, rounded down).
std::int64_t paso();
// The time of that step's start, in seconds.
double reloj();

}  // namespace pasos
