// sdk: the platform services a phone game talks to, standing in on this desktop.
//
// Services. Each is an interface reachable as T::Current() (the newest live
// instance, see Installed in base.h), a desktop implementation that really
// works on this machine, and a double that tests script:
//   AdMediation   ad SDK: key, start-up, interstitial and rewarded ads by ad unit
//                 id, notifications.   DesktopAdNetwork / ScriptedAdNetwork
//   Analytics     start-up.            DesktopAnalytics / ScriptedAnalytics
//   Social        start-up, activation, hide-or-show-game requests.
//                                      DesktopSocial / ScriptedSocial
//   Haptics       one pulse of a kind, every pulse recorded.
//                                      DesktopHaptics (SDL rumble) / RecordingHaptics
//   DeviceInfo    unique id, model, type, name, graphics memory.
//                                      DesktopDeviceInfo / FixedDeviceInfo
//   DebugConsole  the engine log in a ring buffer, shown as a Dear ImGui window
//                 over the game. Its logic needs no window, so tests use it as is.
// Components (registered for data files): Feedback, HapticFeedback,
// FeedbackPlayer; VirtualCamera, FollowOffsetBody, CameraBrain; Spline,
// SplineFollower; and two helpers for sample scenes, AdShowcase and
// DebugConsoleOpener.
// Platform: owns one desktop implementation of each service (the engine owns
// the Platform), advances the current ones once a frame, draws the ad overlay
// and the console through render's 2D canvas, and hands them the frame's taps.
//
// Timing. Everything runs on the main thread. Calls into a service only record
// a request; what follows (start-up ending, an ad loading, a notification) is
// delivered from Update, which the frame loop calls with real seconds, so
// services keep working while the game's time scale is 0 (the game pauses
// while an ad shows). Work asked for inside a notification runs from the next
// Update on, never inside the call that asked for it.
//
// Settings. AdSettings ("AdSettings" under data/) holds the SDK key, the two ad
// unit ids and the desktop network's behaviour; PlatformSettings
// ("PlatformSettings") the start-up outcomes of analytics and social and the
// device id. Both are optional (defaults stand in) and the environment
// overrides them (see each type). The SDK key is never logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

struct ImGuiContext;

