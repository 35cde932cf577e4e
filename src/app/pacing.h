// The window's frame pacing: frames kept to a timeline of fixed steps.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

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

// How evenly a window's frames came: the time between one frame's start and
// the next's, tallied in quarter-millisecond bins up to 100 ms (longer ones in
// the last bin, with the longest kept apart), so a run of any length costs the
// same few kilobytes. The summary of a windowed run prints it.
class FrameIntervals {
public:
    static constexpr double kBinSeconds = 0.00025;
    static constexpr std::size_t kBins = 400;

    void Add(double seconds) {
        if (!(seconds >= 0)) return;  // a clock step backwards, or not a number
        const auto bin = static_cast<std::size_t>(seconds / kBinSeconds);
        ++bins_[std::min(bin, kBins - 1)];
        ++count_;
        total_ += seconds;
        longest_ = std::max(longest_, seconds);
    }

    std::uint64_t Count() const { return count_; }
    // Frames a second over the whole run; 0 before the first interval.
    double Rate() const { return total_ > 0 ? static_cast<double>(count_) / total_ : 0; }
    double Longest() const { return longest_; }
    // The interval that `share` (0 to 1) of all intervals are no longer than, to
    // the upper edge of its bin (the longest interval for the last bin); 0 when
    // empty.
    double Quantile(double share) const {
        if (count_ == 0) return 0;
        const auto wanted = static_cast<std::uint64_t>(std::clamp(share, 0.0, 1.0) * static_cast<double>(count_ - 1)) + 1;
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < kBins; ++i) {
            seen += bins_[i];
            if (seen >= wanted) return i + 1 == kBins ? longest_ : std::min(longest_, (i + 1) * kBinSeconds);
        }
        return longest_;
    }
    // Intervals of `seconds` or more, to the bin: a limit inside a bin counts
    // from the next bin up; past 100 ms, every interval of 100 ms or more.
    std::uint64_t AtLeast(double seconds) const {
        // (less a hair, so that 25 ms is not read as a hundred bins and a bit)
        const double bins = std::ceil(std::max(0.0, seconds) / kBinSeconds - 1e-9);
        const auto first = bins >= kBins ? kBins - 1 : static_cast<std::size_t>(bins);
        std::uint64_t n = 0;
        for (std::size_t i = first; i < kBins; ++i) n += bins_[i];
        return n;
    }

private:
    std::array<std::uint64_t, kBins> bins_{};
    std::uint64_t count_ = 0;
    double total_ = 0;
    double longest_ = 0;
};

// The windowed run's line on its frames, e.g. "sinkhole window: 2399 frames at
// 59.9 a second; between frames median 16.75 ms, 95th 17.25 ms, 99th 18.00 ms,
// longest 31.20 ms; 2 came 25.0 ms or more after the one before". A frame that
// late is one a 60 Hz display shows twice.
inline std::string WindowSummary(const FrameIntervals& intervals, int targetFps) {
    const double late = 1.5 / (targetFps > 0 ? targetFps : 60);
    return fmt::format(
        "sinkhole window: {} frames at {:.1f} a second; between frames median {:.2f} ms, 95th {:.2f} ms, "
        "99th {:.2f} ms, longest {:.2f} ms; {} came {:.1f} ms or more after the one before",
        intervals.Count(), intervals.Rate(), intervals.Quantile(0.5) * 1e3, intervals.Quantile(0.95) * 1e3,
        intervals.Quantile(0.99) * 1e3, intervals.Longest() * 1e3, intervals.AtLeast(late), late * 1e3);
}

}  // namespace sinkhole
