/*
 * Drives the chain of areas through its whole cycle: an area opens and is counted, its blocks die,
 * the pad appears, and standing on it leads to the next area, prepared ahead. The tests act
 * through blocks, the player's position or OnSetNewLevels, then read the controller, the settings
 * and the saved index. Most of it happens over time, so the order of waits and checks matters: a
 * check made before Settle sees an area that is not counted yet. The saved index ties one launch
 * to the next.
 */
#include "mining/next_level_point.h"
#include "mining/player.h"
#include "mining_fixture.h"

using namespace mining_testing;

namespace {

class AreasTest : public MiningTest {
protected:
    // Every area gets the same number of blocks. A savedIndex of -1 stands for a player with
    // nothing saved, the same value SavedIndex() falls back to.
    void Start(int blocks = 2, int savedIndex = -1) {
        WriteData({blocks});
        Launch(savedIndex);
    }
    // Time enough for the count to be taken.
    void Settle() { Seconds(1); }
    static Vector3 At(Ground& area) { return area.GetTransform().Position(); }
    static engine::Image& Fill(Ground& area) {
        return *area.nextLevelPoint->GetComponent<Game::Scripts::Play::MineIdle::NextLevelPoint>()->fillImage;
    }
    // Brings the count to zero but does not change the area: that takes the pad, or a direct call
    // of OnSetNewLevels.
    void ClearCurrentArea() {
        for (TestBlock* b : Blocks(*Controller().CurrentGround())) b->Die();
    }
    void StepOntoThePad() {
        Character().SetPosition(Controller().CurrentGround()->nextLevelPoint->GetTransform().Position() +
                                Vector3(0, 0.9f, 0));
    }
    int SavedIndex() { return env.Get().GetPrefs().GetInt("GroundControllerunit", -1); }
};

struct Saved {
    int index;
    const char* current;
    const char* prepared;
};
class SavedIndex : public AreasTest, public testing::WithParamInterface<Saved> {};

TEST_P(SavedIndex, PicksTheCurrentAndThePreparedAreaOfTheCycle) {
    Start(2, GetParam().index);
    // The current area is there after one frame; the prepared one is looked at only after Settle.
    Frames(1);
    ASSERT_NE(Controller().CurrentGround(), nullptr);
    EXPECT_EQ(Controller().CurrentGround()->Name(), GetParam().current);
    EXPECT_TRUE(Controller().CurrentGround()->isSelected);
    Settle();
    ASSERT_NE(Controller().NewGround(), nullptr);
    EXPECT_EQ(Controller().NewGround()->Name(), GetParam().prepared);
    EXPECT_FALSE(Controller().NewGround()->isSelected);
    EXPECT_EQ(At(*Controller().NewGround()), Vector3(0, 0, 12));  // at the current area's instantiatePoint
    EXPECT_EQ(Settings().playerTransformClampX, engine::Vector2(-4, 4));
    EXPECT_EQ(Settings().playerTransformClampZ, engine::Vector2(-4.5f, 4.5f));
}
// The cycle has 13 areas, 0 to 12, and the saved index may run past it: 27 is two rounds and 1, so
// Area1 is current and Area2 prepared. From 12 the next one wraps to Area0.
INSTANTIATE_TEST_SUITE_P(Cycle, SavedIndex,
                         testing::Values(Saved{-1, "Area0", "Area1"}, Saved{0, "Area0", "Area1"},
                                         Saved{12, "Area12", "Area0"}, Saved{27, "Area1", "Area2"}));

TEST_F(AreasTest, ThePadShowsExactlyWhenTheCountGoesFromOneToZero) {
    Start(3);
    Settle();
    Ground& area = *Controller().CurrentGround();
    EXPECT_EQ(Controller().ScoreAmount(), 3);
    EXPECT_FALSE(PadShown(area));
    auto blocks = Blocks(area);
    blocks[0]->Die();
    blocks[1]->Die();
    EXPECT_FALSE(PadShown(area));
    blocks[2]->Die();
    EXPECT_TRUE(PadShown(area));
    Controller().ChangeScoreAmount();  // below zero: nothing new
    EXPECT_EQ(Controller().ScoreAmount(), -1);
    EXPECT_TRUE(PadShown(area));
}

TEST_F(AreasTest, AnAreaWithoutBlocksNeverShowsItsPad) {
    Start(0);
    Seconds(3);
    // The count is 0 from the start and never passes from one to zero, so no pad appears. Tests
    // that start with 0 blocks therefore call OnSetNewLevels themselves to move on.
    EXPECT_EQ(Controller().ScoreAmount(), 0);
    EXPECT_FALSE(PadShown(*Controller().CurrentGround()));
}

// The count of the first area is taken half a second after it opens; a block
// dying before then used to be counted against nothing and stay in the count.
TEST_F(AreasTest, RegressionABlockDyingInTheFirstHalfSecondStillLetsTheAreaClear) {
    Start(3);
    Frames(5);  // the blocks have registered; the count is not taken yet
    Ground& area = *Controller().CurrentGround();
    Blocks(area)[0]->Die();
    Settle();
    EXPECT_EQ(Controller().ScoreAmount(), 2);
    Blocks(area)[1]->Die();
    EXPECT_FALSE(PadShown(area));
    Blocks(area)[2]->Die();
    EXPECT_TRUE(PadShown(area));
}

TEST_F(AreasTest, RegressionEveryBlockDyingBeforeTheCountStillShowsThePad) {
    Start(2);
    Frames(5);
    ClearCurrentArea();
    // Both blocks are dead, but the pad waits for the count. Unlike an area that never had blocks,
    // this one shows its pad once the count is taken and comes out as 0.
    EXPECT_FALSE(PadShown(*Controller().CurrentGround()));
    Settle();
    EXPECT_EQ(Controller().ScoreAmount(), 0);
    EXPECT_TRUE(PadShown(*Controller().CurrentGround()));
}

TEST_F(AreasTest, ABlockDyingOnTheNotYetCurrentAreaLowersThatAreasOwnCount) {
    Start(2);
    Settle();
    Ground& next = *Controller().NewGround();
    EXPECT_EQ(next.Score(), 2);
    Blocks(next)[0]->Die();
    EXPECT_EQ(next.Score(), 1);
    EXPECT_EQ(Controller().ScoreAmount(), 2);
}

TEST_F(AreasTest, SteppingOffThePadBeforeASecondDrainsTheFillAndKeepsTheArea) {
    Start(1);
    Settle();
    ClearCurrentArea();
    Ground& area = *Controller().CurrentGround();
    StepOntoThePad();
    // The fill needs about a second, so 0.6 s leaves it between half and full.
    Seconds(0.6f);
    const float filled = Fill(area).FillAmount();
    EXPECT_GT(filled, 0.5f);
    EXPECT_LT(filled, 1.0f);
    Character().SetPosition({0, 0.9f, 0});
    Frames(2);
    const float draining = Fill(area).FillAmount();
    EXPECT_LT(draining, filled);  // from where it stood
    EXPECT_GT(draining, 0.0f);
    Seconds(1);
    EXPECT_EQ(Fill(area).FillAmount(), 0);
    EXPECT_EQ(Controller().CurrentGround(), &area);
    EXPECT_EQ(Controller().Index(), 0);
    // Nothing was saved, because the index is written only when the change of area begins.
    EXPECT_EQ(SavedIndex(), -1);
}

TEST_F(AreasTest, StandingOnThePadWalksOntoTheNextAreaAndShiftsTheWorldBack) {
    Start(1);
    Settle();
    ClearCurrentArea();
    Ground& first = *Controller().CurrentGround();
    Ground& second = *Controller().NewGround();
    auto* player = Character().Owner().GetComponent<Game::Scripts::Play::Player>();
    // Read before the walk, which lifts the patch by 0.2 and puts it back on arrival.
    const float patch = player->blackArea->GetTransform().Position().y;
    StepOntoThePad();
    // One second fills the pad, and the remaining 0.1 s lets the walk begin.
    Seconds(1.1f);
    // The walk has begun: saved first, then the clamps opened and the speed taken away.
    EXPECT_EQ(SavedIndex(), 1);
    EXPECT_EQ(Controller().Index(), 1);
    EXPECT_EQ(Settings().playerTransformClampX, engine::Vector2(-100, 100));
    EXPECT_EQ(Settings().playerTransformClampZ, engine::Vector2(-100, 100));
    EXPECT_EQ(Settings().thirdPersonForwardSpeed, 0);
    EXPECT_TRUE(first.holeMovemment->IsStopped());
    EXPECT_NEAR(player->blackArea->GetTransform().Position().y, patch + 0.2f, 1e-4);
    Seconds(1.5f);
    EXPECT_EQ(Settings().thirdPersonForwardSpeed, 0);  // still walking
    Seconds(1.3f);
    // Arrived: the new area at z = 0, the one left behind it, the next prepared ahead.
    ASSERT_EQ(Controller().CurrentGround(), &second);
    // The world moves back by 12: the new area goes from z = 12 to 0 and the old one from 0 to
    // -12, so the current area ends each change at the origin.
    EXPECT_EQ(At(second), Vector3(0, 0, 0));
    EXPECT_EQ(At(first), Vector3(0, 0, -12));
    EXPECT_EQ(Controller().OldGround(), &first);
    ASSERT_NE(Controller().NewGround(), nullptr);
    EXPECT_EQ(Controller().NewGround()->Name(), "Area2");
    EXPECT_EQ(At(*Controller().NewGround()), Vector3(0, 0, 12));
    EXPECT_TRUE(second.isSelected);
    EXPECT_NEAR(Character().Position().x, 1, 1e-3);  // the new area's startPoint
    EXPECT_NEAR(Character().Position().z, -4, 1e-3);
    EXPECT_EQ(Settings().playerTransformClampX, engine::Vector2(-4, 4));
    EXPECT_EQ(Settings().thirdPersonForwardSpeed, 200);
    EXPECT_NEAR(player->blackArea->GetTransform().Position().y, patch, 1e-4);
    EXPECT_EQ(Controller().ScoreAmount(), 1);  // taken at once for an area prepared long ago
    Frames(3);                                 // and its hole follows the player
    EXPECT_NEAR(second.holeMovemment->GetTransform().Position().x, 1, 1e-3);
    EXPECT_NEAR(second.holeMovemment->GetTransform().Position().z, -4, 1e-3);
}

TEST_F(AreasTest, TheAreaLeftTwoChangesAgoIsDestroyed) {
    Start(0);
    Settle();
    // A Ref, since the area is destroyed within the test: the first change makes it the OldGround,
    // the second puts Area1 in that place and removes it.
    const engine::Ref<Ground> first(Controller().CurrentGround());
    for (int change = 0; change < 2; ++change) {
        Controller().OnSetNewLevels();
        // Long enough for a whole walk; a second change should start from an area that has been
        // reached.
        Seconds(3);
    }
    EXPECT_FALSE(first);
    EXPECT_EQ(Controller().CurrentGround()->Name(), "Area2");
    EXPECT_EQ(Controller().OldGround()->Name(), "Area1");
    EXPECT_EQ(SavedIndex(), 2);
}

TEST_F(AreasTest, QuittingDuringTheWalkContinuesWithTheNextAreaOnTheNextLaunch) {
    Start(0);
    Settle();
    Controller().OnSetNewLevels();
    Seconds(1);  // mid-walk
    Relaunch();
    Frames(1);
    // The index was saved as the walk began, so the new launch opens the area the player was
    // heading for, not the one being left.
    EXPECT_EQ(Controller().CurrentGround()->Name(), "Area1");
    Settle();
    EXPECT_EQ(Controller().NewGround()->Name(), "Area2");
}

TEST_F(AreasTest, AMissingAreaTemplateIsReportedAsADataError) {
    WriteData();
    // Removed after WriteData, which would write it again, and before the launch that asks for it.
    std::filesystem::remove(env.Dir() / "data" / "Levels" / "1.json");
    engine::log::Capture log;
    Launch();
    Settle();
    EXPECT_TRUE(log.Contains("Levels/1.json: no such data file"));
    EXPECT_TRUE(env.Get().QuitRequested());
    EXPECT_EQ(env.Get().ExitCode(), 2);
}

TEST_F(AreasTest, AHoleStepBoughtWidensTheCurrentHoleAtOnceAndThePreparedOneWhenItOpens) {
    Start(0);
    Settle();
    Ground& current = *Controller().CurrentGround();
    Ground& next = *Controller().NewGround();
    BuyHoleSteps(2);  // each purchase raises the track's event, which the areas' holes answer
    EXPECT_EQ(current.holeMovemment->CalculatedScale(), 2);
    // An area that is not open yet ignores the purchases; it takes over all the steps, here 2,
    // when it becomes current.
    EXPECT_EQ(next.holeMovemment->CalculatedScale(), 0);
    Controller().OnSetNewLevels();
    Seconds(3);
    ASSERT_EQ(Controller().CurrentGround(), &next);
    EXPECT_EQ(next.holeMovemment->CalculatedScale(), 2);
}

TEST_F(AreasTest, StepsBoughtInAnEarlierRunWidenTheFirstHoleWhenItOpens) {
    WriteData({0});
    // Launch is not used here because the preference has to be in place after the engine exists
    // but before the project and its scene start.
    engine::Engine& e = env.Start();
    EXPECT_TRUE(e.GetPrefs().SetInt("HoleSizeunit", 3));
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    ASSERT_TRUE(e.Start(0));
    Frames(1);
    EXPECT_EQ(Controller().CurrentGround()->holeMovemment->CalculatedScale(), 3);
    Settle();  // the track's replay raises its event three times: nothing more
    EXPECT_EQ(Controller().CurrentGround()->holeMovemment->CalculatedScale(), 3);
}

}  // namespace