namespace engine {

// ===========================================================================
// Notifications: a list of handlers called in the order they were added.

template <class... Args>
class Notification {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Remove. An empty handler adds nothing and returns 0.
    int Add(Handler handler) {
        if (!handler) return 0;
        handlers_.emplace_back(next_, std::move(handler));
        return next_++;
    }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    // Handlers may add and remove handlers while being called: one removed is
    // not called any more, one added is called from the next Invoke on.
    void Invoke(Args... args) const {
        std::vector<int> ids;
        ids.reserve(handlers_.size());
        for (const auto& h : handlers_) ids.push_back(h.first);
        for (int id : ids) {
            for (const auto& h : handlers_) {
                if (h.first != id) continue;
                Handler copy = h.second;  // the handler may remove itself
                copy(args...);
                break;
            }
        }
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

// ===========================================================================
// Settings

// The ad SDK's settings. Environment overrides, applied when the asset loads:
// SINKHOLE_AD_SDK_KEY, SINKHOLE_AD_INTERSTITIAL_UNIT, SINKHOLE_AD_REWARDED_UNIT,
// SINKHOLE_AD_FILL_RATE, SINKHOLE_AD_LOAD_SECONDS.
class AdSettings : public Asset {
public:
    // 86 letters, digits, '-' or '_'. A secret: never logged or shown.
    std::string sdkKey;
    std::string interstitialAdUnitId;  // 16 lower-case hexadecimal digits
    std::string rewardedAdUnitId;      // 16 lower-case hexadecimal digits
    // How the desktop network behaves (real seconds).
    float initialiseSeconds = 0.25f;
    float loadSeconds = 1;
    float fillRate = 0.9f;          // chance, 0..1, that a load fills
    float displayFailRate = 0;      // chance, 0..1, that showing a loaded ad fails
    float interstitialSeconds = 5;  // length of the countdown on screen
    float rewardedSeconds = 10;
    // After the countdown an ad closes itself this much later if nobody closed
    // it (so unattended runs go on); negative: it waits for the close button.
    float closeAfterEndSeconds = 2;
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
    double revenuePerImpression = 0.01;  // US dollars

    // Clamps out-of-range values (with an error naming the field) and applies
    // the environment.
    void OnLoaded() override;

    // The loaded asset, or, when data/ has no AdSettings file, defaults with the
    // environment applied (a malformed file is a data error, like any other).
    static const AdSettings& Current();
};

// Start-up outcomes and identity of the desktop stand-ins. Environment
// overrides: SINKHOLE_ANALYTICS_FAIL=1, SINKHOLE_SOCIAL_FAIL=1, SINKHOLE_DEVICE_ID.
class PlatformSettings : public Asset {
public:
    bool analyticsStartupFails = false;
    bool socialStartupFails = false;
    float socialStartupSeconds = 0.5f;  // real seconds until the social SDK answers
    // Empty: derived from the machine id (see DesktopDeviceInfo).
    std::string deviceUniqueId;

    void OnLoaded() override;
    static const PlatformSettings& Current();
};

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
    // is refused with an error that says why (and never shows the key).
    void SetSdkKey(std::string_view key);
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
        Rect screen, creative, close, countdown, progress;
    };
    static Layout LayoutFor(Vector2 size);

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

// ===========================================================================
// Analytics and social

class Analytics : public Installed<Analytics> {
public:
    virtual ~Analytics() = default;
    // Starts the SDK (it reads its own settings). Later calls do nothing.
    virtual void Initialise() = 0;
    virtual bool IsInitialised() const = 0;
    virtual void Update(float realSeconds) {}

protected:
    Analytics() = default;
};

// Starts at once, or fails when PlatformSettings says so.
class DesktopAnalytics : public Analytics {
public:
    void Initialise() override;
    bool IsInitialised() const override { return initialised_; }
    int StartAttempts() const { return attempts_; }

private:
    bool initialised_ = false;
    bool tried_ = false;
    int attempts_ = 0;
};

class ScriptedAnalytics : public Analytics {
public:
    bool failStartup = false;

    void Initialise() override;
    bool IsInitialised() const override { return initialised_; }
    int InitialiseCalls() const { return calls_; }

private:
    bool initialised_ = false;
    int calls_ = 0;
};

// The social SDK. The common rules live here: the handlers given to Initialise
// are kept; start-up ends in the init-complete handler (successful or not);
// the SDK may ask the game to hide (false) or show (true) itself through the
// hide handler at any time after Initialise.
class Social : public Installed<Social> {
public:
    using InitHandler = std::function<void()>;
    using HideHandler = std::function<void(bool isGameShown)>;

    virtual ~Social() = default;

    bool IsInitialised() const { return initialised_; }
    // With the init-complete handler, the hide handler and no authentication
    // response. A second call while starting or started does nothing.
    void Initialise(InitHandler onInitComplete, HideHandler onHideGame);
    // Reports the app's activation; ignored (with a warning) before start-up.
    void ActivateApp();
    int Activations() const { return activations_; }

    // Asks the game to hide or show itself, at the next Update (nothing before
    // Initialise gave a handler).
    void RequestHideGame() { RequestGameShown(false); }
    void RequestShowGame() { RequestGameShown(true); }

