/*
 * Checks the order and timing of ad notifications, first on a network whose outcomes the test
 * scripts, then on a desktop network that runs on configured delays, rates and a seed. In both
 * halves a test calls the network, moves its clock with Update, and compares the lines its
 * AdRecorder collected. Requests only take effect as notifications during a later Update, so an
 * Update(0) delivers what is already due. A valid key and a finished start-up have to come before
 * a load can succeed, and a load before a show. The last tests cover the desktop overlay: its
 * taps, drawing, reward text and side margins.
 */
#include <gmock/gmock.h>

#include "ad_recorder.h"

namespace {

using engine::AdErrorCode;
using engine::AdFormat;
using engine::DesktopAdNetwork;
using engine::ScriptedAdNetwork;
using sdk_test::AdRecorder;
using sdk_test::kInterstitial;
using sdk_test::kRewarded;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// ---------------------------------------------------------------------------
// The rules every network shares, through the scripted double.

class ScriptedAdsTest : public testing::Test {
protected:
    ScriptedAdsTest() : recorder(ads) {}

    // Leaves the network initialised and the recorder empty. Update(0) delivers the start-up
    // result, and Take drops its "sdk initialised" line so that tests list only what they cause
    // themselves.
    void Start() {
        EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
        ads.InitialiseSdk();
        ads.CompleteInitialisation();
        ads.Update(0);
        recorder.Take();
    }
    // Needs Start first, because a load before start-up fails. Afterwards one rewarded ad is ready
    // and its "rewarded loaded" line is already dropped.
    void LoadRewarded() {
        ads.LoadRewardedAd(kRewarded);
        ads.FinishLoad(AdFormat::Rewarded, kRewarded, true);
        ads.Update(0);
        recorder.Take();
    }

    // Declared before the recorder because members are built in this order, and the recorder adds
    // its listeners to the network in its constructor.
    ScriptedAdNetwork ads;
    AdRecorder recorder;
};

TEST_F(ScriptedAdsTest, StartUpEndsInOneInitialisedNotification) {
    EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
    ads.InitialiseSdk();
    // A second call while start-up is still pending must not lead to a second notification.
    ads.InitialiseSdk();
    // The answer is due after 0.5 s: the step of 0.4 leaves it pending and the further 0.1 reaches
    // it.
    ads.CompleteInitialisation(true, 0.5f);
    ads.Update(0.4f);
    EXPECT_THAT(recorder.Take(), IsEmpty());
    EXPECT_FALSE(ads.IsSdkInitialised());
    ads.Update(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk initialised"));
    EXPECT_TRUE(ads.IsSdkInitialised());
    // Once initialised, another call is silent too, even with a whole second for an answer to
    // arrive.
    ads.InitialiseSdk();
    ads.Update(1);
    EXPECT_THAT(recorder.Take(), IsEmpty());
}

TEST_F(ScriptedAdsTest, ABadKeyFailsStartUpWithoutEverShowingTheKey) {
    // Made before the key is set, so that it sees whatever SetSdkKey and the start-up write to the
    // log.
    engine::log::Capture capture;
    // All of its 39 characters are in the allowed set, so the length alone makes it invalid. The
    // middle part is searched for separately below, which also catches a message that quotes just
    // a piece of the key.
    const std::string key = "not-a-key-but-secret-looking-0123456789";
    const engine::Result<void> set = ads.SetSdkKey(key);
    ASSERT_FALSE(set);
    EXPECT_THAT(set.Error(), HasSubstr("expected 86 letters, digits, '-' or '_', got 39 characters"));
    EXPECT_THAT(set.Error(), Not(HasSubstr("secret-looking")));
    EXPECT_FALSE(ads.HasValidSdkKey());
    ads.InitialiseSdk();
    // The script answers with success, yet start-up still fails: an invalid key outweighs the
    // scripted answer.
    ads.CompleteInitialisation(true);
    ads.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk failed"));
    EXPECT_FALSE(ads.IsSdkInitialised());
    EXPECT_TRUE(capture.Contains("expected 86 letters, digits, '-' or '_', got 39 characters"));
    EXPECT_FALSE(capture.Contains(key));
    EXPECT_FALSE(capture.Contains("secret-looking"));
}

// No key is set and start-up is not asked for. The load is not dropped silently: its failure
// arrives as a notification at the next Update.
TEST_F(ScriptedAdsTest, LoadsBeforeStartUpFail) {
    ads.LoadInterstitial(kInterstitial);
    ads.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("interstitial load failed: not initialised"));
    EXPECT_FALSE(ads.IsInterstitialReady(kInterstitial));
}

TEST_F(ScriptedAdsTest, ALoadFailureThenALoad) {
    Start();
    ads.LoadRewardedAd(kRewarded);
    EXPECT_TRUE(ads.IsLoading(AdFormat::Rewarded, kRewarded));
    ads.FinishLoad(AdFormat::Rewarded, kRewarded, false);
    ads.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded load failed: no fill"));
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));

    // The earlier failure does not block the ad unit, so the same id can be asked for again.
    ads.LoadRewardedAd(kRewarded);
    // This time the answer takes 2 s: after 1.9 the ad is not ready, and 0.1 more completes the
    // load.
    ads.FinishLoad(AdFormat::Rewarded, kRewarded, true, 2);
    ads.Update(1.9f);
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
    ads.Update(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded loaded"));
    EXPECT_TRUE(ads.IsRewardedAdReady(kRewarded));
    EXPECT_EQ(ads.Counts().loadFailed, 1);
    EXPECT_EQ(ads.Counts().loaded, 1);
}

