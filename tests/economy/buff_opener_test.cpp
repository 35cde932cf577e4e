/*
 * Plays the upgrade offer on the game's menu: a draw shows up to three unfinished items and pauses
 * the game, and taking one turns the others into advertisement choices and later brings in a
 * button to decline. The tests open an offer, press items through their tracks and then step time
 * to check what is shown, where it stands and what was saved. The timed steps after a pick run
 * while the time scale is 0, so they follow real time. An offer must be opened before a pick, and
 * the items drawn are random, so tests ask which were offered instead of naming them.
 */
#include <set>

#include "support/menu_test.h"

using namespace sinkhole::test;

namespace {

class BuffOfferTest : public MenuTest {
protected:
    BuffOfferTest() : MenuTest("economy") {}
    void SetUp() override {
        StartMenu();
        Seconds(0.5);  // past the restore and the offer panel's first reset
    }
    // Opens an offer as the countdown's end does.
    void OpenOffer() {
        // The panel is made active before the draw, as it may have been hidden since the last
        // offer.
        Offer()->Owner().SetActive(true);
        Offer()->SetBuffers(3, false);
    }
    // Sets the flag alone: no step is bought or saved, which lets a test shape the set of items
    // that can be drawn.
    void Finish(const std::string& name) { Track(name)->isFinish = true; }
    engine::Vector3 Where(const std::string& name) { return Track(name)->GetTransform().Position(); }
    // The places to which the items left after a pick slide, counted from 0.
    engine::Vector3 Point(int i) { return Find("Canvas/Game/Point" + std::to_string(i))->GetTransform().Position(); }
    engine::Animator* Decline() { return Get<engine::Animator>("Canvas/Game/NoThanks"); }
};

TEST_F(BuffOfferTest, OffersThreeDistinctUnfinishedItemsAndPauses) {
    std::set<std::string> seen;
    // The offers are drawn one after another without closing, so each draw must also clear away
    // the one before it.
    for (int draw = 0; draw < 30; ++draw) {
        OpenOffer();
        const auto offered = Offered();
        ASSERT_EQ(offered.size(), 3u);
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), 3u) << "an item offered twice";
        for (const auto& name : offered) {
            seen.insert(name);
            EXPECT_TRUE(Active("Canvas/Game/Offer/" + name));
            EXPECT_TRUE(Active("Canvas/Game/Offer/" + name + "/Buy"));
            EXPECT_FALSE(Active("Canvas/Game/Offer/" + name + "/Ads"));
        }
        // Counts what is visible among all the tracks. The loop above looks just at the items
        // reported as offered and would miss a leftover from an earlier draw.
        int shown = 0;
        for (const char* name : kTrackNames) shown += Active(std::string("Canvas/Game/Offer/") + name) ? 1 : 0;
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(TimeScale(), 0);
        EXPECT_TRUE(Active("Canvas/Game/OfferBackdrop"));
        EXPECT_FALSE(Active("Canvas/Game/NoThanks"));  // the player must take one
    }
    // If draws are uniform, one item is missed by a single offer with chance 4/7 and by thirty
    // with about 5 in 100 million, so a failure here points to an item that cannot be drawn.
    EXPECT_EQ(seen.size(), 7u) << "every item turns up over 30 offers";
}

TEST_F(BuffOfferTest, FinishedItemsAreNeverOfferedAndFewerThanThreeAreOfferedAlone) {
    for (const char* name : {"SawSize", "SawSpeed", "HoleSize", "SawPower", "Bomb"}) Finish(name);
    for (int draw = 0; draw < 10; ++draw) {
        OpenOffer();
        // Five of the seven are finished, so the same two must come up in every draw. Their order
        // is random, hence the sort.
        auto offered = Offered();
        std::sort(offered.begin(), offered.end());
        EXPECT_THAT(offered, testing::ElementsAre("Drill", "ShockWave"));
        EXPECT_EQ(TimeScale(), 0);
    }
}

