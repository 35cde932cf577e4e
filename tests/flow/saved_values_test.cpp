/*
 * Checks what the managers for player switches and idle progress keep between launches. Values are
 * written through the managers and then read back after a relaunch or straight from the preference
 * keys, which pins the key names that existing saves depend on. Camera offsets are the exception,
 * as setting one has no lasting effect.
 */
#include "flow/idle/save_data.h"
#include "flow/idle/save_system.h"
#include "flow/managers/persist_manager.h"
#include "flow_fixture.h"

using Game::Scripts::Play::SaveData;
using Game::Scripts::Play::Idle::SaveSystem;
using VantorGame::Managers::PersistManager;
using namespace flow_testing;

namespace {

class SavedValuesTest : public FlowTest {};

TEST_F(SavedValuesTest, SwitchesStartOnAndWriteNothingUntilFlipped) {
    Start();
    auto* p = PersistManager::Instance();
    env.Get().RunFrames(1);
    EXPECT_TRUE(p->SoundsEnabled());
    EXPECT_TRUE(p->HapticsEnabled());
    // Reading the defaults must not create the preference file; the first real change does.
    EXPECT_FALSE(std::filesystem::exists(env.Dir() / "prefs.json"));
    p->SoundsEnabled(false);
    EXPECT_TRUE(std::filesystem::exists(env.Dir() / "prefs.json"));  // saved at once
    Relaunch();
    p = PersistManager::Instance();
    env.Get().RunFrames(1);
    EXPECT_FALSE(p->SoundsEnabled());
    EXPECT_TRUE(p->HapticsEnabled());
}

TEST_F(SavedValuesTest, AnyNonZeroSwitchValueReadsAsOn) {
    Start();
    // Both values are stored before the manager is first asked for. Any value other than 0 means
    // on, so 7 does too.
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("HapticsEnabled", 7));
    EXPECT_TRUE(env.Get().GetPrefs().SetInt("SoundsEnabled", 0));
    auto* p = PersistManager::Instance();
    env.Get().RunFrames(1);
    EXPECT_TRUE(p->HapticsEnabled());
    EXPECT_FALSE(p->SoundsEnabled());
}

TEST_F(SavedValuesTest, UnitAndPriceKeysJoinTheIdentifierAndSuffix) {
    Start();
    auto* s = SaveSystem::Instance();
    // A unit that was never stored has degree 0.
    EXPECT_EQ(s->GetUnitDegree("GroundController"), 0);
    s->SetUnitDegree("GroundController", 3);
    s->SetFloatPrice("Saw", 2.5f);
    Relaunch();
    // The key is the identifier with "unit" added directly, so "GroundController" gives
    // "GroundControllerunit". Changing the suffix or adding a separator would lose stored
    // progress. The fallback of -1 makes a missing key visible.
    EXPECT_EQ(env.Get().GetPrefs().GetInt("GroundControllerunit", -1), 3);
    EXPECT_EQ(SaveSystem::Instance()->GetUnitDegree("GroundController"), 3);
    EXPECT_FLOAT_EQ(env.Get().GetPrefs().GetFloat("Sawprice", 0), 2.5f);
    EXPECT_FLOAT_EQ(SaveSystem::Instance()->GetFloatPrice("Saw"), 2.5f);
}

TEST_F(SavedValuesTest, CameraOffsetsAreNotKept) {
    Start();
    auto* d = SaveData::Instance();
    d->SetCameraOffset("Main", {4, 5, 6});
    // The offset set above is not returned: a name that was set and one that was not both give (1,
    // 1, 1).
    EXPECT_EQ(d->GetCameraOffset("Main"), engine::Vector3(1, 1, 1));
    EXPECT_EQ(d->GetCameraOffset("Other"), engine::Vector3(1, 1, 1));
}

}  // namespace
