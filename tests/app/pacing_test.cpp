// The window's frames keep to a timeline of fixed steps, over made-up times.
#include <gmock/gmock.h>

#include "app/pacing.h"

namespace {

using sinkhole::FramePacer;
using namespace std::chrono_literals;

// One frame: when it started and ended (ms from an origin), and when the
// next should start.
struct PacedFrame {
    double start, end, next;
};
struct PacingCase {
    const char* name;
    std::vector<PacedFrame> frames;
};
class PacingTest : public testing::TestWithParam<PacingCase> {};

TEST_P(PacingTest, EachFrameStartsOnItsSlot) {
    const auto origin = FramePacer::Clock::time_point{} + 1h;
    const auto at = [&](double ms) {
        return origin + std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double, std::milli>(ms));
    };
    FramePacer pacer;
    for (const PacedFrame& f : GetParam().frames) {
        EXPECT_EQ(pacer.Next(at(f.start), at(f.end), 16ms), at(f.next)) << "the frame that started at " << f.start;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PacingTest,
    testing::Values(
        // Regression: each wake a little late pushed every later frame back.
        PacingCase{"LateWakesAreMadeUp", {{0, 5, 16}, {16.4, 21, 32}, {32.4, 40, 48}, {48.4, 50, 64}}},
        // A frame over its slot: the next starts at once and the timeline holds.
        PacingCase{"AnOverlongFrameIsCaughtUp", {{0, 5, 16}, {16, 36, 32}, {36, 40, 48}}},
        // More than a whole slot behind: the timeline starts afresh.
        PacingCase{"AStallStartsAfresh", {{0, 5, 16}, {16, 60, 60}, {60, 65, 76}}}),
    [](const testing::TestParamInfo<PacingCase>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

using sinkhole::FrameIntervals;

// The tally over a known run: 97 frames on time, two late, one a stall.
TEST(FrameIntervalsTest, SummarisesTheRunItSaw) {
    FrameIntervals intervals;
    for (int i = 0; i < 97; ++i) intervals.Add(0.0166);
    intervals.Add(0.0252);
    intervals.Add(0.0262);
    intervals.Add(0.5);  // past the last bin: counted there, and kept as the longest
    EXPECT_EQ(intervals.Count(), 100u);
    EXPECT_NEAR(intervals.Rate(), 100 / (97 * 0.0166 + 0.0514 + 0.5), 1e-9);
    EXPECT_NEAR(intervals.Quantile(0.5), 0.01675, 1e-9);  // the upper edge of its bin
    EXPECT_NEAR(intervals.Quantile(0.97), 0.01675, 1e-9);
    EXPECT_NEAR(intervals.Quantile(0.98), 0.02525, 1e-9);
    EXPECT_DOUBLE_EQ(intervals.Quantile(1.0), 0.5);
    EXPECT_DOUBLE_EQ(intervals.Longest(), 0.5);
    EXPECT_EQ(intervals.AtLeast(0.025), 3u);  // a limit on a bin's edge takes that bin
    EXPECT_EQ(intervals.AtLeast(0.026), 2u);
    EXPECT_EQ(intervals.AtLeast(0.0253), 2u);  // inside a bin: from the next one up
    EXPECT_EQ(intervals.AtLeast(0.2), 1u);
    EXPECT_EQ(intervals.AtLeast(0), 100u);
    EXPECT_THAT(sinkhole::WindowSummary(intervals, 60),
                testing::HasSubstr("100 frames at 46.3 a second; between frames median 16.75 ms"));
    EXPECT_THAT(sinkhole::WindowSummary(intervals, 60), testing::HasSubstr("3 came 25.0 ms or more after"));
}

TEST(FrameIntervalsTest, AnEmptyOrBackwardsTallyReadsZero) {
    FrameIntervals intervals;
    intervals.Add(-0.01);
    intervals.Add(std::nan(""));
    EXPECT_EQ(intervals.Count(), 0u);
    EXPECT_EQ(intervals.Rate(), 0);
    EXPECT_EQ(intervals.Quantile(0.5), 0);
    EXPECT_EQ(intervals.AtLeast(0), 0u);
}

}  // namespace