// The draw must find out that it has no items before it pauses: a paused game without an item to
// take would leave the player no way on.
TEST_F(BuffOfferTest, WithEveryItemFinishedNothingOpensAndPlayGoesOn) {
    for (const char* name : kTrackNames) Finish(name);
    OpenOffer();
    EXPECT_TRUE(Offered().empty());
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(Active("Canvas/Game/OfferBackdrop"));
    for (const char* name : kTrackNames) EXPECT_FALSE(Active(std::string("Canvas/Game/Offer/") + name));
}

TEST_F(BuffOfferTest, APickSlidesTheOthersToThePointsInOneRealSecondWhilePaused) {
    OpenOffer();
    // The layout group needs frames to place the items; before that their positions say nothing
    // about who stands on the left.
    Frames(2);  // laid out in a row
    const std::string picked = Offered()[0];
    Track(picked)->OnClickButton();
    const auto left = Offered();
    ASSERT_EQ(left.size(), 2u);
    // The leftmost item goes to the first point and the next to the second, so the two do not
    // cross on their way.
    EXPECT_LT(Where(left[0]).x, Where(left[1]).x) << "ordered left to right";
    // While enabled, the layout group would keep putting the items back into its row and work
    // against the slide.
    EXPECT_FALSE(Offer()->GetComponent<engine::HorizontalLayoutGroup>()->Enabled());
    for (const auto& name : left) EXPECT_TRUE(Active("Canvas/Game/Offer/" + name + "/Ads"));
    Seconds(1.0);
    EXPECT_EQ(E().GetClock().Time(), Time());
    EXPECT_EQ(TimeScale(), 0);
    for (int i = 0; i < 2; ++i) {
        // The last step before the second was over: within one frame's step of the point.
        EXPECT_NEAR(Where(left[i]).x, Point(i).x, 0.05f * 360) << left[i];
        EXPECT_NEAR(Where(left[i]).y, Point(i).y, 1) << left[i];
    }
    Seconds(0.2);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(glm::distance(Where(left[i]), Point(i)), 0, 12) << left[i];
}

TEST_F(BuffOfferTest, ThePickedItemGoesAfterOneSecondAndTheDeclineButtonEntersAfterSix) {
    OpenOffer();
    const std::string picked = Offered()[1];
    Track(picked)->OnClickButton();
    EXPECT_TRUE(Get<engine::Animator>("Canvas/Game/Offer/" + picked)->IsTriggerSet("Exit"));
    EXPECT_TRUE(Active("Canvas/Game/NoThanks"));
    // The button is already active but scaled to nothing, so it cannot be seen until its Enter
    // animation plays.
    EXPECT_EQ(Find("Canvas/Game/NoThanks")->GetTransform().LocalScale(), engine::Vector3(0, 0, 0));
    // The waits bracket each moment: 0.95 s and 1.05 s around the item's exit, then 5.95 s and
    // 6.05 s around the button's entry.
    Seconds(0.95);
    EXPECT_TRUE(Active("Canvas/Game/Offer/" + picked));
    Seconds(0.1);
    EXPECT_FALSE(Active("Canvas/Game/Offer/" + picked));
    Seconds(4.9);  // 5.95 s after the pick
    EXPECT_EQ(Decline()->CurrentState(), "Hidden");
    Seconds(0.1);
    // The trigger is taken up by the animator in a frame, so one more is run before the state is
    // read.
    Frames(1);
    EXPECT_EQ(Decline()->CurrentState(), "Enter");
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Find("Canvas/Game/NoThanks")->GetTransform().LocalScale().x, 1);
}

