/*
 * Follows an upgrade track from its saved step through purchases to its end, then reads tracks
 * through the controller. In these tests a purchase moves the step up by one and applies the entry
 * at the new step, while a restore of step S applies the entries from 0 to S - 1, so the same step
 * can carry different values. Both raise an event for each entry applied, and a purchase saves the
 * step under the item's name. StartTracks sets up the scene, optionally with a saved step, and the
 * tests compare value, event count, saved step and what is shown.
 */
#include "track_fixture.h"

using namespace economy_testing;

namespace {

// ---------------------------------------------------------------------------
// Purchases and restores: the two orders of applying values differ.

class PurchaseTest : public TrackTest {};

// Entry k holds 10 + 10 x k, so the first purchase gives entry 1, which is 20, and the fourth
// gives entry 4, which is 50. Five prices allow four purchases from step 0, and the sixth value is
// not reached.
TEST_F(PurchaseTest, FourPurchasesOfAFiveStepTrackApplyEntriesOneToFourThenFinishIt) {
    StartTracks(Item("Saw", /*n=*/5, /*m=*/6));
    UIIncremental* t = Track("Saw");
    EXPECT_EQ(LevelText("Saw"), "LVL1");
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 0);  // entry 0 is never applied from step 0
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(t->isFinish) << k;
        t->OnClickButton();
        EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 10.0f + 10.0f * static_cast<float>(k)) << k;
        EXPECT_EQ(raises.count, k);
        // The default of -1 tells a step that was never saved from a saved 0.
        EXPECT_EQ(E().GetPrefs().GetInt("Sawunit", -1), k);
    }
    EXPECT_TRUE(t->isFinish);
    EXPECT_EQ(LevelText("Saw"), "LVL5");
    EXPECT_FALSE(Active("Saw/Open"));
    EXPECT_FALSE(Get<engine::Button>("Saw/Buy")->interactable);
    t->OnClickButton();  // a fifth press does nothing
    EXPECT_EQ(t->CurrentStep(), 4);
    EXPECT_EQ(raises.count, 4);
    EXPECT_EQ(E().GetPrefs().GetInt("Sawunit", -1), 4);
}

TEST_F(PurchaseTest, RestoredAtFourAppliesEntriesZeroToThreeAndStaysOpenForOneMore) {
    StartTracks(Item("Saw", 5, 6), "Saw", 4);
    UIIncremental* t = Track("Saw");
    // A restore replays the entries one by one, so listeners hear four events and not just the
    // last value.
    EXPECT_EQ(raises.count, 4);
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 40);  // entry 3
    EXPECT_EQ(LevelText("Saw"), "LVL5");
    EXPECT_EQ(Get<FillImage>("Saw/Badge")->Step(), 4);
    EXPECT_EQ(Get<engine::Text>("Saw/Badge/Steps")->text, "4");
    EXPECT_FALSE(t->isFinish);
    EXPECT_TRUE(Get<engine::Button>("Saw/Buy")->interactable);
    // The track was not finished by the restore at step 4, although buying up to step 4 finishes
    // it. This purchase moves to step 5 and applies entry 5, which is 10 + 10 x 5 = 60.
    t->OnClickButton();
    EXPECT_EQ(E().GetPrefs().GetInt("Sawunit", -1), 5);
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 60);  // entry 5; entry 4 is skipped
    EXPECT_TRUE(t->isFinish);
}

// The table of results after a restore of saved step S (N prices, M values).
struct RestoreCase {
    const char* name;
    int n, m, saved;
    float value;       // 0: nothing applied
    // How often the value event is raised: once for each restored entry that exists, so the
    // smaller of the saved step and the number of values.
    int events;
    // finished is about the prices and isEnd about the values, so one can be set without the
    // other. The second picture is expected in the rows whose saved step is 2 or more.
    bool finished, isEnd, secondPicture;
};

class RestoreTest : public TrackTest, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, Restores) {
    const RestoreCase& c = GetParam();
    StartTracks(Item("Saw", c.n, c.m), "Saw", c.saved);
    UIIncremental* t = Track("Saw");
    EXPECT_EQ(t->CurrentStep(), c.saved);
    EXPECT_EQ(t->SettedLoop(), c.saved);
    // Follows the same smaller number: saved step 5 with six values gives 5 x 10 = 50, but with
    // three values 3 x 10 = 30.
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), c.value);
    EXPECT_EQ(raises.count, c.events);
    EXPECT_EQ(t->isFinish, c.finished);
    EXPECT_EQ(t->standartIncremental.IsEnd(), c.isEnd);
    // The level comes from the saved step even when the values ran out earlier: step 5 with three
    // values still reads LVL6.
    EXPECT_EQ(LevelText("Saw"), "LVL" + std::to_string(c.saved + 1));
    EXPECT_EQ(Get<FillImage>("Saw/Badge")->Step(), c.saved);
    EXPECT_EQ(Active("Saw/First"), !c.secondPicture);
    EXPECT_EQ(Active("Saw/Second"), c.secondPicture);
    EXPECT_EQ(Active("Saw/Open"), !c.finished);
}