    void Update(float realSeconds);

protected:
    Social() = default;
    // Start-up has been asked for; call FinishStartup (later) with its outcome.
    virtual void BeginStartup() = 0;
    // Ends start-up from the next Update, `afterSeconds` (real) from now.
    void FinishStartup(bool success, float afterSeconds);

private:
    void RequestGameShown(bool shown);
    InitHandler onInit_;
    HideHandler onHide_;
    bool starting_ = false;
    bool initialised_ = false;
    int activations_ = 0;
    double now_ = 0;
    struct Pending {
        double due;
        std::function<void()> run;
    };
    std::vector<Pending> pending_;
};

// Answers after PlatformSettings.socialStartupSeconds, failing when told to.
class DesktopSocial : public Social {
protected:
    void BeginStartup() override;
};

class ScriptedSocial : public Social {
public:
    // Ends start-up (after Initialise) from the next Update.
    void CompleteStartup(bool success, float afterSeconds = 0) { FinishStartup(success, afterSeconds); }
    int StartupRequests() const { return requests_; }

protected:
    void BeginStartup() override { ++requests_; }

private:
    int requests_ = 0;
};

// ===========================================================================
// Haptics

// Values match the game's own pulse kinds one for one.
enum class HapticKind {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None
};
inline constexpr int kHapticKindCount = static_cast<int>(HapticKind::None) + 1;
const char* HapticKindName(HapticKind kind);

// How a kind feels as a plain vibration: strength 0..1 for `milliseconds`.
struct HapticPreset {
    float strength;
    int milliseconds;
};
HapticPreset PresetOf(HapticKind kind);

struct HapticPulse {
    HapticKind kind = HapticKind::None;
    // Fall back to a plain vibration where there are no fine haptics.
    bool regularVibrateFallback = false;
    bool controllerRumble = false;  // rumble game controllers as well
    int controllerId = -1;          // -1: every controller
    std::uint64_t frame = 0;        // the frame it was asked for in (0 outside frames)
    bool felt = false;              // some device played it
};

class Haptics : public Installed<Haptics> {
public:
    virtual ~Haptics() = default;

    // Plays one pulse where a device can, and records it either way.
    void Pulse(HapticKind kind, bool regularVibrateFallback = false, bool controllerRumble = false,
               int controllerId = -1);

    // Every pulse asked for, the latest kRecordLimit of them kept.
    const std::vector<HapticPulse>& Recorded() const { return recorded_; }
    std::uint64_t PulseCount() const { return count_; }
    std::uint64_t PulseCount(HapticKind kind) const { return byKind_[static_cast<int>(kind)]; }
    void ClearRecord();
    static constexpr size_t kRecordLimit = 4096;

protected:
    Haptics() = default;
    // True when a device played it.
    virtual bool Play(const HapticPulse& pulse) = 0;

private:
    std::vector<HapticPulse> recorded_;
    std::uint64_t count_ = 0;
    std::array<std::uint64_t, kHapticKindCount> byKind_{};
};

// SDL's rumble. This machine has no fine haptics, so the first haptic device
// with rumble plays the kind's preset only when regularVibrateFallback is set;
// controllerRumble rumbles the game controller `controllerId` (its index among
// the connected ones, -1 all). SDL is asked for devices at the first pulse;
// with none (a headless machine) pulses are recorded only, after one info line.
class DesktopHaptics : public Haptics {
public:
    DesktopHaptics();
    ~DesktopHaptics() override;
    bool HasRumbleDevice();
    int ControllerCount();

protected:
    bool Play(const HapticPulse& pulse) override;

private:
    struct Devices;
    Devices& Open();
    std::unique_ptr<Devices> devices_;
};

class RecordingHaptics : public Haptics {
public:
    bool reportFelt = false;  // what Play answers

protected:
    bool Play(const HapticPulse&) override { return reportFelt; }
};

// ===========================================================================
// Feedbacks: authored lists of small effects played in order.

// One entry of a feedback list. Inactive entries are skipped.
class Feedback : public Component {
public:
    bool active = true;
    // Seconds after the previous entry of the list started (the first: after the play).
    float delay = 0;
    std::string label;

    // Plays now, unless inactive.
    void Play();
    int PlayCount() const { return plays_; }

protected:
    Feedback() = default;
    virtual void OnPlay() = 0;

private:
    int plays_ = 0;
};

// A haptic pulse through Haptics::Current().
class HapticFeedback : public Feedback {
public:
    HapticKind kind = HapticKind::MediumImpact;
    bool regularVibrateFallback = true;
    bool controllerRumble = false;
    int controllerId = -1;

protected:
    void OnPlay() override;
};

// Briefly scales its object up and back (a punch), in real time.
class ScalePunchFeedback : public Feedback {
public:
    float amount = 0.2f;  // added to the scale at the peak, as a fraction
    float duration = 0.3f;

protected:
    void OnPlay() override;

private:
    tween::SequenceHandle punch_;
};

// Plays `feedbacks` in list order, each after its delay (real or scaled time).
class FeedbackPlayer : public Component {
public:
    std::vector<Ref<Feedback>> feedbacks;
    bool playOnFirstFrame = false;
    bool realTime = true;  // delays in real seconds (they run while paused)