TEST_F(BuffOfferTest, ClosingBeforeSixSecondsKeepsTheDeclineButtonFromEntering) {
    OpenOffer();
    Track(Offered()[0])->OnClickButton();
    Seconds(3);
    Offer()->CloseBuffers();
    EXPECT_FALSE(Active("Canvas/Game/NoThanks"));
    EXPECT_FALSE(Active("Canvas/Game/OfferBackdrop"));
    // The slide had switched the layout off; the next offer needs it to lay its items out in a
    // row.
    EXPECT_TRUE(Offer()->GetComponent<engine::HorizontalLayoutGroup>()->Enabled());
    for (const char* name : kTrackNames) {
        EXPECT_FALSE(Active(std::string("Canvas/Game/Offer/") + name));
        // Hidden items bring their buy buttons back for the next offer.
        EXPECT_TRUE(Find(std::string("Canvas/Game/Offer/") + name + "/Buy")->ActiveSelf());
        EXPECT_FALSE(Find(std::string("Canvas/Game/Offer/") + name + "/Ads")->ActiveSelf());
    }
    // Three seconds before the close and four after make seven, past the moment at which the
    // button would have entered. A delayed call that outlived the close would show up here.
    Seconds(4);
    EXPECT_FALSE(Decline()->IsTriggerSet("Enter"));
    EXPECT_FALSE(Active("Canvas/Game/NoThanks"));
}

TEST_F(BuffOfferTest, AnOfferDrawnWhileOneIsOpenReplacesItsItems) {
    OpenOffer();
    const auto first = Offered();
    // Finishing the first three leaves four of the seven, enough for a full second offer that
    // shares no item with the first.
    for (const auto& name : first) Finish(name);
    OpenOffer();
    const auto second = Offered();
    ASSERT_EQ(second.size(), 3u);
    for (const auto& name : first) {
        EXPECT_FALSE(Active("Canvas/Game/Offer/" + name));
        EXPECT_EQ(std::count(second.begin(), second.end(), name), 0);
    }
}

TEST_F(BuffOfferTest, ABoughtItemCountsItsStepBeforeTheAdvertisementStage) {
    OpenOffer();
    const std::string picked = Offered()[2];
    Track(picked)->OnClickButton();
    EXPECT_EQ(Track(picked)->CurrentStep(), 1);
    // The step is saved under the item's name followed by 'unit', at the pick itself and without
    // waiting for a frame.
    EXPECT_EQ(E().GetPrefs().GetInt(picked + "unit", 0), 1);
    const auto left = Offered();
    EXPECT_EQ(std::count(left.begin(), left.end(), picked), 0);
}

TEST_F(BuffOfferTest, OpenSkillAreaShowsTheOfferPanelWithoutDrawing) {
    // The panel is hidden first, so that its being active afterwards can be put down to the call.
    Offer()->Owner().SetActive(false);
    MenuManager::Instance()->GamePanel()->OpenSkillArea();
    EXPECT_TRUE(Active("Canvas/Game/Offer"));
    EXPECT_TRUE(Offered().empty());
    EXPECT_EQ(TimeScale(), 1);
}

}  // namespace

// The offer hides its items before their first frame, so a badge that reset at
// its first frame came back empty when first offered after a restore.
TEST_F(BuffOfferTest, ARestoredTrackShowsItsCountedStepsWhenFirstOffered) {
    // The step must be saved before Launch, because the restarted game restores its tracks from
    // the stored preferences.
    ASSERT_TRUE(E().GetPrefs().SetInt("SawSizeunit", 2).Ok());
    ASSERT_TRUE(E().GetPrefs().Save().Ok());
    Launch();
    E().GetUi().SetScreenSize(engine::Vector2(720, 1280));
    Seconds(0.5);
    // With the other items finished, the random draw has a single candidate.
    for (const char* name : kTrackNames)
        if (std::string(name) != "SawSize") Finish(name);
    OpenOffer();
    ASSERT_THAT(Offered(), testing::ElementsAre("SawSize"));
    Frames(1);
    EXPECT_TRUE(Active("Canvas/Game/Offer/SawSize/Badge/On"));
    EXPECT_FALSE(Active("Canvas/Game/Offer/SawSize/Badge/Off"));
    EXPECT_EQ(Get<engine::Text>("Canvas/Game/Offer/SawSize/Badge/Steps")->text, "2");
    // The level shown is one more than the steps counted: 2 steps give LVL3.
    EXPECT_EQ(Get<engine::Text>("Canvas/Game/Offer/SawSize/Level")->text, "LVL3");
}