TEST_F(ScriptedAdsTest, ALoadWhileLoadingOrLoadedIsIgnored) {
    Start();
    ads.LoadRewardedAd(kRewarded);
    ads.LoadRewardedAd(kRewarded);
    // LoadRequests leaves out the ignored calls, while loadCalls below counts them. Three calls,
    // one during the load and one after it among them, make one request.
    EXPECT_EQ(ads.LoadRequests(AdFormat::Rewarded), 1);
    ads.FinishLoad(AdFormat::Rewarded, kRewarded, true);
    ads.Update(0);
    ads.LoadRewardedAd(kRewarded);
    EXPECT_EQ(ads.LoadRequests(AdFormat::Rewarded), 1);
    EXPECT_EQ(ads.Counts().loadCalls[static_cast<int>(AdFormat::Rewarded)], 3);
    EXPECT_TRUE(ads.IsRewardedAdReady(kRewarded));
}

TEST_F(ScriptedAdsTest, ReadinessIsPerFormatAndAdUnit) {
    Start();
    LoadRewarded();
    EXPECT_TRUE(ads.IsRewardedAdReady(kRewarded));
    EXPECT_FALSE(ads.IsInterstitialReady(kInterstitial));
    // The rewarded unit's id is loaded, but asking for it as an interstitial must still say no.
    EXPECT_FALSE(ads.IsInterstitialReady(kRewarded));
    EXPECT_FALSE(ads.IsRewardedAdReady("another"));
}

TEST_F(ScriptedAdsTest, ARewardedAdWatchedToTheEnd) {
    Start();
    LoadRewarded();
    ads.ShowRewardedAd(kRewarded);
    EXPECT_TRUE(ads.IsShowing());
    // Showing uses up the loaded ad at once, before it is displayed, so another show needs a new
    // load.
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
    ads.Display();
    ads.PayRevenue(0.02);
    // The delays of the reward and of the hide both count from now, not from each other. With 5
    // and 6, Update(5) brings the reward and one more second hides the ad.
    ads.GrantReward({"gems", 3}, 5);
    ads.Hide(6);
    ads.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded displayed", "rewarded revenue"));
    ads.Update(5);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded reward 3 gems"));
    ads.Update(1);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded hidden"));
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
    EXPECT_DOUBLE_EQ(ads.Counts().revenue, 0.02);
}

TEST_F(ScriptedAdsTest, ARewardedAdClosedEarlyGivesNoReward) {
    Start();
    LoadRewarded();
    ads.ShowRewardedAd(kRewarded);
    ads.Display();
    // Hidden after 2 s with no reward granted by the script, so hiding by itself must not produce
    // one.
    ads.Hide(2);
    ads.Update(0);
    ads.Update(2);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded displayed", "rewarded hidden"));
    EXPECT_EQ(ads.Counts().rewards, 0);
}

TEST_F(ScriptedAdsTest, ARewardedAdThatFailsToDisplay) {
    Start();
    LoadRewarded();
    ads.ShowRewardedAd(kRewarded, "", "");
    ads.FailDisplay();
    ads.Update(0);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded display failed: display failed"));
    EXPECT_FALSE(ads.IsShowing());
    // A failed display does not give the ad back: it has to be loaded again.
    EXPECT_FALSE(ads.IsRewardedAdReady(kRewarded));
}

