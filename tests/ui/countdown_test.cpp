/*
 * Measures, in game seconds, how long each countdown runs before an offer opens, and reads the
 * fill of its bar along the way. The tests step frames until an offer is open, and an open offer
 * has time stopped. A test that wants another offer must therefore resume first: ContinueGame also
 * starts the next countdown, while setting the clock's time scale does not.
 */
#include <set>

#include "flow/managers/game_manager.h"
#include "support/menu_test.h"

using namespace sinkhole::test;
using VantorGame::Managers::GameManager;

namespace {

class CountdownTest : public MenuTest {
protected:
    CountdownTest() : MenuTest("ui") {}
    // Both halves are needed: a time scale of 0 alone also fits a plain pause, such as the one the
    // bar test makes.
    bool OfferOpen() { return !Offer()->SelectedList().empty() && TimeScale() == 0; }
    float Bar() { return Get<engine::Image>("Canvas/Game/Countdown/Fill")->FillAmount(); }
    // Game seconds from now until the next offer opens.
    double UntilOffer() {
        // Taken on game time, so frames stepped at time scale 0 add nothing. If no offer comes,
        // the expectation fails but the time run so far is still returned.
        const double start = Time();
        EXPECT_TRUE(RunUntil([&] { return OfferOpen(); }));
        return Time() - start;
    }
};

TEST_F(CountdownTest, CountdownsLastWholeSecondsFromThirtyToFortyNine) {
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        StartMenu();
        engine::random::Seed(seed);
        const double seconds = UntilOffer();
        // The offer opens in the first frame at or past the countdown's end.
        const int whole = static_cast<int>(std::floor(seconds));
        EXPECT_GE(whole, 30);
        EXPECT_LE(whole, 49);
        // A 37 s countdown may measure from 37 to just under 37.033. One that ended early, at
        // 36.99, would floor to 36 and fail here with 0.99.
        EXPECT_LT(seconds - whole, 2.0 / 60) << "not a whole number of seconds: " << seconds;
        seen.insert(whole);
    }
    // A fixed length would leave one entry in the set; at least four different ones are wanted
    // from the twelve seeds.
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(CountdownTest, TheBarFillsWithTheCountdownAndStandsStillWhilePaused) {
    StartMenu();
    Frames(1);
    EXPECT_LT(Bar(), 0.01f);
    Seconds(15);
    const float mid = Bar();
    // Filling evenly, the bar would stand between 15/49 = 0.31 and 15/30 = 0.5 here, so these
    // limits leave room.
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 1);
    E().GetClock().SetTimeScale(0);
    // Longer than the longest countdown of 49 s, so a wait that ignored the pause would have
    // opened its offer by now.
    Seconds(60);
    EXPECT_FLOAT_EQ(Bar(), mid);
    EXPECT_TRUE(Offer()->SelectedList().empty()) << "the wait stands still too";
    E().GetClock().SetTimeScale(1);
    UntilOffer();
    EXPECT_FLOAT_EQ(Bar(), 1);
}

TEST_F(CountdownTest, ContinueGameGivesTimeScaleOneAndStartsTheNextCountdown) {
    StartMenu();
    E().GetClock().SetTimeScale(0.5f);  // captured by GameManager at its first frame
    UntilOffer();
    GameManager::Instance()->ContinueGame();
    // One, not the captured 0.5: this way of resuming does not restore the earlier scale.
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_TRUE(Offer()->SelectedList().empty() || !Active("Canvas/Game/OfferBackdrop"));
    EXPECT_FALSE(Active("Canvas/Game/OfferBackdrop"));
    Frames(1);
    EXPECT_LT(Bar(), 0.01f) << "the next countdown started from empty";
    const double next = UntilOffer();
    EXPECT_GE(next, 30 - 1e-6);
}

TEST_F(CountdownTest, EachStartContdownStartsOneMoreCountdown) {
    StartMenu();
    Seconds(10);
    UIController::Instance()->StartContdown();  // a second one, 10 s behind the first
    // Each countdown empties the bar as it starts; the first one's tween is not
    // stopped, so it goes on writing the bar too.
    EXPECT_FLOAT_EQ(Bar(), 0);
    UntilOffer();
    const double firstAt = Time();
    // The offer has stopped time, which would hold the other countdown too.
    E().GetClock().SetTimeScale(1);  // resume without a new countdown
    Offer()->CloseBuffers();
    RunUntil([&] { return OfferOpen(); }, 60);
    EXPECT_TRUE(OfferOpen()) << "the second countdown opens its own offer";
    EXPECT_GT(Time(), firstAt);
}

TEST_F(CountdownTest, WithIsFinishedResumingHidesTheOfferPanelAndStartsNoCountdown) {
    StartMenu();
    UntilOffer();
    UIController::Instance()->isFinished = true;
    GameManager::Instance()->ContinueGame();
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FALSE(Active("Canvas/Game/Offer"));
    // More than twice the longest countdown, so one started by mistake would have ended.
    Seconds(120);
    EXPECT_TRUE(Offer()->SelectedList().empty() || !Active("Canvas/Game/Offer"));
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(CountdownTest, WithEveryTrackFinishedTheCountdownEndsInNothingAndNoNewOneStarts) {
    StartMenu();
    Seconds(1);
    // Set while a countdown is already running: it still fills the bar to 1, but opens no offer
    // and so never stops time.
    for (const char* name : kTrackNames) Track(name)->isFinish = true;
    Seconds(50);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_FLOAT_EQ(Bar(), 1);
    Seconds(60);
    EXPECT_FLOAT_EQ(Bar(), 1) << "no countdown restarted the bar";
    EXPECT_FALSE(Active("Canvas/Game/Countdown")) << "a bar that leads to no offer is not shown";
    UIController::Instance()->StartContdown();
    EXPECT_TRUE(Active("Canvas/Game/Countdown")) << "a countdown shows it again";
}

}  // namespace
