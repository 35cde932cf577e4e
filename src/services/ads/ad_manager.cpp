/*
 * Loads and shows interstitial and rewarded advertisements through the mediation service and
 * passes its notifications on to callback lists. OnFirstFrame copies the ad unit ids, listens for
 * the end of the SDK's start-up and then starts it; when that notification comes, each format
 * subscribes its handlers and requests its first advertisement. A showing that is hidden or fails
 * requests the next one, and a failed load is retried after a growing delay. The rewarded path
 * also resumes the game and drops callbacks that have served their showing.
 */
#include "services/ads/ad_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/sdk/settings.h"
#include "engine/time/time.h"
#include "flow/managers/game_manager.h"

engine::Ref<ADManager> ADManager::instance;

using engine::AdFormat;

// ---------------------------------------------------------------------------
// Callback lists

void ADManager::AddAction(CallbackList& list, const Callback& action) {
    // Empty callbacks are dropped here, because Invoke calls every entry without testing it.
    if (action) list.Add(action);
}

void ADManager::ClearAction(CallbackList& list) {
    list.Clear();
}

void ADManager::Invoke(CallbackList& list) {
    list.ForEach([](Callback& callback) { callback(); });
}

// ---------------------------------------------------------------------------
// Start-up

void ADManager::OnCreate() {
    // Both survive scene loads; a newcomer then finds the first one and removes itself.
    Owner().GetWorld()->DontDestroyOnLoad(Owner());
    if (!instance) {
        instance = this;
    } else {
        Owner().GetWorld()->Destroy(Owner());
    }
}

engine::AdMediation* ADManager::Sdk() const {
    // The result is null when no mediation service exists, which the load and show methods treat
    // as nothing to do.
    return engine::AdMediation::TryCurrent();
}

void ADManager::OnFirstFrame() {
    engine::AdMediation* sdk = Sdk();
    if (!sdk) {
        engine::log::Error("ads", "'{}': no ad mediation service to start", Owner().Path());
        return;
    }
    const engine::AdSettings& settings = engine::AdSettings::Current();
    _interstitialAdUnitId = settings.interstitialAdUnitId;
    _rewardedAdUnitId = settings.rewardedAdUnitId;
    const engine::Ref<ADManager> self(this);
    // Added before InitialiseSdk, so the notification cannot come before there is a listener for
    // it.
    sdk->SdkInitialised().Add([self](const engine::SdkConfiguration&) {
        if (!self) return;
        self->InitializeInterstitialAds();
        self->InitializeRewardedAds();
    });
    // The service logs a refused key, and its start-up then fails: play goes
    // on without advertisements.
    (void)sdk->SetSdkKey(settings.sdkKey);
    sdk->InitialiseSdk();
}

// The SDK keeps its handlers for good: each one checks that this manager still
// lives. The notifications' ad and error information is not read.
auto ADManager::On(void (ADManager::*handler)()) {
    // The generic parameter pack accepts whatever arguments an event passes and drops them, so one
    // wrapper fits all the events subscribed below.
    return [self = engine::Ref<ADManager>(this), handler](auto&&...) {
        if (self) (self.Get()->*handler)();
    };
}

void ADManager::InitializeInterstitialAds() {
    engine::AdEvents& events = Sdk()->Interstitial();
    events.loaded.Add(On(&ADManager::OnInterstitialLoaded));
    events.loadFailed.Add(On(&ADManager::OnInterstitialLoadFailed));
    events.displayFailed.Add(On(&ADManager::OnInterstitialDisplayFailed));
    events.hidden.Add(On(&ADManager::OnInterstitialHidden));
    events.revenuePaid.Add(On(&ADManager::OnInterstitialRevenuePaid));
    // Requested after the handlers are in place, so the outcome of the very first load already
    // reaches the retry logic.
    LoadInterstitial();
}

