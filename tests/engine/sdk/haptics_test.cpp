/*
 * Checks the recording of haptic pulses and the feedback lists that cause them. RecordingHaptics
 * keeps each pulse with its flags, so the tests read back what would have been played. A
 * FeedbackPlayer walks its list of entries in order, and each HapticFeedback that is active sends
 * its pulse to the current haptics object. For that reason the recorder is made after the engine
 * starts and before anything plays. The last tests load the same lists from scene data instead of
 * building them in code.
 */
#include <gmock/gmock.h>

#include "engine/sdk/sdk.h"
#include "support/test_engine.h"

namespace {

using engine::FeedbackPlayer;
using engine::HapticFeedback;
using engine::HapticKind;
using engine::RecordingHaptics;
using engine::ScalePunchFeedback;

TEST(HapticsTest, APulseIsRecordedWithItsFlags) {
    RecordingHaptics haptics;
    haptics.Pulse(HapticKind::MediumImpact, true, false, -1);
    // Set between the two pulses: felt is fixed when a pulse is made, so the first record stays
    // false and only the second is true.
    haptics.reportFelt = true;
    haptics.Pulse(HapticKind::Failure, false, true, 2);
    ASSERT_EQ(haptics.Recorded().size(), 2u);
    const auto& first = haptics.Recorded()[0];
    EXPECT_EQ(first.kind, HapticKind::MediumImpact);
    EXPECT_TRUE(first.regularVibrateFallback);
    EXPECT_FALSE(first.controllerRumble);
    EXPECT_EQ(first.controllerId, -1);
    EXPECT_FALSE(first.felt);
    const auto& second = haptics.Recorded()[1];
    EXPECT_EQ(second.kind, HapticKind::Failure);
    EXPECT_FALSE(second.regularVibrateFallback);
    EXPECT_TRUE(second.controllerRumble);
    EXPECT_EQ(second.controllerId, 2);
    EXPECT_TRUE(second.felt);
    EXPECT_EQ(haptics.PulseCount(), 2u);
    EXPECT_EQ(haptics.PulseCount(HapticKind::MediumImpact), 1u);
    EXPECT_EQ(haptics.PulseCount(HapticKind::Selection), 0u);
}

TEST(HapticsTest, ThePulseOfKindNoneIsCountedButNeverFelt) {
    RecordingHaptics haptics;
    haptics.reportFelt = true;
    // Even with reportFelt on, kind None is reported as not felt, yet it still takes a place in
    // the record and the count.
    haptics.Pulse(HapticKind::None, true);
    EXPECT_EQ(haptics.PulseCount(HapticKind::None), 1u);
    EXPECT_FALSE(haptics.Recorded().back().felt);
}

TEST(HapticsTest, TheRecordKeepsTheLatestPulsesAndCountsThemAll) {
    RecordingHaptics haptics;
    const size_t n = RecordingHaptics::kRecordLimit + 10;
    // Only the last of the limit + 10 pulses is Success. Finding it at the back shows that the ten
    // dropped pulses were the oldest, while the total still counts them.
    for (size_t i = 0; i < n; ++i) haptics.Pulse(i + 1 == n ? HapticKind::Success : HapticKind::LightImpact);
    EXPECT_EQ(haptics.Recorded().size(), RecordingHaptics::kRecordLimit);
    EXPECT_EQ(haptics.PulseCount(), n);
    EXPECT_EQ(haptics.Recorded().back().kind, HapticKind::Success);
    // Clears the running total too, not just the stored pulses.
    haptics.ClearRecord();
    EXPECT_EQ(haptics.PulseCount(), 0u);
    EXPECT_TRUE(haptics.Recorded().empty());
}

TEST(HapticsTest, EveryKindHasAPresetAndAName) {
    // The cast relies on the kinds being numbered from 0 up to kHapticKindCount - 1 without gaps.
    for (int k = 0; k < engine::kHapticKindCount; ++k) {
        const auto kind = static_cast<HapticKind>(k);
        const auto preset = engine::PresetOf(kind);
        // None is the one kind with a zero length; the others need a positive length and a
        // strength above 0 and at most 1.
        if (kind == HapticKind::None) {
            EXPECT_EQ(preset.milliseconds, 0);
        } else {
            EXPECT_GT(preset.milliseconds, 0) << engine::HapticKindName(kind);
            EXPECT_GT(preset.strength, 0);
            EXPECT_LE(preset.strength, 1);
        }
    }
    EXPECT_STREQ(engine::HapticKindName(HapticKind::SoftImpact), "SoftImpact");
}

// Whatever devices this machine has (none, on CI), every pulse is recorded.
TEST(HapticsTest, TheDesktopRecordsEveryPulseWithOrWithoutADevice) {
    engine::DesktopHaptics haptics;
    haptics.Pulse(HapticKind::HeavyImpact, true, true, -1);
    haptics.Pulse(HapticKind::Selection);
    EXPECT_EQ(haptics.PulseCount(), 2u);
    EXPECT_FALSE(haptics.Recorded()[1].felt) << "no fall-back, no controller: nothing plays";
    // With a device attached the result depends on the hardware, so the first pulse is checked
    // only when there is none.
    if (!haptics.HasRumbleDevice() && haptics.ControllerCount() == 0) {
        EXPECT_FALSE(haptics.Recorded()[0].felt);
    }
}

// ---------------------------------------------------------------------------
// Feedback lists

class FeedbackTest : public testing::Test {
protected:
    // Puts each entry on an object of its own and appends it, so the order of calls is the order
    // of play. The returned reference is the entry in the list, and changes made through it before
    // a play count.
    HapticFeedback& AddHaptic(HapticKind kind, float delay = 0) {
        auto& o = env.Get().GetWorld().CreateObject("Haptic");
        auto* f = o.AddComponent<HapticFeedback>();
        f->kind = kind;
        f->delay = delay;
        player->feedbacks.push_back(f);
        return *f;
    }