// With no price or a single one, the track is finished at step 0, before anything was bought. At
// five prices, saved step 4 leaves it open and step 5 finishes it.
INSTANTIATE_TEST_SUITE_P(
    SavedSteps, RestoreTest,
    testing::Values(RestoreCase{"Nothing", 5, 6, 0, 0, 0, false, false, false},
                    RestoreCase{"One", 5, 6, 1, 10, 1, false, false, false},
                    RestoreCase{"Two", 5, 6, 2, 20, 2, false, false, true},
                    RestoreCase{"AtNMinusOneStillOpen", 5, 6, 4, 40, 4, false, false, true},
                    RestoreCase{"AtNFinished", 5, 6, 5, 50, 5, true, false, true},
                    // S > M: M events, the last value kept, IsEnd set.
                    RestoreCase{"PastTheValues", 9, 3, 5, 30, 3, false, true, true},
                    RestoreCase{"NoPricesFinishedAtStart", 0, 6, 0, 0, 0, true, false, false},
                    RestoreCase{"OnePriceFinishedAtStart", 1, 6, 0, 0, 0, true, false, false}),
    [](const testing::TestParamInfo<RestoreCase>& p) { return std::string(p.param.name); });

TEST_F(PurchaseTest, APurchasePastTheValuesKeepsTheValueAndRaisesNothing) {
    // Three values mean entries 0 to 2. The purchases apply entry 1 and then entry 2, which is 30,
    // so the third runs past the end while nine prices still allow it.
    StartTracks(Item("Saw", 9, 3));
    UIIncremental* t = Track("Saw");
    t->OnClickButton();
    t->OnClickButton();
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 30);
    EXPECT_EQ(raises.count, 2);
    t->OnClickButton();  // entry 3 does not exist
    EXPECT_FLOAT_EQ(t->GetIncremantalValue(), 30);
    EXPECT_EQ(raises.count, 2);
    EXPECT_TRUE(t->standartIncremental.IsEnd());
    EXPECT_EQ(LevelText("Saw"), "LVL4");  // the level and badge still advance
    EXPECT_EQ(Get<FillImage>("Saw/Badge")->Step(), 3);
}

TEST_F(PurchaseTest, AQuitRightAfterAPurchaseKeepsIt) {
    StartTracks(Item("Saw", 5, 6));
    Track("Saw")->OnClickButton();
    Track("Saw")->OnClickButton();
    // Starting again at once shows that the purchase itself writes the step to storage. The value
    // was 30 before the restart, entry 2, and is 20 after it, because a restore of step 2 ends at
    // entry 1.
    Launch();  // no frame ran after the purchase
    Seconds(0.2);
    EXPECT_EQ(Track("Saw")->CurrentStep(), 2);
    EXPECT_FLOAT_EQ(Track("Saw")->GetIncremantalValue(), 20);  // restored: entry S - 1
}

// The storage key is built from the name alone, so both items restore step 2, and a purchase on
// either moves the one shared number. Items meant to count separately need different names.
TEST_F(PurchaseTest, TwoItemsOfOneNameShareOneSavedStep) {
    StartTracks(Item("Saw", 5, 6) + "," + Item("Saw", 5, 6), "Saw", 2);
    auto items = E().GetWorld().FindAll<UIIncremental>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->CurrentStep(), 2);
    EXPECT_EQ(items[1]->CurrentStep(), 2);
    items[1]->OnClickButton();
    EXPECT_EQ(E().GetPrefs().GetInt("Sawunit", -1), 3);
}

TEST_F(PurchaseTest, EachPurchaseAsksForOneMediumPulse) {
    StartTracks(Item("Saw", 5, 6));
    Track("Saw")->OnClickButton();
    // Asserted, not merely expected, because the next line reads the first element.
    ASSERT_EQ(haptics->Recorded().size(), 1u);
    EXPECT_EQ(haptics->Recorded()[0].kind, engine::HapticKind::MediumImpact);
}

