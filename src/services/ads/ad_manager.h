// The game's only door to the ad mediation SDK (engine::AdMediation::Current()):
// starts it, keeps one interstitial and one rewarded advertisement loaded,
// retries failed loads after 2, 4, 8 ... 64 s of scaled time, shows an
// advertisement on request, hands the SDK's notifications to the callbacks the
// caller gave for that showing, and resumes play (GameManager.ContinueGame)
// whenever a rewarded advertisement was not ready, failed to load or display,
// paid its reward or was closed.
//
// The SDK key and the two ad unit ids are build settings (AdSettings, under
// data/); the key is never logged.
//
// The first ADManager lives for the whole run (it survives scene loads); a later
// one removes its own scene object.
#pragma once

#include <functional>
#include <string>

#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/sdk/ads.h"

class ADManager : public engine::Component {
public:
    using Callback = std::function<void()>;

    // The live instance, or none.
    static engine::Ref<ADManager> instance;

    // Set when a reward was granted; never cleared.
    bool getReward = false;
    // Consecutive failed loads of each kind.
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    // Whether the interstitial is ready (the rewarded advertisement is not looked at).
    bool ReadyForShow() const;
    // With an interstitial ready: adds the callbacks (empty ones add nothing) and
    // shows it. Otherwise does nothing at all.
    void ShowInterstitial(const Callback& OnRevenuePaid, const Callback& OnDismiss);
    void LoadRewardedAd();
    // With no rewarded advertisement ready: resumes play at once and drops the
    // callbacks. Otherwise adds them and shows it. The callbacks of one showing
    // are used once: the reward callback at the reward (dropped at closing if no
    // reward came), the dismiss callback at closing, the revenue callback at the
    // first revenue notification.
    void ShowRewardedAd(const Callback& OnReceiveRewardEvent, const Callback& OnRevenuePaid,
                        const Callback& OnDismiss);

    // Scheduled by name after a failed load.
    void LoadInterstitial();

    // The ad unit ids from the build settings.
    const std::string& InterstitialAdUnitId() const { return _interstitialAdUnitId; }
    const std::string& RewardedAdUnitId() const { return _rewardedAdUnitId; }

    // The retry delay after the n-th consecutive failure: 2^min(6, n) seconds.
    static float RetryDelay(int attempt);

    // How many callbacks the lists of one showing hold now.
    size_t RewardCallbackCount() const { return OnAdReceivedRewardEvent_Rewarded.Size(); }
    size_t RewardedDismissCallbackCount() const { return OnAdDismiss_Rewarded.Size(); }
    size_t RewardedRevenueCallbackCount() const { return OnAdRevenuePaidEvent_Rewarded.Size(); }
    size_t InterstitialDismissCallbackCount() const { return OnAdDismissEvent_Interstitial.Size(); }
    size_t InterstitialRevenueCallbackCount() const { return OnAdRevenuePaidEvent_Interstitial.Size(); }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    using CallbackList = engine::HandlerList<Callback>;

    static void AddAction(CallbackList& list, const Callback& action);
    // Removes every callback of the list, one by one in its order.
    static void ClearAction(CallbackList& list);
    static void Invoke(CallbackList& list);

    // A notification handler that runs `handler` while this manager lives.
    auto On(void (ADManager::*handler)());
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    engine::AdMediation* Sdk() const;
    void ContinueGame() const;

    // Notification handlers.
    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed();
    void OnInterstitialDisplayFailed();
    void OnInterstitialHidden();
    void OnInterstitialRevenuePaid();
    void OnRewardedLoaded();
    void OnRewardedLoadFailed();
    void OnRewardedDisplayFailed();
    void OnRewardedDisplayed();
    void OnRewardedClicked();
    void OnRewardedHidden();
    void OnRewardedRewardReceived();
    void OnRewardedRevenuePaid();

    CallbackList OnAdLoadedEvent_Interstitial;
    CallbackList OnAdLoadFailedEvent_Interstitial;
    CallbackList OnAdDisplayFailedEvent_Interstitial;
    CallbackList OnAdDismissEvent_Interstitial;
    CallbackList OnAdRevenuePaidEvent_Interstitial;
    CallbackList OnAdLoadedEvent_Rewarded;
    CallbackList OnAdLoadFailedEvent_Rewarded;
    CallbackList OnAdDisplayFailedEvent_Rewarded;
    CallbackList OnAdDisplayedEvent_Rewarded;
    CallbackList OnAdClickedEvent_Rewarded;
    CallbackList OnAdDismiss_Rewarded;
    CallbackList OnAdReceivedRewardEvent_Rewarded;
    CallbackList OnAdRevenuePaidEvent_Rewarded;

    std::string _interstitialAdUnitId;
    std::string _rewardedAdUnitId;

};
