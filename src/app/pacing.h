// The window's frame pacing: frames kept to a timeline of fixed steps.
#pragma once

#include <chrono>

namespace sinkhole {

// Keeps a window's frames to a timeline of `frame`-long steps. A sleep wakes a
// little late, and timing each frame from its own start let every late wake
// push all later frames back: 58 frames a second at a target of 60 with nothing
// else wrong. On the timeline a late wake is made up by the next frame. A frame
// that ends more than a whole step past its slot starts the timeline afresh, so
// one long frame (a load, a stall) is not followed by a burst of unpaced ones.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // When the next frame should start, for the frame that started at
    // `frameStart` and has ended at `now`; the caller sleeps until then when
    // that is later than now.
    Clock::time_point Next(Clock::time_point frameStart, Clock::time_point now, Clock::duration frame) {
        next_ = started_ ? next_ + frame : frameStart + frame;
        started_ = true;
        if (now - next_ > frame) next_ = now;
        return next_;
    }

private:
    Clock::time_point next_{};
    bool started_ = false;
};

}  // namespace sinkhole