TEST_F(PurchaseTest, ForItsFirstFiftyMillisecondsAFinishedTrackShowsItselfOpen) {
    env.Write("Scenes/Test", R"({"scene": [)" + Item("Saw", 3, 6) + "]}");
    // The first run exists to store step 3, which equals the number of prices; Launch then
    // restarts with it. A single frame falls inside the delay before the restore, so the track
    // still looks open, and 0.1 s more is past it.
    EXPECT_TRUE(env.Start().GetPrefs().SetInt("Sawunit", 3));
    EXPECT_TRUE(env.Get().GetPrefs().Save().Ok());
    Launch();
    Frames(1);
    EXPECT_TRUE(Active("Saw/Open"));
    EXPECT_FALSE(Track("Saw")->isFinish);
    Seconds(0.1);
    EXPECT_FALSE(Active("Saw/Open"));
    EXPECT_TRUE(Track("Saw")->isFinish);
}

// At saved step 2 a counting item would show just the second picture. Here both stay as the scene
// set them.
TEST_F(PurchaseTest, AnItemWithoutCountTypeLeavesItsPicturesAlone) {
    StartTracks(Item("Saw", 5, 6, "Incremental", /*countType=*/false), "Saw", 2);
    EXPECT_TRUE(Active("Saw/First"));
    EXPECT_TRUE(Active("Saw/Second"));
}

// ---------------------------------------------------------------------------
// Shown and hidden

TEST_F(PurchaseTest, ShowingAnItemSetsItsEnterTriggerAndHidingItBringsTheBuyButtonBack) {
    StartTracks(Item("Saw", 5, 6));
    UIIncremental* t = Track("Saw");
    t->OpenAdsUI();
    EXPECT_FALSE(Active("Saw/Buy"));
    EXPECT_TRUE(Active("Saw/Ads"));
    // Hiding undoes the advertisement state, so the item can be bought again when it is next
    // shown.
    t->Owner().SetActive(false);
    EXPECT_TRUE(Active("Saw/Buy"));
    EXPECT_FALSE(Active("Saw/Ads"));
    t->Owner().SetActive(true);
    auto* animator = Get<engine::Animator>("Saw");
    // Read before a frame runs, while the trigger is still set; the following frame uses it to
    // enter the state.
    EXPECT_TRUE(animator->IsTriggerSet("Enter"));
    Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Enter");
}

// Closing does not bring the buy button back, so neither control is visible afterwards. That is
// left to hiding the item.
TEST_F(PurchaseTest, CloseAdsUIHidesTheAdvertisementControlOnly) {
    StartTracks(Item("Saw", 5, 6));
    Track("Saw")->OpenAdsUI();
    Track("Saw")->CloseAdsUI();
    EXPECT_FALSE(Active("Saw/Ads"));
    EXPECT_FALSE(Active("Saw/Buy"));
}

TEST_F(PurchaseTest, TheBuyButtonBuysAStepThroughItsBoundAction) {
    StartTracks(Item("Saw", 5, 6));
    // Goes through the button's action from the scene data, which the tests that call
    // OnClickButton directly do not cover.
    Get<engine::Button>("Saw/Buy")->Press();
    EXPECT_EQ(Track("Saw")->CurrentStep(), 1);
}

// ---------------------------------------------------------------------------
// The registry the mining play reads

TEST_F(PurchaseTest, TheControllerReadsEachTrackItHolds) {
    // The controller's fields name their tracks by path. Hole alone has a saved step, so the two
    // reads cover both ways of applying values: one purchase gives entry 1, 20, and a restore of
    // step 3 gives entry 2, 30.
    StartTracks(Item("Saw", 5, 6) + "," + Item("Hole", 5, 6) + R"(,
        {"name": "Tracks", "components": [{"type": "IncrementalController", "sawSize": "Saw",
         "holeSizeAmount": "Hole"}]})",
                "Hole", 3);
    auto* c = IncrementalController::Instance();
    EXPECT_EQ(c->Owner().Name(), "Tracks");
    Track("Saw")->OnClickButton();
    EXPECT_FLOAT_EQ(c->GetIncrementalValue(c->sawSize), 20);
    EXPECT_EQ(c->CurrentStep(c->sawSize), 1);
    EXPECT_FLOAT_EQ(c->GetIncrementalValue(c->holeSizeAmount), 30);
    EXPECT_EQ(c->CurrentStep(c->holeSizeAmount), 3);
}

TEST_F(PurchaseTest, AnEmptyTrackFieldReadsAsNothingAppliedAfterOneWarning) {
    StartTracks(Item("Saw", 5, 6));
    engine::log::Capture capture;
    // The scene holds no controller, so Instance() creates one whose track fields are empty.
    // Reading such a field gives 0 for both value and step, and the two reads of different fields
    // together log one warning.
    auto* c = IncrementalController::Instance();  // made on the spot: no tracks
    EXPECT_FLOAT_EQ(c->GetIncrementalValue(c->bombIncremental), 0);
    EXPECT_EQ(c->CurrentStep(c->drillIncremental), 0);
    EXPECT_EQ(capture.Texts("economy").size(), 1u);
}

}  // namespace
