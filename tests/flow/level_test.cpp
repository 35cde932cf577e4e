/*
 * Drives LevelManager and its live Level through loading, restarting, finishing and relaunching. A
 * load index within the sorted list picks that template, while an index past its end draws from
 * the random pool. The stored "CurrentLevelIndex" and the shown "DisplayingLevel" are separate
 * counts, and many tests check them apart. Tests write levels, boot the engine for two frames and
 * then call the manager, watching level events through counters.
 */
#include <limits>

#include "flow/managers/input_manager.h"
#include "flow_fixture.h"

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using namespace flow_testing;

namespace {

class LevelTest : public FlowTest {
protected:
    // WriteLevels must come first. The returned manager belongs to this engine run, so a test that
    // relaunches has to fetch it again.
    LevelManager* Boot() {
        Start();
        auto* m = LevelManager::Instance();
        env.Get().RunFrames(2);  // the manager's first frame loads; the level's first frame runs next
        return m;
    }
};

TEST_F(LevelTest, FirstLaunchLoadsTheFirstSortedTemplateAsLevelOne) {
    WriteLevels(3, {0, 1, 2}, {});
    LevelManager* m = Boot();
    EXPECT_EQ(LiveName(), "L0");
    EXPECT_EQ(m->CurrentLevelIdx(), 0);
    EXPECT_EQ(m->DisplayingLevelIdx(), 1);
    EXPECT_FALSE(m->IsLevelRandomly());
    EXPECT_EQ(m->CurrentLevel()->state, Level::State::Loaded);
    // The first load stores its index at once but not the shown number: 1 is what the manager
    // reports while "DisplayingLevel" is absent.
    EXPECT_EQ(env.Get().GetPrefs().GetInt("CurrentLevelIndex", -1), 0);
    EXPECT_FALSE(env.Get().GetPrefs().HasKey("DisplayingLevel"));
}

struct NextCase {
    const char* name;
    std::vector<int> random;
    std::vector<std::string> allowed;  // templates the draw may give
};

class LoadNextTest : public LevelTest, public testing::WithParamInterface<NextCase> {};

TEST_P(LoadNextTest, PastTheSortedListDrawsFromThePoolLeavingOutTheLiveTemplate) {
    // Ten sorted templates make index 9 the last sorted one, so the next index, 10, is the first
    // that needs a draw.
    WriteLevels(12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, GetParam().random);
    Start();
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("CurrentLevelIndex", 9));
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("DisplayingLevel", 14));
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // The draw is random, so twenty seeds are tried. This shows that no tried draw leaves the
        // allowed set, not that every allowed template comes up.
        engine::random::Seed(seed);
        // LoadNextLevel stores its raised counts, so both are set back each round. Otherwise the
        // second round would show 16 instead of 15.
        EXPECT_TRUE(env.Get().GetPrefs().SetInt("CurrentLevelIndex", 9));
        EXPECT_TRUE(env.Get().GetPrefs().SetInt("DisplayingLevel", 14));
        auto* m = LevelManager::Instance();
        m->LoadLevel(9);
        // The live template has to be L9 before the draw, since the allowed lists are built on L9
        // being the one left out. A wrong name ends the test here.
        ASSERT_EQ(LiveName(), "L9");
        m->LoadNextLevel();
        EXPECT_EQ(env.Get().GetPrefs().GetInt("CurrentLevelIndex", -1), 10);
        EXPECT_EQ(env.Get().GetPrefs().GetInt("DisplayingLevel", -1), 15);
        EXPECT_EQ(m->DisplayingLevelIdx(), 15);
        EXPECT_TRUE(m->IsLevelRandomly());
        EXPECT_THAT(GetParam().allowed, testing::Contains(LiveName()));
    }
}

