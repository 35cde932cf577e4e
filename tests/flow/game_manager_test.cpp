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
