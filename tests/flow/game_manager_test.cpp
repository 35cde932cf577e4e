/*
 * Checks how GameManager drives the engine clock: its first frame sets the frame rate and captures
 * the time scale, and pausing and resuming then work on that scale. A frame must therefore run
 * before PauseGame. The offer tests swap the shared step functions for recorders to see their
 * order.
 */
#include "flow/managers/game_manager.h"
#include "flow_fixture.h"

using VantorGame::Managers::GameManager;
using namespace flow_testing;

namespace {

class GameManagerTest : public FlowTest {};

TEST_F(GameManagerTest, FirstFrameFixesTheFrameRateAndResumeRestoresTheCapturedScale) {
    engine::Engine& e = Start();
    e.GetClock().SetTargetFrameRate(30);
    e.GetClock().SetTimeScale(0.5f);
    auto* g = GameManager::Instance();
    // This frame replaces the target rate of 30 with 60 and captures the scale of 0.5 that
    // ResumeGame brings back below.
    e.RunFrames(1);
    EXPECT_EQ(e.GetClock().TargetFrameRate(), 60);
    g->PauseGame();
    EXPECT_TRUE(g->IsPaused());
    g->ResumeGame();
    EXPECT_FALSE(g->IsPaused());
    EXPECT_FLOAT_EQ(e.GetClock().TimeScale(), 0.5f);
    e.GetClock().SetTimeScale(0.0001f);
    EXPECT_FALSE(g->IsPaused());  // only exactly 0 counts
}

}  // namespace

namespace {

TEST_F(GameManagerTest, ContinueGameResumesAtExactlyOneThenRunsTheOfferStepsInOrder) {
    engine::Engine& e = Start();
    e.GetClock().SetTimeScale(0.5f);
    auto* g = GameManager::Instance();
    e.RunFrames(1);  // captures 0.5
    auto& steps = GameManager::Steps();
    // Steps() returns shared state, and the recorders below hold references to locals of this
    // test. The copy is put back at the end so that no later test calls into them.
    const GameManager::OfferSteps saved = steps;
    std::vector<std::string> ran;
    // The text includes the scale at the moment of the call, so "countdown at 1.000000" proves
    // that time was already running when the countdown began.
    steps.startCountdown = [&] { ran.push_back("countdown at " + std::to_string(e.GetClock().TimeScale())); };
    steps.closeOffer = [&] { ran.push_back("close offer"); };
    steps.showInterstitial = [&] { ran.push_back("interstitial"); };
    g->PauseGame();
    g->ContinueGame();
    // Unlike ResumeGame, this path ignores the captured 0.5.
    EXPECT_FLOAT_EQ(e.GetClock().TimeScale(), 1);
    EXPECT_THAT(ran, testing::ElementsAre("countdown at 1.000000", "close offer"));
    ran.clear();
    g->PauseGame();
    // NoThanks puts the interstitial ahead of the same two steps that ContinueGame runs.
    g->NoThanks();
    EXPECT_THAT(ran, testing::ElementsAre("interstitial", "countdown at 1.000000", "close offer"));
    steps = saved;
}

}  // namespace