void ADManager::InitializeRewardedAds() {
    engine::AdEvents& events = Sdk()->Rewarded();
    events.loaded.Add(On(&ADManager::OnRewardedLoaded));
    events.loadFailed.Add(On(&ADManager::OnRewardedLoadFailed));
    events.displayFailed.Add(On(&ADManager::OnRewardedDisplayFailed));
    events.displayed.Add(On(&ADManager::OnRewardedDisplayed));
    events.clicked.Add(On(&ADManager::OnRewardedClicked));
    events.hidden.Add(On(&ADManager::OnRewardedHidden));
    events.rewardReceived.Add(On(&ADManager::OnRewardedRewardReceived));
    events.revenuePaid.Add(On(&ADManager::OnRewardedRevenuePaid));
    // As with interstitials, the first request follows the subscriptions so that its result is
    // heard.
    LoadRewardedAd();
}

// ---------------------------------------------------------------------------
// Requests

float ADManager::RetryDelay(int attempt) {
    // The delay doubles with each failure and stops growing at the sixth: attempt 1 gives 2,
    // attempt 3 gives 8, and attempt 6 or later gives 64.
    return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(6, attempt))));
}

void ADManager::LoadInterstitial() {
    if (auto* sdk = Sdk()) sdk->LoadInterstitial(_interstitialAdUnitId);
}

void ADManager::LoadRewardedAd() {
    if (auto* sdk = Sdk()) sdk->LoadRewardedAd(_rewardedAdUnitId);
}

bool ADManager::ReadyForShow() const {
    const auto* sdk = Sdk();
    return sdk && sdk->IsInterstitialReady(_interstitialAdUnitId);
}

void ADManager::ShowInterstitial(const Callback& OnRevenuePaid, const Callback& OnDismiss) {
    // Leaving before the callbacks are added means that a refused request stores nothing, and
    // neither of its callbacks will run for it.
    if (!ReadyForShow()) return;
    AddAction(OnAdDismissEvent_Interstitial, OnDismiss);
    AddAction(OnAdRevenuePaidEvent_Interstitial, OnRevenuePaid);
    Sdk()->ShowInterstitial(_interstitialAdUnitId);
}

void ADManager::ShowRewardedAd(const Callback& OnReceiveRewardEvent, const Callback& OnRevenuePaid,
                               const Callback& OnDismiss) {
    auto* sdk = Sdk();
    if (!sdk || !sdk->IsRewardedAdReady(_rewardedAdUnitId)) {
        // No showing starts, so no notification would come to resume the game; it is done here and
        // the three callbacks are dropped.
        ContinueGame();
        return;
    }
    // The callbacks go in before the showing starts, so that its notifications find them.
    AddAction(OnAdReceivedRewardEvent_Rewarded, OnReceiveRewardEvent);
    AddAction(OnAdRevenuePaidEvent_Rewarded, OnRevenuePaid);
    AddAction(OnAdDismiss_Rewarded, OnDismiss);
    sdk->ShowRewardedAd(_rewardedAdUnitId);
}

void ADManager::ContinueGame() const {
    VantorGame::Managers::GameManager::Instance()->ContinueGame();
}

// ---------------------------------------------------------------------------
// Interstitial notifications. Their callback lists are never cleared: callbacks
// added by ShowInterstitial stay for later notifications too.

void ADManager::OnInterstitialLoaded() {
    // A successful load ends the series of failures, so the next failure starts again from the
    // shortest delay.
    interstitialRetryAttempt = 0;
    Invoke(OnAdLoadedEvent_Interstitial);
}

void ADManager::OnInterstitialLoadFailed() {
    // Counted before the delay is worked out, so the first failure waits 2 and not 1.
    ++interstitialRetryAttempt;
    // The method is scheduled by name, so this string has to keep matching the name registered at
    // the end of the file.
    engine::Scheduler::Current().Schedule(*this, "LoadInterstitial", RetryDelay(interstitialRetryAttempt));
    Invoke(OnAdLoadFailedEvent_Interstitial);
}

