// sdk ads: the ad mediation SDK, reachable as AdMediation::Current(), with the
// rules every network shares; DesktopAdNetwork, which really shows
// advertisements over the game on this machine; and ScriptedAdNetwork, whose
// every outcome a test decides.
//
// Timing. Calls only record a request; what follows (start-up ending, an ad
// loading, a notification) is delivered from Update, which the Platform calls
// once a frame with real seconds, so ads keep working while the game's time
// scale is 0 (the game pauses while an ad shows). Work asked for inside a
// notification runs from the next Update on, never inside the call that asked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/sdk/settings.h"

namespace engine {

// ===========================================================================
// Notifications: what the ad network tells the game, as lists of handlers
// (Add, Remove, Call by HandlerList's rule).

template <class... Args>
using Notification = HandlerList<std::function<void(Args...)>>;

// ===========================================================================
// Ad mediation

enum class AdFormat { Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);  // "interstitial", "rewarded"

// What the SDK tells about one ad.
struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string creativeId;
    std::string placement;  // as given to Show; empty for none
    double revenue = 0;     // US dollars for this impression
};

enum class AdErrorCode {
    NoFill,          // the network had no ad for this request
    NotInitialised,  // load or show before the SDK finished starting
    NotReady,        // show of an ad unit with no loaded ad
    AlreadyShowing,  // show while another ad is on screen
    DisplayFailed,   // the ad could not be shown
};
const char* AdErrorCodeName(AdErrorCode code);

struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// What the SDK-initialised notification carries.
struct SdkConfiguration {
    bool initialised = false;  // false when start-up failed (bad or missing key)
    std::string networkName;
};

// The notifications of one ad format. Each carries the ad unit id first.
struct AdEvents {
    Notification<const std::string&, const AdInfo&> loaded;
    Notification<const std::string&, const AdError&> loadFailed;
    Notification<const std::string&, const AdInfo&> displayed;
    Notification<const std::string&, const AdError&, const AdInfo&> displayFailed;
    Notification<const std::string&, const AdInfo&> clicked;
    Notification<const std::string&, const AdInfo&> hidden;
    // Rewarded ads only: the ad was watched to the end.
    Notification<const std::string&, const AdReward&, const AdInfo&> rewardReceived;
    Notification<const std::string&, const AdInfo&> revenuePaid;
};

// The ad mediation SDK. The rules every network shares live here:
//   * Loads and shows need a finished start-up, else they fail (NotInitialised).
//   * A load of an ad unit that is loading, loaded or on screen is ignored.
//   * An ad unit is ready from its loaded notification until it is shown.
//   * One ad is on screen at a time. Showing ends with hidden (or display
//     failed); either way the ad unit needs a new load.
//   * Show with no placement and no custom data is the usual call.
// Notifications are delivered from Update (see the header comment).
class AdMediation : public Installed<AdMediation> {
public:
    virtual ~AdMediation();

    Notification<const SdkConfiguration&>& SdkInitialised() { return sdkInitialised_; }
    AdEvents& Interstitial() { return events_[0]; }
    AdEvents& Rewarded() { return events_[1]; }
    AdEvents& Events(AdFormat format) { return events_[static_cast<int>(format)]; }

    // Keeps the key for start-up. A key not of 86 letters, digits, '-' or '_'
    // is refused with an error that says why (and never shows the key), logged
    // too; start-up then fails.
    Result<void> SetSdkKey(std::string_view key);
    bool HasValidSdkKey() const { return keyValid_; }
    // Starts the SDK with no ad unit list; ends in the SDK-initialised
    // notification (once). Later calls do nothing.
    void InitialiseSdk();
    bool IsSdkInitialised() const { return initialised_; }

    void Load(AdFormat format, std::string_view adUnitId);
    bool IsReady(AdFormat format, std::string_view adUnitId) const;
    void Show(AdFormat format, std::string_view adUnitId, std::string_view placement = {},
              std::string_view customData = {});

