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