    // Starts the list from its first entry (stopping a play under way). Entries
    // without a delay play before this returns.
    void PlayFeedbacks();
    void StopFeedbacks();
    bool IsPlaying() const { return playing_.IsRunning(); }
    // The entries of the list that are haptic feedbacks.
    std::vector<HapticFeedback*> HapticFeedbacks() const;

protected:
    void OnFirstFrame() override;

private:
    time::Routine PlayFrom(size_t first);
    time::RoutineHandle playing_;
};

// ===========================================================================
// Debug console

struct ConsoleLine {
    log::Level level;
    std::string tag;
    std::string text;
    std::uint64_t frame;  // when it was written (0 outside frames)
};

// Recent lines of the engine log, kept in a ring buffer while the console
// lives, and a Dear ImGui window that shows them over the game in their
// level's colour. Drawing needs no GPU: ImGui's triangles are rasterised into
// a texture that render's canvas shows, so the picture is the same offscreen.
class DebugConsole : public Installed<DebugConsole> {
public:
    explicit DebugConsole(size_t capacity = 1000);
    ~DebugConsole();

    void Show();  // shows the log window
    void Hide();
    void Toggle() { shown_ ? Hide() : Show(); }
    bool IsShown() const { return shown_; }

    size_t Capacity() const { return ring_.size(); }
    // Lines kept, oldest first (at most Capacity()).
    size_t LineCount() const { return count_; }
    const ConsoleLine& Line(size_t index) const;
    // Lines pushed out of the ring so far.
    std::uint64_t Dropped() const { return dropped_; }
    void Clear();
    void Add(ConsoleLine line);

    static Colour LevelColour(log::Level level);

    // Draws the window onto `canvas` when shown (the Render stage calls this).
    void Draw(Canvas2D& canvas, float realSeconds);
    // Pointer input in canvas pixels (bottom-left origin). PointerButton
    // returns true when the console takes the press.
    void PointerMoved(Vector2 point);
    bool PointerButton(bool down);
    void Wheel(float steps);
    // The window's last drawn rectangle (size 0 before the first draw).
    Rect WindowRect() const { return windowRect_; }
    // The picture of the last draw, for tests (nullptr before the first).
    const Texture* Picture() const { return texture_.get(); }

private:
    void EnsureContext(Vector2 size);
    void BuildWindow(Vector2 size);

    std::vector<ConsoleLine> ring_;
    size_t start_ = 0;
    size_t count_ = 0;
    std::uint64_t dropped_ = 0;
    int listener_ = 0;
    bool shown_ = false;
    bool follow_ = true;
    size_t seenLines_ = 0;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<Texture> texture_;
    std::uint64_t fingerprint_ = 0;  // of the draw data the texture shows
    Rect windowRect_;
    Vector2 pointer_{-1, -1};
    bool pointerDown_ = false;
    float wheel_ = 0;
    bool wantsPointer_ = false;
};

// ===========================================================================
// Device information

enum class DeviceType { Unknown, Handheld, Console, Desktop };
const char* DeviceTypeName(DeviceType type);  // "Unknown", "Handheld", "Console", "Desktop"

class DeviceInfo : public Installed<DeviceInfo> {
public:
    virtual ~DeviceInfo() = default;
    // Stable for this machine: 8 upper-case hex digits, '-', 16 more.
    virtual std::string UniqueIdentifier() const = 0;
    virtual std::string Model() const = 0;
    virtual DeviceType Type() const = 0;
    virtual std::string Name() const = 0;
    // Graphics memory in MB; 0 when it cannot be told.
    virtual int GraphicsMemoryMB() const = 0;

protected:
    DeviceInfo() = default;
};

// This machine. The unique id is PlatformSettings.deviceUniqueId when set,
// else a salted hash of /etc/machine-id (or /var/lib/dbus/machine-id, else the
// host name), so the raw machine id never leaves the process. The model comes
// from the firmware tables (/sys/class/dmi/id) or the device tree, the name is
// the host name, and graphics memory from the GL context that render opened
// (GL_NVX_gpu_memory_info) or the kernel's DRM driver; 0 on drivers that tell
// neither (Mesa's software renderer, for one).
class DesktopDeviceInfo : public DeviceInfo {
public:
    std::string UniqueIdentifier() const override;
    std::string Model() const override;
    DeviceType Type() const override { return DeviceType::Desktop; }
    std::string Name() const override;
    int GraphicsMemoryMB() const override;

