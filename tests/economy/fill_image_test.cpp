/*
 * Checks an item's badge, which counts steps and animates a fill picture. Steps change the text
 * and pictures at once, while a fill is a tween that needs scaled time to pass and that a new fill
 * replaces.
 */
#include "track_fixture.h"

using namespace economy_testing;

namespace {

class FillImageTest : public TrackTest {
protected:
    void SetUp() override {
        StartTracks(Item("Saw", 5, 6));
        badge = Get<FillImage>("Saw/Badge");
        fill = Get<engine::Image>("Saw/Badge/Fill");
    }
    FillImage* badge = nullptr;
    engine::Image* fill = nullptr;
};

TEST_F(FillImageTest, StartsClosedAndCountsEachStep) {
    EXPECT_EQ(badge->Step(), 0);
    EXPECT_FALSE(Active("Saw/Badge/Steps"));
    EXPECT_FALSE(Active("Saw/Badge/On"));
    EXPECT_TRUE(Active("Saw/Badge/Off"));
    badge->OnSelect();
    badge->OnSelect();
    EXPECT_EQ(badge->Step(), 2);
    EXPECT_TRUE(Active("Saw/Badge/Steps"));
    EXPECT_EQ(Get<engine::Text>("Saw/Badge/Steps")->text, "2");
    EXPECT_TRUE(Active("Saw/Badge/On"));
    EXPECT_FALSE(Active("Saw/Badge/Off"));
}

TEST_F(FillImageTest, AFillRunsOverItsTimeInScaledTime) {
    // The arguments are the start amount, the end amount and the seconds. The start is applied in
    // the call itself, before a frame runs.
    badge->StartFiiling(1, 0, 2);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
    Seconds(1);
    // Wide limits, so the test holds for different easing curves and just shows that the fill is
    // under way.
    EXPECT_GT(fill->FillAmount(), 0.05f);
    EXPECT_LT(fill->FillAmount(), 0.95f);
    E().GetClock().SetTimeScale(0);
    const float paused = fill->FillAmount();
    Seconds(1);
    EXPECT_FLOAT_EQ(fill->FillAmount(), paused);
    E().GetClock().SetTimeScale(1);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
    EXPECT_FALSE(badge->FillTween()->IsActive());
}

TEST_F(FillImageTest, ANewFillWhileOneRunsRestartsFromFull) {
    badge->StartFiiling(1, 0, 20);
    Seconds(10);
    ASSERT_LT(fill->FillAmount(), 0.9f);
    // Keeps hold of the first tween, since the badge returns the new one after the restart. Left
    // running, the old one would write to the same picture.
    const auto first = badge->FillTween();
    badge->StartFiiling(1, 0, 20);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(first->IsComplete());  // killed where it was, not completed
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
    Frames(1);
    EXPECT_GT(fill->FillAmount(), 0.99f);
    Seconds(20.1);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
}

}  // namespace
