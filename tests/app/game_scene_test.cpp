// The shipped game scene (data/Scenes/Game) played through the engine's input.
#include "support/shipped_game.h"

using namespace sinkhole::test;

namespace {

class GameSceneTest : public ShippedGameTest {
protected:
    void SetUp() override {
        StartGame();
        Frames(2);
        TapGround();
    }
    bool BackdropUp() { return Active("Canvas/Game/OfferBackdrop"); }
    // Runs until the buff offer opens (its countdown is 30 to 49 s).
    void UntilOffer() { ASSERT_TRUE(RunUntil([&] { return BackdropUp(); }, 60)); }
    void TakeFirstFree() {
        ASSERT_FALSE(Offered().empty());
        Seconds(0.5);  // the cards grow into their places first
        Tap("Canvas/Game/Offer/" + Offered().front() + "/Buy");
    }
};

// Regression: after a decline the offer's backdrop stayed up under the
// interstitial, and the next offer opened without its ever closing: the resumes
// around an earlier rewarded advertisement had each left a countdown running.
TEST_F(GameSceneTest, AfterADeclineNoOfferOpensUnderTheInterstitial) {
    UntilOffer();
    TakeFirstFree();
    ads->AnswerShows(engine::AdFormat::Rewarded, {.rewardAt = 1, .hideAt = 2});
    Seconds(1.2);  // the two left slide to their places
    const std::string second = Offered().front();
    Tap("Canvas/Game/Offer/" + second + "/Ads");
    ASSERT_TRUE(ads->IsShowing());
    Seconds(3);  // reward, close: play resumed three times in all
    ASSERT_FALSE(ads->IsShowing());

    UntilOffer();
    TakeFirstFree();
    Seconds(6.5);  // the decline button comes into view 6 s after the pick
    ASSERT_TRUE(Active("Canvas/Game/NoThanks"));
    ads->AnswerShows(engine::AdFormat::Interstitial, {.hideAt = -1});
    Tap("Canvas/Game/NoThanks");
    ASSERT_TRUE(ads->IsShowing());
    EXPECT_FALSE(BackdropUp());
    EXPECT_EQ(TimeScale(), 1);
    for (int s = 0; s < 25; ++s) {
        Seconds(1);
        ASSERT_FALSE(BackdropUp()) << "an offer opened under the interstitial " << s << " s after the decline";
    }
    ads->Hide();
    Frames(2);
    UntilOffer();
    EXPECT_EQ(Offered().size(), 3u);
}

}  // namespace
