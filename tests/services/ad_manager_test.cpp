/*
 * Drives ADManager in the menu scene against a scripted ad network and checks its loads, retries,
 * showings and the callbacks it runs. StartAds wraps the game's countdown step so that a resume
 * raises `continues`, while callbacks made by Note add their name to `ran` in the order they run.
 * A test sets the network's answers first, since they apply to later requests, then shows an ad or
 * lets time pass, and reads the time scale, request counts and callback counts. RetryTest chooses
 * which loads fill; ShowTest starts with both kinds loaded.
 */
#include "flow/managers/game_manager.h"
#include "services/ads/ad_manager.h"
#include "support/menu_test.h"

using engine::AdFormat;
using VantorGame::Managers::GameManager;
using namespace sinkhole::test;

namespace {

class AdTest : public MenuTest {
protected:
    AdTest() : MenuTest("services") {}
    // GameManager::Steps() is shared and outlives the fixture. Without this the wrapped countdown
    // would stay in place and hold a dangling `this`.
    ~AdTest() override { GameManager::Steps() = saved_; }

    // The menu scene with every track finished, so that the countdowns the
    // resumes start never pause the game with an offer; each resume is counted.
    // `answers` sets the network's standing answers before the first frame.
    void StartAds(const std::function<void()>& answers = {}) {
        StartMenu();
        if (answers) answers();
        for (const char* name : kTrackNames) Track(name)->isFinish = true;
        auto& steps = GameManager::Steps();
        // The capture copies the old step before the assignment replaces it, so the wrapper counts
        // and then still runs the real countdown.
        steps.startCountdown = [this, countdown = steps.startCountdown] {
            ++continues;
            countdown();
        };
        Frames(2);
        manager = ADManager::instance.Get();
        ASSERT_NE(manager, nullptr);
    }
    // Pauses as the buff offer does, so a resume shows as time scale 1.
    void Pause() { E().GetClock().SetTimeScale(0); }
    int Loads(AdFormat f) { return ads->LoadRequests(f); }
    // Requests() lists loads and showings together, so the kind has to be checked.
    int Shows() {
        int n = 0;
        for (const auto& r : ads->Requests()) n += r.kind == engine::ScriptedAdNetwork::Request::Kind::Show ? 1 : 0;
        return n;
    }
    // Callbacks that write what ran.
    ADManager::Callback Note(const std::string& what) {
        return [this, what] { ran.push_back(what); };
    }

    ADManager* manager = nullptr;
    int continues = 0;
    std::vector<std::string> ran;

private:
    // Initialised with the fixture, before StartAds wraps the countdown, so it holds the unwrapped
    // steps.
    GameManager::OfferSteps saved_ = GameManager::Steps();
};

TEST_F(AdTest, StartUpSetsTheKeyStartsTheSdkAndLoadsOneOfEachWithoutLoggingTheKey) {
    // Has to exist before StartAds, or the lines logged at start-up would be missed.
    engine::log::Capture capture;
    StartAds();
    const engine::AdSettings& settings = engine::AdSettings::Current();
    EXPECT_TRUE(ads->HasValidSdkKey());
    EXPECT_TRUE(ads->IsSdkInitialised());
    ASSERT_EQ(ads->Requests().size(), 2u);
    EXPECT_EQ(ads->Requests()[0].format, AdFormat::Interstitial);
    EXPECT_EQ(ads->Requests()[0].adUnitId, settings.interstitialAdUnitId);
    EXPECT_EQ(ads->Requests()[1].format, AdFormat::Rewarded);
    EXPECT_EQ(ads->Requests()[1].adUnitId, settings.rewardedAdUnitId);
    EXPECT_TRUE(manager->ReadyForShow());
    ASSERT_FALSE(settings.sdkKey.empty());
    // Searches for the first 12 characters only, so a shortened key in the log is caught too.
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find(settings.sdkKey.substr(0, 12)), std::string::npos);
}