TEST_F(ScriptedAdsTest, ShowsThatCannotHappenFailToDisplayAtTheNextUpdate) {
    // showOtherFirst needs loadFirst as well, because the interstitial can only take the screen
    // once it is loaded.
    struct Case {
        const char* name;
        bool loadFirst;
        bool showOtherFirst;
        const char* expected;
    };
    for (const Case& c :
         {Case{"not loaded", false, false, "rewarded display failed: not ready"},
          Case{"another on screen", true, true, "rewarded display failed: already showing"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own network and recorder, so nothing loaded or showing carries over
        // from the case before.
        ScriptedAdNetwork network;
        AdRecorder r(network);
        EXPECT_TRUE(network.SetSdkKey(sdk_test::ValidKey()));
        network.InitialiseSdk();
        network.CompleteInitialisation();
        network.Update(0);
        if (c.loadFirst) {
            network.LoadRewardedAd(kRewarded);
            network.FinishLoad(AdFormat::Rewarded, kRewarded, true);
            network.LoadInterstitial(kInterstitial);
            network.FinishLoad(AdFormat::Interstitial, kInterstitial, true);
            network.Update(0);
        }
        // Asking for the interstitial is enough to occupy the screen. Display is not called here,
        // and the rewarded ad is refused all the same.
        if (c.showOtherFirst) network.ShowInterstitial(kInterstitial);
        r.Take();
        network.ShowRewardedAd(kRewarded);
        EXPECT_THAT(r.Take(), IsEmpty());  // never inside the call
        network.Update(0);
        EXPECT_THAT(r.Take(), ElementsAre(c.expected));
    }
}

TEST_F(ScriptedAdsTest, WorkAskedForInsideANotificationWaitsForTheNextUpdate) {
    Start();
    int loads = 0;
    // The listener asks for the next load from inside the failure it is told about. With a failing
    // answer after zero seconds, handling that load in the same Update would go round without end;
    // instead each Update brings one failure, so the count goes 1, then 2.
    ads.Rewarded().loadFailed.Add([&](const std::string& unit, const engine::AdError&) {
        ++loads;
        ads.LoadRewardedAd(unit);
    });
    ads.AnswerLoads(AdFormat::Rewarded, false, 0);
    ads.LoadRewardedAd(kRewarded);
    ads.Update(0);
    EXPECT_EQ(loads, 1);
    ads.Update(0);
    EXPECT_EQ(loads, 2);
}

TEST_F(ScriptedAdsTest, StandingAnswersPlayAShowScript) {
    // The Answer calls are set up ahead and take the place of CompleteInitialisation, FinishLoad
    // and Display, so the test only has to move the clock.
    ads.AnswerInitialisation(true, 0.1f);
    ads.AnswerLoads(AdFormat::Rewarded, true, 1);
    ScriptedAdNetwork::ShowScript script;
    script.clickAt = 0.5f;
    script.rewardAt = 2;
    script.hideAt = 3;
    ads.AnswerShows(AdFormat::Rewarded, script);
    EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
    ads.InitialiseSdk();
    ads.Update(0.1f);
    ads.LoadRewardedAd(kRewarded);
    ads.Update(1);
    ads.ShowRewardedAd(kRewarded, "Shop");
    // Forty steps of 0.1 s make 4 s, past the hide at 3, so the whole script plays: the click at
    // 0.5, the reward at 2, then the hide.
    for (int i = 0; i < 40; ++i) ads.Update(0.1f);
    EXPECT_THAT(recorder.Take(),
                ElementsAre("sdk initialised", "rewarded loaded", "rewarded displayed", "rewarded revenue",
                            "rewarded clicked", "rewarded reward 1 coins", "rewarded hidden"));
    // The load and the show are the two requests, in that order, so the placement is found at
    // index 1. Start-up is not counted among them.
    ASSERT_EQ(ads.Requests().size(), 2u);
    EXPECT_EQ(ads.Requests()[1].placement, "Shop");
}

// ---------------------------------------------------------------------------
// The desktop network

class DesktopAdsTest : public testing::Test {
protected:
    // The seed is fixed and a fill rate of 1 lets every load succeed, so chance plays no part
    // unless a test changes the rates. The -1 keeps an ad open after its countdown until Close is
    // called.
    DesktopAdsTest() : ads(7), recorder(ads) {
        behaviour.initialiseSeconds = 0.25f;
        behaviour.loadSeconds = 1;
        behaviour.fillRate = 1;
        behaviour.rewardedSeconds = 10;
        behaviour.interstitialSeconds = 5;
        behaviour.closeAfterEndSeconds = -1;
        behaviour.reward = {"coins", 1};
    }

    // Passes on the behaviour as it is now, so a test changes that field before calling Start.
    // Unlike the scripted fixture, this leaves "sdk initialised" in the recorder until something
    // takes it.
    void Start() {
        ads.SetBehaviour(behaviour);
        EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
        ads.InitialiseSdk();
        Run(0.25f);
    }
    // Steps like the frame loop does: 1/60 s at a time.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just below a whole
        // number does not lose one. For 0.25 s it is 15.5, cut to 15 frames.
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) ads.Update(1.0f / 60);
    }
    void LoadRewarded() {
        ads.LoadRewardedAd(kRewarded);
        Run(1);
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(ads.IsRewardedAdReady(kRewarded));
        recorder.Take();
    }

    DesktopAdNetwork::Behaviour behaviour;
    DesktopAdNetwork ads;
    AdRecorder recorder;
};