    void LoadInterstitial(std::string_view adUnitId) { Load(AdFormat::Interstitial, adUnitId); }
    bool IsInterstitialReady(std::string_view adUnitId) const {
        return IsReady(AdFormat::Interstitial, adUnitId);
    }
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {},
                          std::string_view customData = {}) {
        Show(AdFormat::Interstitial, adUnitId, placement, customData);
    }
    void LoadRewardedAd(std::string_view adUnitId) { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedAdReady(std::string_view adUnitId) const { return IsReady(AdFormat::Rewarded, adUnitId); }
    void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = {},
                        std::string_view customData = {}) {
        Show(AdFormat::Rewarded, adUnitId, placement, customData);
    }

    // The ad on screen (from Show until hidden or display failed), or nullptr.
    const AdInfo* Showing() const { return showing_ ? &*showing_ : nullptr; }
    bool IsShowing() const { return showing_.has_value(); }

    // Delivers what is due after `realSeconds` more. Called once a frame.
    void Update(float realSeconds);
    // Real seconds this network has been updated for.
    double Now() const { return now_; }

    // Draws what the network shows over the game (nothing by default).
    virtual void DrawOverlay(Canvas2D& canvas) {}
    // A tap (canvas pixels, bottom-left origin). True when the network took it.
    virtual bool Tap(Vector2 point, Vector2 canvasSize) { return false; }
    virtual std::string NetworkName() const = 0;

    struct Tally {
        // Every Load and Show call by format (index by AdFormat), ignored ones included.
        std::array<int, 2> loadCalls{};
        std::array<int, 2> showCalls{};
        int loaded = 0;
        int loadFailed = 0;
        int displayed = 0;
        int displayFailed = 0;
        int hidden = 0;
        int rewards = 0;
        double revenue = 0;
    };
    const Tally& Counts() const { return tally_; }

protected:
    AdMediation();

    // What a network decides. Each must, sooner or later, lead to the matching
    // Deliver... call from work run by Update (use After).
    virtual void BeginInitialisation() = 0;                                    // DeliverInitialised
    virtual void BeginLoad(AdFormat format, const std::string& adUnitId) = 0;  // DeliverLoaded / LoadFailed
    // The ad is Showing() now: DeliverDisplayed ... DeliverHidden, or DeliverDisplayFailed.
    virtual void BeginShow(const AdInfo& ad) = 0;
    // Runs in every Update after the due work.
    virtual void Advance(float realSeconds) {}

    // Runs `work` from the first Update at least `seconds` from now (0: the next
    // Update). Work due at the same time runs in the order it was asked for.
    void After(float seconds, std::function<void()> work);

    // These change the state and notify at once.
    void DeliverInitialised(bool success);
    void DeliverLoaded(AdFormat format, const std::string& adUnitId, AdInfo info);
    void DeliverLoadFailed(AdFormat format, const std::string& adUnitId, AdError error);
    // For the ad on screen (ignored when none is).
    void DeliverDisplayed();
    void DeliverDisplayFailed(AdError error);
    void DeliverClicked();
    void DeliverReward(const AdReward& reward);  // rewarded ads only
    void DeliverRevenue(double revenue);
    void DeliverHidden();

    enum class UnitState { Idle, Loading, Ready, Showing };
    UnitState StateOf(AdFormat format, std::string_view adUnitId) const;

private:
    struct Unit {
        UnitState state = UnitState::Idle;
        AdInfo ad;
    };
    struct Work {
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };
    Unit& UnitOf(AdFormat format, std::string_view adUnitId);
    void FailShow(AdFormat format, const std::string& adUnitId, std::string placement, AdError error);

    Notification<const SdkConfiguration&> sdkInitialised_;
    std::array<AdEvents, 2> events_;
    bool keyValid_ = false;
    bool initialising_ = false;
    bool initialised_ = false;
    std::map<std::pair<int, std::string>, Unit> units_;
    std::optional<AdInfo> showing_;
    std::vector<Work> work_;
    std::uint64_t nextOrder_ = 0;
    double now_ = 0;
    Tally tally_;
};

// The desktop ad network: loads take a while and fill by chance (repeatable
// from the seed); showing covers the game with a full-screen advertisement
// with a countdown and a close button. A rewarded ad grants its reward when
// the countdown ends; closing it earlier forfeits the reward. The countdown
// runs in real time.
class DesktopAdNetwork : public AdMediation {
public:
    struct Behaviour {
        float initialiseSeconds = 0.25f;
        float loadSeconds = 1;
        float fillRate = 1;
        float displayFailRate = 0;
        float interstitialSeconds = 5;
        float rewardedSeconds = 10;
        float closeAfterEndSeconds = -1;
        AdReward reward{"coins", 1};
        // What the player is told a reward of one is ("coin"); empty: reward.label.
        std::string oneRewardLabel = "coin";
        double revenuePerImpression = 0.01;

        static Behaviour FromSettings(const AdSettings& settings);
    };

    explicit DesktopAdNetwork(std::uint64_t seed);
    ~DesktopAdNetwork() override;