// ---------------------------------------------------------------------------
// Loads that fail are retried after 2, 4, ... 64 s of scaled time.

class RetryTest : public AdTest {
protected:
    // With the standing answers off, StartWith has to give them itself, the one for initialisation
    // included.
    RetryTest() { answerAds = false; }
    // Start-up succeeds; loads of each kind fill or fail at once.
    void StartWith(bool interstitialFills, bool rewardedFills) {
        StartAds([&] {
            ads->AnswerInitialisation(true);
            ads->AnswerLoads(AdFormat::Interstitial, interstitialFills);
            ads->AnswerLoads(AdFormat::Rewarded, rewardedFills);
        });
    }
    // Game times of the next `n` load requests of `format`.
    std::vector<double> NextLoads(AdFormat format, int n) {
        std::vector<double> at;
        int seen = Loads(format);
        while (static_cast<int>(at.size()) < n) {
            // The limit of 200 s is well above the longest delay, 64 s. When it runs out the list
            // comes back short, which callers notice by its size.
            if (!RunUntil([&] { return Loads(format) > seen; }, 200)) break;
            seen = Loads(format);
            at.push_back(Time());
        }
        return at;
    }
    // Gives one gap fewer than there are times, and none for an empty list or a single time: 10,
    // 12, 16 gives 2, 4.
    static std::vector<double> Gaps(const std::vector<double>& at) {
        std::vector<double> gaps;
        for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
        return gaps;
    }
};

void ExpectGaps(const std::vector<double>& gaps, const std::vector<double>& expected) {
    ASSERT_EQ(gaps.size(), expected.size());
    // Each failure is told one frame after its load.
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_NEAR(gaps[i], expected[i], 2.5 / 60) << i;
}

// The delay is 2 to the power of the attempt, with the attempt held at 6. Attempt 0 would give 1
// s, but the first failure already raises the count to 1, so the first retry comes after 2 s.
TEST(RetryDelay, DoublesFromTwoAndStopsGrowingAtSixtyFour) {
    const std::vector<float> expected = {1, 2, 4, 8, 16, 32, 64, 64, 64};
    for (int attempt = 0; attempt < 9; ++attempt) EXPECT_FLOAT_EQ(ADManager::RetryDelay(attempt), expected[attempt]);
}

TEST_F(RetryTest, ConsecutiveRewardedFailuresBackOffAndOneSuccessResetsTheDelay) {
    StartWith(true, false);
    // The first load failed at start-up: its retry comes 2 s later, then 4, 8 ...
    ASSERT_EQ(Loads(AdFormat::Rewarded), 1);
    // Stands in for the time of the start-up load, so that the first gap, 2 s, can be measured as
    // well.
    const double firstFailure = Time();
    auto at = NextLoads(AdFormat::Rewarded, 8);
    at.insert(at.begin(), firstFailure);
    ExpectGaps(Gaps(at), {2, 4, 8, 16, 32, 64, 64, 64});
    // Nine loads have failed: the one at start-up and the eight retries.
    EXPECT_EQ(manager->rewardedRetryAttempt, 9);
    EXPECT_EQ(manager->interstitialRetryAttempt, 0) << "the kinds count separately";
    // One load that fills, then a failure: 2 s again.
    ads->AnswerLoads(AdFormat::Rewarded, true);
    ASSERT_EQ(NextLoads(AdFormat::Rewarded, 1).size(), 1u);
    Frames(2);
    EXPECT_EQ(manager->rewardedRetryAttempt, 0);
    ads->AnswerLoads(AdFormat::Rewarded, false);
    ads->AnswerShows(AdFormat::Rewarded, {});
    manager->ShowRewardedAd({}, {}, {});  // its close asks for the next one, which fails
    // The first load comes from the close and the second is its retry. A gap of 2 s shows that the
    // count was reset; without that it would be 64 s.
    const auto after = NextLoads(AdFormat::Rewarded, 2);
    ExpectGaps(Gaps(after), {2});
}