TEST_F(DesktopAdsTest, StartsAndLoadsAfterTheConfiguredDelays) {
    ads.SetBehaviour(behaviour);
    EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
    ads.InitialiseSdk();
    // 0.2 s is 12 frames, short of the 15 that start-up takes; the 0.05 s below adds the last 3.
    // The load works the same way, with 54 frames and then 6.
    Run(0.2f);
    EXPECT_FALSE(ads.IsSdkInitialised());
    Run(0.05f);
    EXPECT_TRUE(ads.IsSdkInitialised());
    ads.LoadInterstitial(kInterstitial);
    Run(0.9f);
    EXPECT_FALSE(ads.IsInterstitialReady(kInterstitial));
    Run(0.1f);
    EXPECT_TRUE(ads.IsInterstitialReady(kInterstitial));
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk initialised", "interstitial loaded"));
}

TEST_F(DesktopAdsTest, ARewardedAdWatchedToTheEnd) {
    Start();
    LoadRewarded();
    ads.ShowRewardedAd(kRewarded);
    Run(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded displayed", "rewarded revenue"));
    Run(5);
    // The countdown runs from the frame the ad is displayed in.
    EXPECT_NEAR(ads.SecondsLeft(), 4.9, 0.02);
    EXPECT_THAT(recorder.Take(), IsEmpty());
    Run(5);
    EXPECT_TRUE(ads.CountdownEnded());
    // The reward comes when the countdown ends, at 10 s, and does not wait for the ad to be
    // closed.
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded reward 1 coins"));
    Run(3);
    EXPECT_TRUE(ads.IsShowing()) << "waits for the close button";
    ads.Close();
    Run(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded hidden"));
    EXPECT_FALSE(ads.IsShowing());
}

TEST_F(DesktopAdsTest, ARewardedAdClosedEarlyGivesNoReward) {
    Start();
    LoadRewarded();
    ads.ShowRewardedAd(kRewarded);
    Run(3);
    ads.Close();
    // Runs well past the point where the 10 s countdown would have ended, so a reward arriving
    // late would show up too.
    Run(10);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded displayed", "rewarded revenue", "rewarded hidden"));
}

// Rates of 0 and 1 make each outcome certain whatever the seed. When nothing fills, the show is
// still asked for and adds its own "not ready" failure after the failed load.
TEST_F(DesktopAdsTest, FailedRewardedAds) {
    struct Case {
        const char* name;
        float fillRate;
        float displayFailRate;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no fill", 0, 0, {"rewarded load failed: no fill", "rewarded display failed: not ready"}},
        {"display fails", 1, 1, {"rewarded loaded", "rewarded display failed: display failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopAdNetwork network(3);
        AdRecorder r(network);
        auto b = behaviour;
        b.fillRate = c.fillRate;
        b.displayFailRate = c.displayFailRate;
        network.SetBehaviour(b);
        EXPECT_TRUE(network.SetSdkKey(sdk_test::ValidKey()));
        network.InitialiseSdk();
        network.Update(0.25f);
        network.LoadRewardedAd(kRewarded);
        network.Update(1);
        network.ShowRewardedAd(kRewarded);
        network.Update(0);
        // Twenty seconds outlast the rewarded countdown, so an ad that had wrongly opened would
        // add lines to the list.
        network.Update(20);
        auto lines = r.Take();
        lines.erase(lines.begin());  // sdk initialised
        EXPECT_EQ(lines, c.expected);
        EXPECT_FALSE(network.IsShowing());
    }
}

TEST_F(DesktopAdsTest, ALoadFailureThenALoad) {
    behaviour.fillRate = 0;
    Start();
    ads.LoadRewardedAd(kRewarded);
    Run(1);
    behaviour.fillRate = 1;
    // Called again after start-up, so the new fill rate holds for the second load.
    ads.SetBehaviour(behaviour);
    ads.LoadRewardedAd(kRewarded);
    Run(1);
    EXPECT_THAT(recorder.Take(),
                ElementsAre("sdk initialised", "rewarded load failed: no fill", "rewarded loaded"));
}

TEST_F(DesktopAdsTest, FillsFollowTheSeed) {
    // Plays 40 loads on a fresh network and returns their results as text, '1' for a fill and '0'
    // for none.
    auto outcomes = [&](std::uint64_t seed) {
        DesktopAdNetwork network(seed);
        auto b = behaviour;
        b.fillRate = 0.5f;
        b.loadSeconds = 0;
        network.SetBehaviour(b);
        EXPECT_TRUE(network.SetSdkKey(sdk_test::ValidKey()));
        network.InitialiseSdk();
        network.Update(1);
        std::string out;
        network.Interstitial().loaded.Add(
            [&](const std::string&, const engine::AdInfo&) { out += '1'; });
        network.Interstitial().loadFailed.Add(
            [&](const std::string&, const engine::AdError&) { out += '0'; });
        network.Interstitial().hidden.Add([&](const std::string&, const engine::AdInfo&) {});
        for (int i = 0; i < 40; ++i) {
            // A filled ad has to be shown and closed first, because a load is ignored while one is
            // ready and would add no character.
            if (network.IsInterstitialReady(kInterstitial)) {
                network.ShowInterstitial(kInterstitial);
                network.Update(0);
                network.Close();
            }
            network.LoadInterstitial(kInterstitial);
            network.Update(0);
            network.Update(0);
        }
        return out;
    };
    const std::string a = outcomes(42);
    EXPECT_EQ(a, outcomes(42));
    EXPECT_NE(a, outcomes(43));
    // Both results have to occur, since a constant string would also pass the comparison of equal
    // seeds.
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_F(DesktopAdsTest, AnUnattendedAdClosesItselfAfterTheCountdownWhenToldTo) {
    // The 5 s interstitial and these 2 s put the closing at 7 s: still open after 6.9, gone after
    // 7.1.
    behaviour.closeAfterEndSeconds = 2;
    Start();
    ads.LoadInterstitial(kInterstitial);
    Run(1);
    ads.ShowInterstitial(kInterstitial);
    Run(6.9f);
    EXPECT_TRUE(ads.IsShowing());
    Run(0.2f);
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_THAT(recorder.Take(),
                ElementsAre("sdk initialised", "interstitial loaded", "interstitial displayed",
                            "interstitial revenue", "interstitial hidden"));
}

TEST_F(DesktopAdsTest, TapsOnTheOverlay) {
    Start();
    LoadRewarded();
    const engine::Vector2 screen{720, 1280};
    EXPECT_FALSE(ads.Tap({10, 10}, screen)) << "no ad, no tap taken";
    ads.ShowRewardedAd(kRewarded);
    Run(0.1f);
    recorder.Take();
    const auto layout = DesktopAdNetwork::LayoutFor(screen);
    // Tap returns true for a point that hits neither the creative nor the close button, so the
    // game beneath does not get it. It sends no notification: the next Take holds only the click
    // on the creative.
    EXPECT_TRUE(ads.Tap({5, 5}, screen)) << "the ad covers the game";
    EXPECT_TRUE(ads.Tap(layout.creative.Centre(), screen));
    Run(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded clicked"));
    // The countdown is still running, so closing here hides the ad without a reward.
    EXPECT_TRUE(ads.Tap(layout.close.Centre(), screen));
    Run(0.1f);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded hidden"));
}

TEST_F(DesktopAdsTest, TheOverlayDrawsOnlyWhileAnAdIsOnScreen) {
    Start();
    LoadRewarded();
    engine::Canvas2D canvas({720, 1280});
    ads.DrawOverlay(canvas);
    EXPECT_TRUE(canvas.Items().empty());
    ads.ShowRewardedAd(kRewarded);
    Run(1);
    // What the game drew before is hidden under the ad, and not drawn.
    canvas.DrawRect({{0, 0}, {720, 100}}, {1, 0, 0, 1});
    ads.DrawOverlay(canvas);
    ASSERT_FALSE(canvas.Items().empty());
    EXPECT_TRUE(canvas.CoverColour().has_value());
    // Pure red marks the game's rectangle, so finding no red item shows that the overlay removed
    // it.
    for (const auto& item : canvas.Items()) EXPECT_NE(item.quad.colour, engine::Colour(1, 0, 0, 1));
    ads.Close();
    Run(0.1f);
    // Empties the canvas of the ad's earlier items, so that whatever is found afterwards comes
    // from the second DrawOverlay.
    canvas.Reset({720, 1280});
    ads.DrawOverlay(canvas);
    EXPECT_TRUE(canvas.Items().empty());
    EXPECT_FALSE(canvas.CoverColour().has_value());
}

// Regression: a reward of one read "1 coins". The line under a rewarded ad
// takes the label for one when the amount is one, and the plain label else.
struct RewardLineCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    int amount;
    const char* oneLabel;
    bool ended;
    const char* line;
};
class RewardLineTest : public testing::TestWithParam<RewardLineCase> {};

// RewardLine depends on the behaviour alone here: no start-up, load or show comes before it.
TEST_P(RewardLineTest, CountsTheRewardAsThePlayerReadsIt) {
    DesktopAdNetwork ads(1);
    DesktopAdNetwork::Behaviour b;
    b.reward = {"coins", GetParam().amount};
    b.oneRewardLabel = GetParam().oneLabel;
    ads.SetBehaviour(b);
    EXPECT_EQ(ads.RewardLine(GetParam().ended), GetParam().line);
}

// With an amount of 5 the label for one is passed over and the line ends in "5 coins"; with 1 it
// ends in "1 coin".
INSTANTIATE_TEST_SUITE_P(
    Amounts, RewardLineTest,
    testing::Values(RewardLineCase{"One", 1, "coin", false, "Watch to the end for 1 coin"},
                    RewardLineCase{"OneGranted", 1, "coin", true, "Reward granted: 1 coin"},
                    RewardLineCase{"Several", 5, "coin", false, "Watch to the end for 5 coins"},
                    RewardLineCase{"OneWithoutItsOwnLabel", 1, "", true, "Reward granted: 1 coins"}),
    [](const testing::TestParamInfo<RewardLineCase>& p) { return std::string(p.param.name); });

// Regression: the interstitial's bottom line ran past both sides of a 720-pixel
// screen. Every line of the overlay keeps clear of the screen's sides.
class OverlayMarginTest : public DesktopAdsTest, public testing::WithParamInterface<engine::AdFormat> {};

// The fixture adds WithParamInterface to DesktopAdsTest because TestWithParam would bring in a
// second testing::Test base.
TEST_P(OverlayMarginTest, EveryGlyphKeepsClearOfTheScreensSides) {
    Start();
    const bool rewarded = GetParam() == engine::AdFormat::Rewarded;
    if (rewarded) {
        LoadRewarded();
        ads.ShowRewardedAd(kRewarded);
    } else {
        ads.LoadInterstitial(kInterstitial);
        Run(1);
        ads.ShowInterstitial(kInterstitial);
    }
    Run(1);
    ASSERT_TRUE(ads.IsShowing());
    engine::Canvas2D canvas({720, 1280});
    ads.DrawOverlay(canvas);
    int glyphs = 0;
    for (const auto& item : canvas.Items()) {
        // Only glyphs carry a font. Other shapes, such as backgrounds, may reach the edges and are
        // not measured.
        if (!item.font) continue;
        ++glyphs;
        EXPECT_GE(item.quad.rect.min.x, 24.0f);
        // On a screen 720 wide, a glyph's left edge is at 24 or more and its right edge at 696 or
        // less.
        EXPECT_LE(item.quad.rect.min.x + item.quad.rect.size.x, 720.0f - 24.0f);
    }
    // Without this the loop would also pass on an overlay that drew no text at all.
    EXPECT_GT(glyphs, 40);
}

// The two formats draw different text, so each is measured. With no name function given, the tests
// end in /0 for the interstitial and /1 for the rewarded ad.
INSTANTIATE_TEST_SUITE_P(Formats, OverlayMarginTest,
                         testing::Values(engine::AdFormat::Interstitial, engine::AdFormat::Rewarded));

}  // namespace