    // Unless set, the behaviour comes from AdSettings::Current() at start-up.
    void SetBehaviour(const Behaviour& behaviour);
    const Behaviour& GetBehaviour() const { return behaviour_; }

    // The player's actions on the advertisement, for code and tests too.
    // Each is delivered at the next Update; nothing happens with no ad on screen.
    void Close();    // the close button
    void ClickAd();  // a tap on the advertisement itself

    // Seconds left on the countdown of the ad on screen (0 when none or ended).
    float SecondsLeft() const;
    bool CountdownEnded() const { return session_ && session_->ended; }

    // Where the overlay's parts are on a canvas of `size` (pixels, bottom-left origin).
    struct Layout {
        Rect creative, close, countdown, progress;
    };
    static Layout LayoutFor(Vector2 size);
    // The line under a rewarded ad that says what the player gets, before the
    // countdown has ended and after: the amount with the label for one or many.
    std::string RewardLine(bool ended) const;

    void DrawOverlay(Canvas2D& canvas) override;
    bool Tap(Vector2 point, Vector2 canvasSize) override;
    std::string NetworkName() const override { return "Desktop"; }

protected:
    void BeginInitialisation() override;
    void BeginLoad(AdFormat format, const std::string& adUnitId) override;
    void BeginShow(const AdInfo& ad) override;
    void Advance(float realSeconds) override;

private:
    struct Session {
        AdFormat format;
        double duration;
        double elapsed = 0;
        bool displayed = false;
        bool ended = false;
        double sinceEnd = 0;
        bool closing = false;
    };
    void EnsureBehaviour();
    double Roll();

    Behaviour behaviour_;
    bool behaviourSet_ = false;
    std::mt19937_64 random_;
    std::optional<Session> session_;
    int creatives_ = 0;
};

// A network whose every outcome and its timing is decided by the test.
// Outcomes are delivered by Update, `afterSeconds` from the call (0: the next
// Update); outcomes due at the same time arrive in the order they were given.
class ScriptedAdNetwork : public AdMediation {
public:
    struct Request {
        enum class Kind { Load, Show } kind;
        AdFormat format;
        std::string adUnitId;
        std::string placement;
        std::string customData;
    };
    ScriptedAdNetwork() = default;

    // Loads and shows that reached the network, in order (those the shared
    // rules refused or ignored did not; Counts() has every call).
    const std::vector<Request>& Requests() const { return requests_; }
    int LoadRequests(AdFormat format) const;
    bool IsLoading(AdFormat format, std::string_view adUnitId) const;

    void CompleteInitialisation(bool success = true, float afterSeconds = 0);
    // Ends the pending load of an ad unit (asserts that one is pending).
    void FinishLoad(AdFormat format, std::string_view adUnitId, bool filled, float afterSeconds = 0);
    // For the ad on screen (asserts that one is).
    void Display(float afterSeconds = 0);
    void FailDisplay(float afterSeconds = 0);
    void Click(float afterSeconds = 0);
    void GrantReward(AdReward reward = {"coins", 1}, float afterSeconds = 0);
    void PayRevenue(double revenue = 0.01, float afterSeconds = 0);
    void Hide(float afterSeconds = 0);

    // Standing answers, so a test need not answer each request by hand.
    // Start-up ends by itself `seconds` after InitialiseSdk.
    void AnswerInitialisation(bool success, float seconds = 0);
    // Every later load of `format` fills (or fails) `seconds` after it is asked for.
    void AnswerLoads(AdFormat format, bool filled, float seconds = 0);
    // Every later show of `format` plays this script (times from the show).
    struct ShowScript {
        bool displayFails = false;
        float displayAt = 0;
        float clickAt = -1;   // negative: no click
        float rewardAt = -1;  // negative: no reward
        float revenueAt = 0;  // negative: no revenue
        float hideAt = 1;     // negative: the ad stays until Hide
        AdReward reward{"coins", 1};
        double revenue = 0.01;
    };
    void AnswerShows(AdFormat format, ShowScript script);

    std::string NetworkName() const override { return "Scripted"; }

protected:
    void BeginInitialisation() override;
    void BeginLoad(AdFormat format, const std::string& adUnitId) override;
    void BeginShow(const AdInfo& ad) override;

private:
    std::vector<Request> requests_;
    std::optional<std::pair<bool, float>> initialisationAnswer_;
    std::array<std::optional<std::pair<bool, float>>, 2> loadAnswers_;
    std::array<std::optional<ShowScript>, 2> showScripts_;
    int creatives_ = 0;
};

}  // namespace engine
