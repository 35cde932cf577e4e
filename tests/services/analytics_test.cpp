/*
 * Checks how SocialSdkManager drives the scripted analytics and social doubles. Each test starts a
 * scene with one manager, answers its start-up request through CompleteStartup, and runs frames
 * before reading the doubles' counters or the engine clock.
 */
#include "services/analytics/social_sdk_manager.h"
#include "support/game_test.h"

using Game::Scripts::Services::SocialSdkManager;
using namespace sinkhole::test;

namespace {

class SocialStartTest : public GameTest {
protected:
    // Must be set before Start: Launch creates the two doubles only when it is true, and otherwise
    // both pointers stay null.
    SocialStartTest() : GameTest("services") { scriptedSocial = true; }
    void StartSocial() { Start(R"([{"name": "Social", "components": [{"type": "SocialSdkManager"}]}])"); }
};

TEST_F(SocialStartTest, StartsAnalyticsThenTheSocialServiceAndActivatesOnceItHasStarted) {
    StartSocial();
    EXPECT_EQ(analytics->InitialiseCalls(), 1);
    EXPECT_TRUE(analytics->IsInitialised());
    EXPECT_EQ(social->StartupRequests(), 1);
    social->CompleteStartup(true);
    Frames(1);
    EXPECT_TRUE(social->IsInitialised());
    EXPECT_EQ(social->Activations(), 1);
}

TEST_F(SocialStartTest, AFailedStartUpIsOneInformationLineAndNoActivation) {
    engine::log::Capture capture;
    StartSocial();
    social->CompleteStartup(false);
    Seconds(1);
    EXPECT_EQ(social->Activations(), 0);
    EXPECT_THAT(capture.Texts("services"), testing::ElementsAre("Failed to Initialize the Social SDK"));
    EXPECT_EQ(capture.Lines().back().level, engine::log::Level::Info);
    EXPECT_EQ(E().GetClock().TimeScale(), 1);  // play goes on
}

TEST_F(SocialStartTest, ASecondManagerFindsTheServiceStartedAndActivatesAtOnce) {
    StartSocial();
    social->CompleteStartup(true);
    Frames(1);
    E().GetWorld().CreateObject("Again").AddComponent<SocialSdkManager>();
    // Every manager initialises analytics, so this goes from 1 to 2, while the social start-up is
    // requested once. No frame runs before the second activation is counted.
    EXPECT_EQ(analytics->InitialiseCalls(), 2);
    EXPECT_EQ(social->StartupRequests(), 1);
    EXPECT_EQ(social->Activations(), 2);
}

TEST_F(SocialStartTest, HidingTheGameStopsTimeAndShowingItRunsItAtOneWhateverItWas) {
    StartSocial();
    social->CompleteStartup(true);
    Frames(1);
    // 0.5 differs from 0 and 1, so the last check tells a reset to 1 from a return to the earlier
    // scale.
    E().GetClock().SetTimeScale(0.5f);
    social->RequestHideGame();
    Frames(1);
    EXPECT_EQ(E().GetClock().TimeScale(), 0);
    social->RequestShowGame();
    Frames(1);
    EXPECT_EQ(E().GetClock().TimeScale(), 1);  // a pause the game had set would be lost too
}

}  // namespace