TEST_F(RetryTest, NoRetryWhileTheGameStandsStill) {
    StartWith(false, true);
    EXPECT_EQ(manager->interstitialRetryAttempt, 1);
    EXPECT_EQ(manager->rewardedRetryAttempt, 0);
    const int loads = Loads(AdFormat::Interstitial);
    Pause();
    // Frames keep running here, but scaled time stands still and so does the retry's 2 s wait.
    // After the resume nearly all of it is still to run, which 2.1 s just covers.
    Seconds(30);
    EXPECT_EQ(Loads(AdFormat::Interstitial), loads);
    E().GetClock().SetTimeScale(1);
    Seconds(2.1);
    EXPECT_EQ(Loads(AdFormat::Interstitial), loads + 1);
}

TEST_F(RetryTest, ABackgroundRewardedLoadFailureResumesTheGame) {
    StartWith(true, true);
    ads->AnswerLoads(AdFormat::Rewarded, false);
    ads->AnswerShows(AdFormat::Rewarded, {});
    manager->ShowRewardedAd({}, {}, {});
    RunUntil([&] { return !ads->IsShowing(); }, 5);
    // Paused and counted only after the ad has closed, because the close resumes the game too and
    // would be mistaken for the resume looked for here.
    Pause();
    const int before = continues;
    // The close asked for the next one, which fails with nobody waiting for it.
    RunUntil([&] { return manager->rewardedRetryAttempt == 1; }, 1);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(continues, before + 1);
}

TEST_F(RetryTest, AnInterstitialLoadFailureLeavesThePauseAlone) {
    StartWith(true, true);
    ads->AnswerLoads(AdFormat::Interstitial, false);
    ads->AnswerShows(AdFormat::Interstitial, {});
    manager->ShowInterstitial({}, {});
    RunUntil([&] { return !ads->IsShowing(); }, 5);
    Pause();
    RunUntil([&] { return manager->interstitialRetryAttempt == 1; }, 1);
    // Proves that the failure was really told. If RunUntil had merely timed out, the time scale
    // would be 0 as well and the test would show nothing.
    EXPECT_EQ(manager->interstitialRetryAttempt, 1);
    EXPECT_EQ(TimeScale(), 0);
}

// ---------------------------------------------------------------------------
// Showing

class ShowTest : public AdTest {
protected:
    void SetUp() override { StartAds(); }
};