// The first pool holds L9, L10 and L11; leaving out the live L9 gives two choices. With an empty
// pool the draw uses all twelve templates, again without L9, which gives eleven.
INSTANTIATE_TEST_SUITE_P(Pools, LoadNextTest,
                         testing::Values(NextCase{"RandomPool", {9, 10, 11}, {"L10", "L11"}},
                                         NextCase{"EmptyPoolFallsBackToAll",
                                                  {},
                                                  {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8",
                                                   "L10", "L11"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LevelTest, RestartReloadsASortedLevelAndRedrawsARandomOne) {
    WriteLevels(4, {0, 1}, {2, 3});
    LevelManager* m = Boot();
    m->LoadLevel(1);
    m->RestartCurrentLevel();
    EXPECT_EQ(LiveName(), "L1");
    // Two templates are sorted, so index 1 is the last sorted level and 5 lies past the list. With
    // a pool of L2 and L3 and the live one left out, each restart must switch to the other while
    // the index stays 5.
    m->LoadLevel(5);
    for (int i = 0; i < 10; ++i) {
        const std::string before = LiveName();
        m->RestartCurrentLevel();
        EXPECT_NE(LiveName(), before);
        EXPECT_EQ(m->CurrentLevelIdx(), 5);
    }
}

TEST_F(LevelTest, PoolOfOnlyTheLiveTemplateLoadsItAgain) {
    WriteLevels(2, {0}, {1});
    LevelManager* m = Boot();
    // Index 1 is past the single sorted template, so L1 comes from the pool. On the restart,
    // leaving out the live template would leave nothing to draw, so L1 is used again.
    m->LoadLevel(1);
    EXPECT_EQ(LiveName(), "L1");
    m->RestartCurrentLevel();
    EXPECT_EQ(LiveName(), "L1");
}

TEST_F(LevelTest, DirectLoadStoresTheIndexAndKeepsTheDisplayedNumber) {
    WriteLevels(5, {0, 1, 2, 3, 4}, {});
    LevelManager* m = Boot();
    m->LoadLevel(3);
    EXPECT_EQ(LiveName(), "L3");
    EXPECT_EQ(env.Get().GetPrefs().GetInt("CurrentLevelIndex", -1), 3);
    // A direct load moves the stored index to 3 but does not count as progress, so the player
    // still sees level 1.
    EXPECT_EQ(m->DisplayingLevelIdx(), 1);
    EXPECT_FALSE(env.Get().GetPrefs().HasKey("DisplayingLevel"));
}

TEST_F(LevelTest, NegativeIndexDrawsFromAllTemplates) {
    WriteLevels(3, {0, 1, 2}, {});
    LevelManager* m = Boot();
    m->LoadLevel(-1);
    EXPECT_THAT(LiveName(), testing::AnyOf("L0", "L1", "L2"));
    // The template was drawn, yet the level does not count as random: a negative index is not past
    // the sorted list.
    EXPECT_FALSE(m->IsLevelRandomly());
}

TEST_F(LevelTest, OnlyTheFirstTouchWhileLoadedStartsTheLevel) {
    WriteLevels(1, {0}, {});
    LevelManager* m = Boot();
    Counter started;
    // The counter lives on this test's stack, so it has to be unregistered before the test
    // returns.
    Event("OnLevelStart")->RegisterListener(&started);
    Level* level = m->CurrentLevel();
    // Three touches are sent: in Loaded, in Started and after success. Only the first raises the
    // start event, so the count ends at 1.
    level->OnFirstTouch();
    EXPECT_EQ(level->state, Level::State::Started);
    level->OnFirstTouch();
    m->SuccessCurrentLevel();
    level->OnFirstTouch();
    EXPECT_EQ(started.count, 1);
    Event("OnLevelStart")->UnregisterListener(&started);
}

TEST_F(LevelTest, StateOperationsFollowTheirGuards) {
    WriteLevels(2, {0, 1}, {});
    LevelManager* m = Boot();
    Counter success, beforeSuccess, fail;
    Event("OnLevelSuccess")->RegisterListener(&success);
    Event("OnLevelBeforeSuccess")->RegisterListener(&beforeSuccess);
    Event("OnLevelFail")->RegisterListener(&fail);
    m->SuccessCurrentLevel();
    // A second success is ignored, which keeps the event from being raised twice for one level.
    m->SuccessCurrentLevel();
    EXPECT_EQ(success.count, 1);
    m->FailCurrentLevel();  // failure may follow success
    EXPECT_EQ(fail.count, 1);
    EXPECT_EQ(m->CurrentLevel()->state, Level::State::Failed);
    // The before-success step is accepted even from Failed.
    m->StartCurrentLevelBeforeSuccess();
    EXPECT_EQ(m->CurrentLevel()->state, Level::State::BeforeSuccess);
    EXPECT_EQ(beforeSuccess.count, 1);
    // With this flag off, the call below must neither change the state nor raise the event. The
    // state is set by hand so that a change would show.
    m->CurrentLevel()->hasLevelBeforeSuccess = false;
    m->CurrentLevel()->state = Level::State::Started;
    m->StartCurrentLevelBeforeSuccess();
    EXPECT_EQ(m->CurrentLevel()->state, Level::State::Started);
    EXPECT_EQ(beforeSuccess.count, 1);
    Event("OnLevelSuccess")->UnregisterListener(&success);
    Event("OnLevelBeforeSuccess")->UnregisterListener(&beforeSuccess);
    Event("OnLevelFail")->UnregisterListener(&fail);
}

// Records whether any other level exists when its level is destroyed.
class Witness : public engine::Component {
public:
    // Static so that it can be read after the component is gone. The start value -1 tells "never
    // destroyed" apart from a count of 0.
    static inline int levelsAtDestroy = -1;

protected:
    void OnDestroy() override {
        // The expected 0 means that neither the level being destroyed nor a successor can be found
        // at this moment.
        levelsAtDestroy = static_cast<int>(Owner().GetWorld()->FindAll<Level>().size());
    }
};
// Runs during static initialisation, so the type is registered before a test adds the component.
const bool g_registered = engine::reflect::Register<Witness>("Tests::Witness").Base<engine::Component>();

TEST_F(LevelTest, ThePreviousLevelIsGoneBeforeTheNextIsMade) {
    WriteLevels(2, {0, 1}, {});
    LevelManager* m = Boot();
    // The witness sits on the level's own object and is destroyed with it when the next level
    // loads.
    m->CurrentLevel()->Owner().AddComponent<Witness>();
    m->LoadLevel(1);
    EXPECT_EQ(Witness::levelsAtDestroy, 0);
    EXPECT_EQ(env.Get().GetWorld().FindAll<Level>().size(), 1u);
}

TEST_F(LevelTest, ASecondLaunchResumesAtTheStoredIndexAndNumber) {
    WriteLevels(4, {0, 1, 2, 3}, {});
    LevelManager* m = Boot();
    // Two steps take the index from 0 to 2 and the shown number from 1 to 3. Both must come back
    // from the preference file after the relaunch.
    m->LoadNextLevel();
    m->LoadNextLevel();
    EXPECT_EQ(LiveName(), "L2");
    Relaunch();
    m = LevelManager::Instance();
    env.Get().RunFrames(2);
    EXPECT_EQ(LiveName(), "L2");
    EXPECT_EQ(m->DisplayingLevelIdx(), 3);
}

struct StoredCountCase {
    const char* name;
    int index;          // stored "CurrentLevelIndex"
    int displayed;      // stored "DisplayingLevel"
    int nextIndex;      // after the first LoadNextLevel; the second adds one
    int nextDisplayed;  // more, unless the count stopped at the largest int
    // Whether the log must mention a count that can go no higher.
    bool warned;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const StoredCountCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kMax = std::numeric_limits<int>::max();

class StoredCountTest : public LevelTest, public testing::WithParamInterface<StoredCountCase> {};

// A hand-edited store holding the largest int made the next level's counters wrap to
// the smallest one (undefined behaviour in C++).
TEST_P(StoredCountTest, LoadNextLevelWrappedAStoredCountAtTheLargestInt) {
    const StoredCountCase& c = GetParam();
    WriteLevels(3, {0, 1, 2}, {});
    Start();
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("CurrentLevelIndex", c.index));
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("DisplayingLevel", c.displayed));
    auto* m = LevelManager::Instance();
    env.Get().RunFrames(2);
    // Opened after the boot frames, so it covers just the two LoadNextLevel calls.
    engine::log::Capture log;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        m->LoadNextLevel();
        // From 4 the expected values are 4 and then 5, while a count at the largest int is
        // expected to stay there. Testing for kMax first also keeps this sum from overflowing.
        const int index = c.nextIndex == kMax ? kMax : c.nextIndex + i;
        const int displayed = c.nextDisplayed == kMax ? kMax : c.nextDisplayed + i;
        EXPECT_EQ(env.Get().GetPrefs().GetInt("CurrentLevelIndex", 0), index);
        EXPECT_EQ(m->CurrentLevelIdx(), index);
        EXPECT_EQ(env.Get().GetPrefs().GetInt("DisplayingLevel", 0), displayed);
        EXPECT_EQ(m->DisplayingLevelIdx(), displayed);
        // With three sorted templates and a smallest tested index of 4, every step here lies past
        // the sorted list.
        EXPECT_TRUE(m->IsLevelRandomly());
        EXPECT_THAT(LiveName(), testing::AnyOf("L0", "L1", "L2"));
    }
    EXPECT_EQ(log.Contains("the largest count it can hold"), c.warned);
}

// The counts stop independently: with the index stuck at the largest int, the shown number still
// goes from 7 to 8 and 9. One below the limit, the first step reaches it and the second has to
// stop and warn.
INSTANTIATE_TEST_SUITE_P(
    Counts, StoredCountTest,
    testing::Values(StoredCountCase{"BothAtTheLargestInt", kMax, kMax, kMax, kMax, true},
                    StoredCountCase{"IndexAtTheLargestInt", kMax, 7, kMax, 8, true},
                    StoredCountCase{"DisplayedAtTheLargestInt", 5, kMax, 6, kMax, true},
                    StoredCountCase{"OneBelowTheLargestInt", kMax - 1, kMax - 1, kMax, kMax, true},
                    StoredCountCase{"OrdinaryCounts", 3, 4, 4, 5, false}),
    [](const testing::TestParamInfo<StoredCountCase>& p) { return std::string(p.param.name); });

TEST_F(LevelTest, FinishLevelAfterSetsTheStateWithoutAGuardAfterItsDelay) {
    WriteLevels(1, {0}, {});
    LevelManager* m = Boot();
    Counter fail;
    Event("OnLevelFail")->RegisterListener(&fail);
    // The level is still Loaded here, and the routine fails it anyway once the delay is over. It
    // is started on the manager, not on the level.
    engine::time::Start(*m, m->FinishLevelAfter(0.5f, Level::State::Failed));
    // 29 frames fall just short of the half second and two more pass it, which leaves room for
    // rounding in the summed frame times.
    env.Get().RunFrames(29);
    EXPECT_EQ(fail.count, 0);
    env.Get().RunFrames(2);
    EXPECT_EQ(fail.count, 1);
    engine::time::Start(*m, m->FinishLevelAfter(0.1f, Level::State::Failed));
    m->RestartCurrentLevel();  // stops the pending routine
    // Twenty frames are more than the 0.1 second delay needs, so a routine that survived the
    // restart would have raised the count to 2.
    env.Get().RunFrames(20);
    EXPECT_EQ(fail.count, 1);
    Event("OnLevelFail")->UnregisterListener(&fail);
}

}  // namespace