    // The id derived from a machine id (exposed for tests of its form).
    static std::string IdentifierFromMachineId(std::string_view machineId);

private:
    mutable std::optional<std::string> id_, model_;
};

class FixedDeviceInfo : public DeviceInfo {
public:
    std::string uniqueIdentifier = "00000000-0000000000000000";
    std::string model = "Test Device";
    DeviceType type = DeviceType::Handheld;
    std::string name = "test";
    int graphicsMemoryMB = 1024;

    std::string UniqueIdentifier() const override { return uniqueIdentifier; }
    std::string Model() const override { return model; }
    DeviceType Type() const override { return type; }
    std::string Name() const override { return name; }
    int GraphicsMemoryMB() const override { return graphicsMemoryMB; }
};

// ===========================================================================
// Virtual cameras

class FollowOffsetBody;

// A camera position the brain may take. The live camera is the enabled one
// with the highest priority; among equals, the one raised most recently (its
// priority set, or enabled, last).
class VirtualCamera : public Component {
public:
    ~VirtualCamera() override;

    int priority = 10;
    Ref<Transform> follow;  // moved to by the follow-offset body
    Ref<Transform> lookAt;  // looked at, when set; else the camera keeps its rotation
    float fieldOfView = 0;  // degrees; 0 leaves the lens as it is

    int Priority() const { return priority; }
    // Also raises the camera among those of the same priority.
    void SetPriority(int value);
    // The body on this camera's object, or nullptr.
    FollowOffsetBody* Body() const;
    bool IsLive() const;
    // Counts raises, for ties.
    std::uint64_t RaisedAt() const { return raisedAt_; }

    // Moves this camera's own object to where it wants the lens: its follow
    // target plus the body's offset, facing lookAt. The brain calls it.
    void UpdatePose(float dt);

    // Enabled virtual cameras of `world`, in the order they were enabled.
    static std::vector<VirtualCamera*> Enabled(const World* world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraBrain;
    void NoticeChange();
    std::uint64_t raisedAt_ = 0;
    int seenPriority_ = 0;
    bool placed_ = false;
};

// The follow-offset body of a virtual camera: keeps it at `followOffset` from
// its follow target.
class FollowOffsetBody : public Component {
public:
    Vector3 followOffset{0, 5, -10};
    bool targetSpace = false;  // the offset turns with the target
    float damping = 0;         // seconds to close most of a gap; 0: rigid

    Vector3 Offset() const { return followOffset; }
    void SetOffset(const Vector3& offset) { followOffset = offset; }
    // Where the camera goes for a target at `targetPosition` turned by `targetRotation`.
    Vector3 DesiredPosition(const Vector3& targetPosition, const Quaternion& targetRotation) const;
};

// On the main camera: each frame (after the late-frame hooks) it takes the
// live virtual camera's pose, blending over blendSeconds (eased in and out)
// when the live camera changes. The first live camera is cut to.
class CameraBrain : public Component {
public:
    ~CameraBrain() override;

    float blendSeconds = 0.5f;
    tween::Ease blendEase = tween::Ease::InOutQuad;
    bool ignoreTimeScale = false;  // blends and damping in real time

    VirtualCamera* LiveCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // 0..1 through the blend under way (1 when none).
    float BlendProgress() const;
    // One frame of the brain. The Platform runs every enabled brain.
    void Step(float scaledSeconds, float realSeconds);