    // Members are built in the order declared: the engine must have started before the recorder
    // can take over from its haptics, and before the player's object can be created. They are
    // destroyed in reverse, so the recorder goes before the engine.
    sinkhole::test::TestEngine env{"Feedback"};
    engine::Engine& started = env.Start();
    RecordingHaptics haptics;  // made after the engine: current over the platform's
    FeedbackPlayer* player = started.GetWorld().CreateObject("Player").AddComponent<FeedbackPlayer>();
};

TEST_F(FeedbackTest, InactiveEntriesAreSkippedAndTheRestPlayInOrder) {
    AddHaptic(HapticKind::LightImpact);
    AddHaptic(HapticKind::MediumImpact).active = false;
    AddHaptic(HapticKind::HeavyImpact);
    player->PlayFeedbacks();
    ASSERT_EQ(haptics.Recorded().size(), 2u);
    EXPECT_EQ(haptics.Recorded()[0].kind, HapticKind::LightImpact);
    EXPECT_EQ(haptics.Recorded()[1].kind, HapticKind::HeavyImpact);
    EXPECT_TRUE(haptics.Recorded()[0].regularVibrateFallback);
}

TEST_F(FeedbackTest, TheHapticEntriesCanBeSwitchedBeforeAPlay) {
    AddHaptic(HapticKind::Success);
    auto& other = env.Get().GetWorld().CreateObject("Punch");
    player->feedbacks.push_back(other.AddComponent<ScalePunchFeedback>());
    AddHaptic(HapticKind::Warning);
    // Picks out the two haptic entries and leaves the punch between them alone. Switching them off
    // therefore gives no pulses, while feedbacks[1], the punch, still plays once.
    const auto haptic = player->HapticFeedbacks();
    ASSERT_EQ(haptic.size(), 2u);
    for (HapticFeedback* h : haptic) h->active = false;
    player->PlayFeedbacks();
    EXPECT_EQ(haptics.PulseCount(), 0u);
    EXPECT_EQ(player->feedbacks[1]->PlayCount(), 1);
}

TEST_F(FeedbackTest, DelayedEntriesPlayInRealTimeEvenWhilePaused) {
    AddHaptic(HapticKind::Selection);
    AddHaptic(HapticKind::Success, 0.5f);
    AddHaptic(HapticKind::Failure, 0.5f);
    // Stops game time, so only real time can run the delays below.
    env.Get().GetClock().SetTimeScale(0);
    env.Get().Step(1.0f / 60);
    player->PlayFeedbacks();
    EXPECT_EQ(haptics.PulseCount(), 1u) << "the undelayed entry plays at once";
    EXPECT_TRUE(player->IsPlaying());
    // Delays add up along the list: Success is due at 0.5 s and Failure 0.5 s after it, at about
    // 1.0 s. The checks fall at 0.45, 0.55 and 1.05 s and so see 1, 2 and 3 pulses.
    env.Get().RunSeconds(0.45);
    EXPECT_EQ(haptics.PulseCount(), 1u);
    env.Get().RunSeconds(0.1);
    EXPECT_EQ(haptics.PulseCount(), 2u);
    env.Get().RunSeconds(0.5);
    EXPECT_EQ(haptics.PulseCount(), 3u);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(haptics.Recorded()[2].kind, HapticKind::Failure);
}

TEST_F(FeedbackTest, PlayingAgainStartsTheListOver) {
    AddHaptic(HapticKind::Selection);
    AddHaptic(HapticKind::Success, 1);
    env.Get().Step(1.0f / 60);
    player->PlayFeedbacks();
    env.Get().RunSeconds(0.5);
    // Success was due at 1.0 s; this second play at 0.5 s moves it to 1.5 s. At 1.2 s there is
    // still none, and at 1.6 s exactly one. Selection has no delay, so it sounds in both plays.
    player->PlayFeedbacks();
    env.Get().RunSeconds(0.7);
    EXPECT_EQ(haptics.PulseCount(HapticKind::Success), 0u) << "the first play's delay was cut short";
    env.Get().RunSeconds(0.4);
    EXPECT_EQ(haptics.PulseCount(HapticKind::Success), 1u);
    EXPECT_EQ(haptics.PulseCount(HapticKind::Selection), 2u);
}

TEST(FeedbackDataTest, AListIsAuthoredInData) {
    sinkhole::test::TestEngine env("FeedbackData");
    env.Write("project", R"({"scenes": ["Scenes/Feedback"]})");
    env.Write("Scenes/Feedback", R"({"scene": [
        {"name": "Feedbacks", "components": [
            {"type": "FeedbackPlayer", "feedbacks": ["Pulse", "Off"], "playOnFirstFrame": true}]},
        {"name": "Pulse", "components": [{"type": "HapticFeedback", "kind": "RigidImpact", "controllerRumble": true}]},
        {"name": "Off", "components": [{"type": "HapticFeedback", "kind": "Failure", "active": false}]}
    ]})");
    auto& e = env.Start();
    // Has to exist before the scene starts, because playOnFirstFrame sends the pulse during the
    // first frames with no call from the test.
    RecordingHaptics haptics;
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    ASSERT_TRUE(e.Start(0));
    e.RunFrames(2);
    // Both names in the list resolve to entries, but "Off" is inactive, so only "Pulse" is
    // recorded.
    ASSERT_EQ(haptics.PulseCount(), 1u);
    EXPECT_EQ(haptics.Recorded()[0].kind, HapticKind::RigidImpact);
    EXPECT_TRUE(haptics.Recorded()[0].controllerRumble);
}

TEST(FeedbackDataTest, AnUnknownKindIsALoadErrorNamingIt) {
    sinkhole::test::TestEngine env("FeedbackBadData");
    env.Write("project", R"({"scenes": ["Scenes/Bad"]})");
    env.Write("Scenes/Bad", R"({"scene": [
        {"name": "Pulse", "components": [{"type": "HapticFeedback", "kind": "Wobble"}]}]})");
    auto& e = env.Start();
    engine::log::Capture capture;
    // Loading the project succeeds; the bad kind comes to light only when the scene is started.
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    EXPECT_FALSE(e.Start(0));
    EXPECT_TRUE(capture.Contains("kind")) << testing::PrintToString(capture.Texts());
    EXPECT_TRUE(capture.Contains("Wobble"));
}

}  // namespace