void ADManager::OnInterstitialDisplayFailed() {
    Invoke(OnAdDisplayFailedEvent_Interstitial);
    LoadInterstitial();
}

void ADManager::OnInterstitialHidden() {
    LoadInterstitial();
    Invoke(OnAdDismissEvent_Interstitial);
}

void ADManager::OnInterstitialRevenuePaid() {
    Invoke(OnAdRevenuePaidEvent_Interstitial);
}

// ---------------------------------------------------------------------------
// Rewarded notifications. Every outcome that ends a showing resumes play: the
// buff offer paused the game and relies on it.

void ADManager::OnRewardedLoaded() {
    rewardedRetryAttempt = 0;
    Invoke(OnAdLoadedEvent_Rewarded);
}

void ADManager::OnRewardedLoadFailed() {
    ++rewardedRetryAttempt;
    // This name, too, has to match its registration; the rewarded format counts its attempts
    // separately from the interstitial one.
    engine::Scheduler::Current().Schedule(*this, "LoadRewardedAd", RetryDelay(rewardedRetryAttempt));
    ContinueGame();
    Invoke(OnAdLoadFailedEvent_Rewarded);
}

void ADManager::OnRewardedDisplayFailed() {
    LoadRewardedAd();
    Invoke(OnAdDisplayFailedEvent_Rewarded);
    ContinueGame();
}

void ADManager::OnRewardedDisplayed() {
    Invoke(OnAdDisplayedEvent_Rewarded);
}

void ADManager::OnRewardedClicked() {
    Invoke(OnAdClickedEvent_Rewarded);
}

void ADManager::OnRewardedHidden() {
    LoadRewardedAd();
    Invoke(OnAdDismiss_Rewarded);
    // When the advertisement is closed without a reward, its reward callback is still waiting;
    // clearing it keeps it from running for a later showing.
    ClearAction(OnAdReceivedRewardEvent_Rewarded);
    // Cleared only after the Invoke above, so each dismissal callback runs for one hiding and not
    // for the next.
    ClearAction(OnAdDismiss_Rewarded);
    ContinueGame();
}

void ADManager::OnRewardedRewardReceived() {
    Invoke(OnAdReceivedRewardEvent_Rewarded);
    // Emptied at once, so a second reward notification would not grant the same reward again.
    ClearAction(OnAdReceivedRewardEvent_Rewarded);
    getReward = true;
    engine::log::Info("ads", "get reward");
    // A rewarded showing that is then hidden resumes the game a second time in OnRewardedHidden,
    // so ContinueGame has to bear repeated calls.
    ContinueGame();
}

void ADManager::OnRewardedRevenuePaid() {
    Invoke(OnAdRevenuePaidEvent_Rewarded);
    // Cleared here and not in OnRewardedHidden, so a revenue notification that follows the hiding
    // still finds its callback.
    ClearAction(OnAdRevenuePaidEvent_Rewarded);
}

namespace {
// The initialiser is there for its side effects: it registers the type and installs the
// interstitial step during static initialisation.
const bool g_registered = [] {
    engine::reflect::Register<ADManager>("ADManager")
        .Base<engine::Component>()
        .Method("LoadInterstitial", &ADManager::LoadInterstitial)
        .Method("LoadRewardedAd", &ADManager::LoadRewardedAd);
    // The buff offer's decline button shows an interstitial through this wrapper.
    VantorGame::Managers::GameManager::Steps().showInterstitial = [] {
        // The manager is looked up at each call, because none exists yet when this step is
        // installed.
        if (ADManager* ads = ADManager::instance.Get()) {
            // Both callbacks are empty and get dropped, so showing through this step does not make
            // the interstitial lists grow.
            ads->ShowInterstitial({}, {});
        } else {
            engine::log::Warning("ads", "no ADManager to show an interstitial");
        }
    };
    return true;
}();
}  // namespace