    static std::vector<CameraBrain*> Enabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    VirtualCamera* ChooseLive() const;
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    Vector3 fromPosition_{0, 0, 0};
    Quaternion fromRotation_{1, 0, 0, 0};
    float fromFieldOfView_ = 60;
};

// ===========================================================================
// Splines

// A path through points given in its object's local space: straight segments,
// or a Catmull-Rom curve through every point. Distances are arc lengths in
// world units.
class Spline : public Component {
public:
    std::vector<Vector3> points;
    bool closed = false;  // joins the last point back to the first
    bool curved = false;

    float Length() const;
    // The world point at `distance` along the path (clamped to 0..Length).
    Vector3 PositionAt(float distance) const;
    // The unit world direction of travel at `distance`.
    Vector3 DirectionAt(float distance) const;

private:
    void Refresh() const;
    Vector3 LocalAt(size_t segment, float t) const;
    struct Sample {
        float distance;
        Vector3 position;
    };
    mutable std::vector<Sample> samples_;
    mutable std::vector<Vector3> cachedPoints_;
    mutable bool cachedClosed_ = false, cachedCurved_ = false;
    mutable std::uint64_t cachedTransform_ = ~0ull;
};

enum class SplineEnd { Stop, Loop, PingPong };

// Moves its object along a spline at `speed` world units per scaled second.
class SplineFollower : public Component {
public:
    Ref<Spline> spline;
    float speed = 1;
    float distance = 0;  // where along the spline it is
    bool playOnCreate = true;
    SplineEnd end = SplineEnd::Loop;
    bool faceDirection = false;  // turns the object along the path

    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    void SetSpeed(float value) { speed = value; }
    // Puts the object at `distance` now.
    void Place();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool playing_ = false;
    float direction_ = 1;  // ping-pong
};

// ===========================================================================
// Helpers for sample scenes

// Starts the ad SDK with AdSettings (when no one has), loads an ad of `format`
// and shows it once it is ready; logs every notification.
class AdShowcase : public Component {
public:
    ~AdShowcase() override { Unsubscribe(); }

    AdFormat format = AdFormat::Rewarded;
    bool showWhenReady = true;
    bool loadAgainWhenHidden = true;
    // 0..1 makes the desktop network fill at this rate; negative keeps the settings.
    float fillRate = -1;

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    std::string Unit() const;
    AdMediation* network_ = nullptr;
    std::vector<std::function<void()>> unsubscribe_;
};

// Shows the debug console while enabled.
class DebugConsoleOpener : public Component {
public:
    void ShowConsole();
    void HideConsole();

protected:
    void OnEnable() override { ShowConsole(); }
};

// ===========================================================================
// The platform

class Platform : public Installed<Platform> {
public:
    // `seed` makes the desktop ad network repeatable. With `graphics`, the ad
    // overlay and the console draw over each frame.
    explicit Platform(std::uint64_t seed, Graphics* graphics = nullptr);
    ~Platform();

    DesktopAdNetwork& Ads() { return ads_; }
    DesktopAnalytics& GetAnalytics() { return analytics_; }
    DesktopSocial& GetSocial() { return social_; }
    DesktopHaptics& GetHaptics() { return haptics_; }
    DesktopDeviceInfo& Device() { return device_; }
    DebugConsole& Console() { return console_; }

    // One frame: hands the frame's mouse and first touch (Input::Current(), when
    // there is one) to the console and the ad on screen, delivers what is due in
    // the current ad network, analytics and social services (real seconds),
    // then steps every camera brain.
    void Update(float realSeconds, float scaledSeconds);

    // Pointer input in canvas pixels: the console takes presses over its
    // window, an ad on screen takes the rest (a tap is a press and a release).
    void PointerMoved(Vector2 point);
    void PointerDown(Vector2 point);
    void PointerUp(Vector2 point, Vector2 canvasSize);

private:
    // Services first: the overlays below use them.
    DesktopAdNetwork ads_;
    DesktopAnalytics analytics_;
    DesktopSocial social_;
    DesktopHaptics haptics_;
    DesktopDeviceInfo device_;
    DebugConsole console_;
    Graphics* graphics_;
    void RoutePointer();
    int adOverlay_ = 0;
    int consoleOverlay_ = 0;
    float lastRealSeconds_ = 0;
    bool pressOnConsole_ = false;
};

}  // namespace engine
