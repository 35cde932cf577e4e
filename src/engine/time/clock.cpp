/*
 * Advances scaled and real time once per frame and banks the scaled part, which TakePhysicsStep
 * hands out in fixed steps.
 */
#include <algorithm>

#include "engine/time/time.h"

namespace engine {

void Clock::SetTimeScale(float scale) {
    timeScale_ = std::max(0.0f, scale);
}

void Clock::SetFixedDeltaTime(float seconds) {
    ENGINE_ASSERT(seconds > 0, "the fixed step must be positive");
    fixedDeltaTime_ = seconds;
}

void Clock::BeginFrame(float realSeconds) {
    realSeconds = std::max(0.0f, realSeconds);
    ++frameCount_;
    unscaledDeltaTime_ = realSeconds;
    // The cap precedes the scale, so a long stall cannot flood physics with steps; realTime_ still
    // counts it whole.
    deltaTime_ = std::min(realSeconds, maximumDeltaTime_) * timeScale_;
    time_ += deltaTime_;
    realTime_ += realSeconds;
    accumulator_ += deltaTime_;
}

bool Clock::TakePhysicsStep() {
    if (accumulator_ + detail::kDeadlineSlack < fixedDeltaTime_) return false;
    accumulator_ -= fixedDeltaTime_;
    return true;
}

}  // namespace engine
