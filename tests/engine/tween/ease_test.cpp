/*
 * Checks the easing curves as pure functions from progress to eased progress, and the names under
 * which data files refer to them. The shared rules are tested by looping over the enum's numbers
 * from 0 to kEaseCount - 1, so a newly counted curve is covered without a change here. Values
 * inside the curves come from a table worked out by hand.
 */
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/reflect/reflect.h"
#include "engine/tween/tween.h"

namespace {

namespace tw = engine::tween;
using tw::Ease;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < tw::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(tw::EaseName(ease)));
        // The end points are compared exactly, because a finished animation has to land on its end
        // value and not merely near it.
        EXPECT_EQ(tw::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(tw::Evaluate(ease, 1.0f), 1.0f);
        // Outside the curve it holds its end points.
        EXPECT_EQ(tw::Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(tw::Evaluate(ease, 1.5f), 1.0f);
        // Close to the ends it is close to the end points: no curve jumps there
        // (the circular ones are steepest, with an infinite slope at one end).
        EXPECT_NEAR(tw::Evaluate(ease, 1 - 1e-6f), 1.0f, 0.01f);
        // The tolerance leaves room for the steep curves. A circular ease-out at 1e-6 is about
        // sqrt(2e-6) = 0.0014, well inside 0.01, while a real jump would be far outside.
        EXPECT_NEAR(tw::Evaluate(ease, 1e-6f), 0.0f, 0.01f);
    }
}

// One point on a curve. `t` is not always the middle: two cases use 0.25.
struct Midpoint {
    Ease ease;
    float t;
    float expected;
};

// An ease-out mirrors its ease-in, so at 0.5 the two add up to 1: 0.25 and 0.75 for the quadratic
// pair, 0.234375 and 0.765625 for the bounces. The first half of an in-out curve is the ease-in
// squeezed into half the range, so InOutQuad at 0.25 is 2 × 0.0625 = 0.125.
TEST(Ease, KnownPointsOfTheCurves) {
    const float pi = 3.14159265f;
    const Midpoint cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        // Back curves overshoot: first below 0, or past 1.
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(tw::EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(tw::Evaluate(c.ease, c.t), c.expected, 1e-4f);
    }
}

TEST(Ease, ElasticCurvesOvershootTheirEnds) {
    // Each starts at the opposite end of the range, so the first samples replace them and the
    // result comes from the curve.
    float lowest = 1, highest = 0;
    for (float t = 0.01f; t < 1.0f; t += 0.01f) {
        lowest = std::min(lowest, tw::Evaluate(Ease::InElastic, t));
        highest = std::max(highest, tw::Evaluate(Ease::OutElastic, t));
    }
    EXPECT_LT(lowest, 0.0f);
    EXPECT_GT(highest, 1.0f);
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(tw::kDefaultEase, Ease::OutQuad);
}

TEST(Ease, DataFilesNameEveryEasing) {
    const auto& info = engine::reflect::EnumOf<Ease>();
    std::set<std::string> names;
    for (int i = 0; i < tw::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        const std::string name(tw::EaseName(ease));
        // The set drops duplicates, so its size matches kEaseCount at the end only if no two
        // curves share a name.
        names.insert(name);
        const auto* entry = info.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        // The number stored for a name must be the enum's own value, or a data file would select a
        // different curve.
        EXPECT_EQ(entry->second, i) << name;
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(tw::kEaseCount));
    EXPECT_NE(engine::reflect::EnumOf<tw::LoopType>().Find("Incremental"), nullptr);
}

}  // namespace
