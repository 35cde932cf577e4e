// Time comparisons shared by the tween clock and sequences (private to the module).
#pragma once

#include <algorithm>
#include <limits>

namespace engine::detail {

// A step of this length finishes whatever it is given to.
inline constexpr double kFinish = std::numeric_limits<double>::infinity();

// Frame times are floats and sum with rounding; a time reached within a millionth
// (relative) counts as reached, so sixty steps of 1/60 end a one-second tween on
// the sixtieth step rather than the sixty-first.
inline bool Reached(double elapsed, double target) {
    return elapsed >= target - 1e-6 * std::max(1.0, target);
}

}  // namespace engine::detail