TEST_F(ShowTest, ARewardedAdNotReadyResumesAtOnceAndDropsTheCallbacks) {
    manager->ShowRewardedAd({}, {}, {});  // takes the loaded one; its close is never told
    // The 100 keeps the next load from filling while the test runs, so no rewarded ad becomes
    // ready.
    ads->AnswerLoads(AdFormat::Rewarded, true, 100);
    Frames(2);
    ASSERT_FALSE(ads->IsRewardedAdReady(manager->RewardedAdUnitId()));
    Pause();
    const int loads = ads->Counts().loadCalls[1];
    const int shows = Shows();
    manager->ShowRewardedAd(Note("reward"), Note("revenue"), Note("dismiss"));
    EXPECT_EQ(TimeScale(), 1);
    // The three callbacks are dropped, not kept for the next ad, so a reward cannot arrive later
    // for this refused request.
    EXPECT_EQ(manager->RewardCallbackCount() + manager->RewardedDismissCallbackCount() +
                  manager->RewardedRevenueCallbackCount(),
              0u);
    EXPECT_EQ(Shows(), shows);
    EXPECT_EQ(ads->Counts().loadCalls[1], loads)
        << "it does not ask for a load itself";
    Seconds(2);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ShowTest, ARewardedAdWatchedToTheEndRewardsThenClosesAndResumesAtEach) {
    // The three events are set apart in time so that their order can be checked. They arrive
    // although the time scale is 0, so the ad does not run on the game's scaled time.
    engine::ScriptedAdNetwork::ShowScript script;
    script.rewardAt = 0.5f;
    script.revenueAt = 0.6f;
    script.hideAt = 1;
    ads->AnswerShows(AdFormat::Rewarded, script);
    engine::log::Capture capture;
    Pause();
    const int before = continues;
    const int loads = Loads(AdFormat::Rewarded);
    manager->ShowRewardedAd(Note("reward"), Note("revenue"), Note("dismiss"));
    EXPECT_EQ(TimeScale(), 0) << "the game stays paused while the ad shows";
    RunUntil([&] { return !ran.empty(); }, 5);
    EXPECT_THAT(ran, testing::ElementsAre("reward"));
    EXPECT_TRUE(manager->getReward);
    EXPECT_TRUE(capture.Contains("get reward"));
    EXPECT_EQ(continues, before + 1);
    EXPECT_EQ(manager->RewardCallbackCount(), 0u);
    RunUntil([&] { return ran.size() == 3; }, 5);
    EXPECT_THAT(ran, testing::ElementsAre("reward", "revenue", "dismiss"));
    // Two resumes for three callbacks: one at the reward and one at the close, none for the
    // revenue.
    EXPECT_EQ(continues, before + 2);
    EXPECT_EQ(manager->RewardedDismissCallbackCount(), 0u);
    EXPECT_EQ(manager->RewardedRevenueCallbackCount(), 0u);
    EXPECT_EQ(Loads(AdFormat::Rewarded), loads + 1) << "the next one is asked for at the close";
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(ShowTest, ARewardedAdClosedEarlyDropsTheRewardCallback) {
    engine::ScriptedAdNetwork::ShowScript script;
    // No revenue is told, and no reward time is set, so the close is the only event that reaches
    // the manager's callbacks.
    script.revenueAt = -1;
    script.hideAt = 0.5f;
    ads->AnswerShows(AdFormat::Rewarded, script);
    const int before = continues;
    manager->ShowRewardedAd(Note("reward"), Note("revenue"), Note("dismiss"));
    Seconds(1);
    EXPECT_THAT(ran, testing::ElementsAre("dismiss"));
    EXPECT_FALSE(manager->getReward);
    EXPECT_EQ(manager->RewardCallbackCount(), 0u);
    EXPECT_EQ(manager->RewardedRevenueCallbackCount(), 1u) << "kept until a revenue notification";
    EXPECT_EQ(continues, before + 1);
}

// An ad that fails to display gives no close to react to, so the failure itself has to resume the
// game and ask for the next load.
TEST_F(ShowTest, ARewardedDisplayFailureAsksForAnotherAndResumes) {
    engine::ScriptedAdNetwork::ShowScript script;
    script.displayFails = true;
    ads->AnswerShows(AdFormat::Rewarded, script);
    Pause();
    const int loads = Loads(AdFormat::Rewarded);
    manager->ShowRewardedAd({}, {}, {});
    Seconds(0.2);
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(Loads(AdFormat::Rewarded), loads + 1);
}

TEST_F(ShowTest, InterstitialCallbacksStayForLaterShowings) {
    ads->AnswerShows(AdFormat::Interstitial, {});
    manager->ShowInterstitial(Note("revenue"), Note("dismiss"));
    Seconds(1.5);
    EXPECT_THAT(ran, testing::ElementsAre("revenue", "dismiss"));
    ASSERT_TRUE(RunUntil([&] { return manager->ReadyForShow(); }, 5));  // loaded again after the close
    // Empty callbacks are passed, yet the first pair runs again. Interstitial callbacks are not
    // used up as the rewarded ones are, and the empty ones add nothing, so the dismiss count stays
    // 1.
    manager->ShowInterstitial({}, {});
    Seconds(1.5);
    EXPECT_THAT(ran, testing::ElementsAre("revenue", "dismiss", "revenue", "dismiss"));
    EXPECT_EQ(manager->InterstitialDismissCallbackCount(), 1u);
}

TEST_F(ShowTest, AnInterstitialNotReadyDoesNothingAtAll) {
    manager->ShowInterstitial({}, {});  // takes the loaded one
    ads->AnswerLoads(AdFormat::Interstitial, true, 100);
    Seconds(2);
    ASSERT_FALSE(manager->ReadyForShow());
    // Covers loads and showings alike, so an unchanged size means that neither was asked for.
    const auto requests = ads->Requests().size();
    const int before = continues;
    manager->ShowInterstitial(Note("revenue"), Note("dismiss"));
    EXPECT_EQ(ads->Requests().size(), requests);
    EXPECT_EQ(manager->InterstitialDismissCallbackCount(), 0u);
    // Unlike a rewarded ad that is not ready, this one does not resume the game; a caller that has
    // paused must do so itself.
    EXPECT_EQ(continues, before);
}

TEST_F(ShowTest, DecliningWithNoInterstitialReadyShowsNothingAndStillResumes) {
    manager->ShowInterstitial({}, {});
    ads->AnswerLoads(AdFormat::Interstitial, true, 100);
    Seconds(2);
    Pause();
    const int shows = Shows();
    // The manager does nothing when no interstitial is ready, so the resume seen below comes from
    // NoThanks.
    GameManager::Instance()->NoThanks();
    EXPECT_EQ(Shows(), shows);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(ShowTest, DecliningShowsAnInterstitialAndResumesWithoutWaitingForIt) {
    ads->AnswerShows(AdFormat::Interstitial, {});
    Pause();
    GameManager::Instance()->NoThanks();
    // Nothing was shown earlier in this test, so either an ad on screen or a single recorded
    // showing proves the request.
    EXPECT_TRUE(ads->IsShowing() || Shows() == 1);
    EXPECT_EQ(TimeScale(), 1);
}

// ---------------------------------------------------------------------------
// A track bought through an advertisement

TEST_F(ShowTest, WithNoInterstitialReadyTheAdvertisementButtonGrantsNothingButAsksAndResumes) {
    manager->ShowInterstitial({}, {});
    ads->AnswerLoads(AdFormat::Interstitial, true, 100);
    Seconds(2);
    UIIncremental* track = Track("Bomb");
    // StartAds marked the tracks finished, so this one is opened again for its button to act.
    track->isFinish = false;
    Pause();
    const int calls = ads->Counts().loadCalls[1];
    track->OnClickAddButton();
    EXPECT_EQ(track->CurrentStep(), 0);
    // Index 1 is the rewarded kind: the missing interstitial blocks the step, but the load asked
    // for is a rewarded one.
    EXPECT_EQ(ads->Counts().loadCalls[1], calls + 1);
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(ShowTest, TheAdvertisementButtonGoesByTheInterstitialAloneAndGrantsTheStepAtOnce) {
    // The rewarded ad is on screen elsewhere, so not ready; the interstitial is.
    manager->ShowRewardedAd({}, {}, {});
    Frames(2);
    ASSERT_TRUE(manager->ReadyForShow());
    ASSERT_FALSE(ads->IsRewardedAdReady(manager->RewardedAdUnitId()));
    UIIncremental* track = Track("Bomb");
    track->isFinish = false;
    Pause();
    track->OnClickAddButton();
    // No frame runs between the click and this check, so the step does not wait for an ad to be
    // watched or closed.
    EXPECT_EQ(track->CurrentStep(), 1);
    EXPECT_EQ(TimeScale(), 1);
}

// The newcomer takes its whole object with it within one frame, and the shared instance still
// points at the first manager, which is kept across scene loads.
TEST_F(ShowTest, ASecondManagerRemovesItsOwnObjectAndLeavesTheInstance) {
    engine::SceneObject& second = E().GetWorld().CreateObject("Second");
    second.AddComponent<ADManager>();
    Frames(1);
    EXPECT_EQ(Find("Second"), nullptr);
    EXPECT_EQ(ADManager::instance.Get(), manager);
    EXPECT_TRUE(manager->Owner().SurvivesSceneLoads());
}

}  // namespace
