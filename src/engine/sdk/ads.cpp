// The rules every ad network shares: start-up, the state of each ad unit, the
// one ad on screen, and work delivered from Update in the order it was asked for.
#include <algorithm>

#include "engine/sdk/ads.h"

namespace engine {

const char* AdFormatName(AdFormat format) {
    return format == AdFormat::Rewarded ? "rewarded" : "interstitial";
}

const char* AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill:
            return "no fill";
        case AdErrorCode::NotInitialised:
            return "not initialised";
        case AdErrorCode::NotReady:
            return "not ready";
        case AdErrorCode::AlreadyShowing:
            return "already showing";
        case AdErrorCode::DisplayFailed:
            return "display failed";
    }
    return "unknown";
}

namespace {

// Plain range checks do not depend on the locale, and a char with a negative value (a non-ASCII
// byte) simply fails them.
bool KeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

constexpr size_t kKeyLength = 86;

// Frame times are floats and add up with rounding: a time reached within this
// counts as reached, so ten steps of 0.1 s end a one-second wait.
constexpr double kSlack = 1e-5;

}  // namespace

AdMediation::AdMediation() = default;
AdMediation::~AdMediation() = default;

Result<void> AdMediation::SetSdkKey(std::string_view key) {
    // The key is a secret: messages say what is wrong with it, never what it is.
    const bool charactersOk = std::all_of(key.begin(), key.end(), KeyCharacter);
    // Every call overwrites the flag, so a bad key given after a good one leaves the SDK without a
    // valid key. An empty key passes the character check, as there is nothing to reject, and is
    // refused by its length.
    keyValid_ = key.size() == kKeyLength && charactersOk;
    if (keyValid_) return {};
    const std::string error =
        key.empty() ? std::string("ads: the SDK key is empty (set AdSettings.sdkKey or SINKHOLE_AD_SDK_KEY)")
                    : fmt::format("ads: the SDK key is not valid: expected {} letters, digits, '-' or '_', got {} "
                                  "characters{}",
                                  kKeyLength, key.size(), charactersOk ? "" : " with some outside that set");
    log::Error("sdk", "{}", error);
    return Fail(error);
}

void AdMediation::InitialiseSdk() {
    if (initialising_ || initialised_) return;
    // Set before BeginInitialisation, because DeliverInitialised ignores an answer that arrives
    // while this flag is false.
    initialising_ = true;
    BeginInitialisation();
}

void AdMediation::DeliverInitialised(bool success) {
    if (!initialising_) return;
    initialising_ = false;
    // The key is judged here, when start-up ends, so a network that reports success still fails
    // without a valid key, and a key set while start-up is running counts.
    initialised_ = success && keyValid_;
    if (initialised_) {
        log::Info("sdk", "ads: SDK initialised ({} network)", NetworkName());
    } else {
        log::Error("sdk", "ads: SDK start-up failed ({}); every load will fail",
                   keyValid_ ? "the network refused it" : "no valid SDK key");
    }
    sdkInitialised_.Call(SdkConfiguration{initialised_, NetworkName()});
}

// Creates an Idle entry on first use. The format is part of the key, so one id used for both
// formats gives two independent units. Units are not erased and std::map keeps its elements in
// place, so the reference survives later insertions.
AdMediation::Unit& AdMediation::UnitOf(AdFormat format, std::string_view adUnitId) {
    return units_[{static_cast<int>(format), std::string(adUnitId)}];
}

// Looks up without inserting, so asking about an unknown unit stays const and reads as Idle.
AdMediation::UnitState AdMediation::StateOf(AdFormat format, std::string_view adUnitId) const {
    auto it = units_.find({static_cast<int>(format), std::string(adUnitId)});
    return it == units_.end() ? UnitState::Idle : it->second.state;
}

void AdMediation::Load(AdFormat format, std::string_view adUnitId) {
    ++tally_.loadCalls[static_cast<int>(format)];
    // Owned copy: the deferred failure below runs in a later Update, when the caller's string_view
    // may point at nothing.
    const std::string unit(adUnitId);
    if (!initialised_) {
        After(0, [this, format, unit] {
            DeliverLoadFailed(
                format, unit,
                {AdErrorCode::NotInitialised, "load asked for before the SDK finished starting"});
        });
        return;
    }
    Unit& u = UnitOf(format, unit);
    if (u.state != UnitState::Idle) {
        log::Debug("sdk", "ads: {} '{}' is already loading, loaded or on screen; load ignored",
                   AdFormatName(format), unit);
        return;
    }
    // Must come before BeginLoad: DeliverLoaded drops a result for a unit that is not Loading.
    u.state = UnitState::Loading;
    log::Debug("sdk", "ads: loading {} '{}'", AdFormatName(format), unit);
    BeginLoad(format, unit);
}

bool AdMediation::IsReady(AdFormat format, std::string_view adUnitId) const {
    return StateOf(format, adUnitId) == UnitState::Ready;
}

// Reports a refused show from a later Update. It touches neither showing_ nor the unit's state, so
// the ad on screen stays there and a unit that was Ready can still be shown. The AdInfo is built
// from the request alone and so has no creative id or revenue.
void AdMediation::FailShow(AdFormat format, const std::string& adUnitId, std::string placement,
                           AdError error) {
    After(0, [this, format, adUnitId, placement = std::move(placement), error = std::move(error)] {
        ++tally_.displayFailed;
        AdInfo info;
        info.adUnitId = adUnitId;
        info.format = format;
        info.networkName = NetworkName();
        info.placement = placement;
        log::Warning("sdk", "ads: cannot show {} '{}': {}", AdFormatName(format), adUnitId, error.message);
        Events(format).displayFailed.Call(adUnitId, error, info);
    });
}

void AdMediation::Show(AdFormat format, std::string_view adUnitId, std::string_view placement,
                       std::string_view customData) {
    ++tally_.showCalls[static_cast<int>(format)];
    const std::string unit(adUnitId);
    if (!initialised_) {
        FailShow(format, unit, std::string(placement),
                 {AdErrorCode::NotInitialised, "show asked for before the SDK finished starting"});
        return;
    }
    // Checked before the unit's own state: a Ready unit asked for now gets AlreadyShowing, not
    // NotReady, and keeps its loaded ad.
    if (showing_) {
        FailShow(format, unit, std::string(placement),
                 {AdErrorCode::AlreadyShowing, "another advertisement is on screen"});
        return;
    }
    Unit& u = UnitOf(format, unit);
    if (u.state != UnitState::Ready) {
        FailShow(format, unit, std::string(placement), {AdErrorCode::NotReady, "no advertisement is loaded"});
        return;
    }
    u.state = UnitState::Showing;
    u.ad.placement = std::string(placement);
    // A copy, taken after the placement is filled in so that every notification of this show
    // carries it.
    showing_ = u.ad;
    log::Info("sdk", "ads: showing {} '{}'", AdFormatName(format), unit);
    (void)customData;  // the desktop networks have no server to pass it to
    // The argument refers into showing_, which DeliverHidden and DeliverDisplayFailed reset; a
    // network that needs the details later must copy them.
    BeginShow(*showing_);
}

void AdMediation::After(float seconds, std::function<void()> work) {
    // The due time is absolute on the now_ clock: 0.5 asked for at 2.0 is due at 2.5. Negative
    // delays count as 0. The growing order number breaks ties and tells Update which work is new.
    work_.push_back({now_ + std::max(0.0f, seconds), nextOrder_++, std::move(work)});
}

void AdMediation::Update(float realSeconds) {
    // Negative frame times count as 0, so the clock never runs backwards; Advance below still
    // receives the value as given.
    now_ += std::max(0.0f, realSeconds);
    // Work asked for while this Update runs waits for the next one, so a
    // handler that asks again at once (a retry) cannot spin inside one frame.
    const std::uint64_t limit = nextOrder_;
    // Each pass picks the earliest due item, then the lowest order: (due 1.0, order 5), (0.5, 7),
    // (0.5, 6) run as 6, 7, 5. The search restarts every time because the work just run may have
    // added to work_ and invalidated its iterators.
    for (;;) {
        auto best = work_.end();
        for (auto it = work_.begin(); it != work_.end(); ++it) {
            if (it->order >= limit || it->due > now_ + kSlack) continue;
            if (best == work_.end() || it->due < best->due ||
                (it->due == best->due && it->order < best->order))
                best = it;
        }
        if (best == work_.end()) break;
        // Moved out and erased before it runs: the work may call After, which can reallocate work_
        // and leave best dangling.
        auto run = std::move(best->run);
        work_.erase(best);
        run();
    }
    Advance(realSeconds);
}

void AdMediation::DeliverLoaded(AdFormat format, const std::string& adUnitId, AdInfo info) {
    Unit& u = UnitOf(format, adUnitId);
    // A result is accepted only while a load is pending, so a late or repeated one cannot replace
    // a loaded ad or disturb one on screen.
    if (u.state != UnitState::Loading) return;
    info.adUnitId = adUnitId;
    info.format = format;
    if (info.networkName.empty()) info.networkName = NetworkName();
    // Ready before the handlers run, so a loaded handler can call Show at once.
    u.state = UnitState::Ready;
    u.ad = info;
    ++tally_.loaded;
    log::Debug("sdk", "ads: {} '{}' loaded", AdFormatName(format), adUnitId);
    Events(format).loaded.Call(adUnitId, info);
}

void AdMediation::DeliverLoadFailed(AdFormat format, const std::string& adUnitId, AdError error) {
    Unit& u = UnitOf(format, adUnitId);
    // Idle is let through on purpose: a load refused before start-up never made its unit Loading,
    // yet its failure must still be notified.
    if (u.state == UnitState::Ready || u.state == UnitState::Showing) return;
    u.state = UnitState::Idle;
    ++tally_.loadFailed;
    log::Debug("sdk", "ads: {} '{}' failed to load: {}", AdFormatName(format), adUnitId, error.message);
    Events(format).loadFailed.Call(adUnitId, error);
}

void AdMediation::DeliverDisplayed() {
    if (!showing_) return;
    ++tally_.displayed;
    // Copied because a handler may end the show, which would destroy the AdInfo the remaining
    // handlers are reading.
    const AdInfo info = *showing_;
    Events(info.format).displayed.Call(info.adUnitId, info);
}

void AdMediation::DeliverDisplayFailed(AdError error) {
    if (!showing_) return;
    const AdInfo info = *showing_;
    // The screen is freed and the unit made Idle before the handlers run, so a handler can load
    // this unit again or show another ad straight away. The copy above must come first, since
    // reset destroys the original.
    showing_.reset();
    UnitOf(info.format, info.adUnitId).state = UnitState::Idle;
    ++tally_.displayFailed;
    log::Warning("sdk", "ads: {} '{}' failed to display: {}", AdFormatName(info.format), info.adUnitId,
                 error.message);
    Events(info.format).displayFailed.Call(info.adUnitId, error, info);
}

void AdMediation::DeliverClicked() {
    if (!showing_) return;
    const AdInfo info = *showing_;
    log::Info("sdk", "ads: {} '{}' clicked", AdFormatName(info.format), info.adUnitId);
    Events(info.format).clicked.Call(info.adUnitId, info);
}

void AdMediation::DeliverReward(const AdReward& reward) {
    // The ad stays on screen after a reward; only hidden or display failed ends the show.
    if (!showing_ || showing_->format != AdFormat::Rewarded) return;
    const AdInfo info = *showing_;
    ++tally_.rewards;
    // The network's own label and amount, as it gave them (the label is not
    // made singular for an amount of one).
    log::Info("sdk", "ads: reward earned on '{}': amount {}, label '{}'", info.adUnitId, reward.amount, reward.label);
    Events(info.format).rewardReceived.Call(info.adUnitId, reward, info);
}

void AdMediation::DeliverRevenue(double revenue) {
    if (!showing_) return;
    // Stored in showing_ first, so this notification and the later hidden one carry the amount. A
    // second payment replaces it but adds to the tally: 0.01 then 0.02 leaves 0.02 on the ad and
    // 0.03 in total.
    showing_->revenue = revenue;
    const AdInfo info = *showing_;
    tally_.revenue += revenue;
    Events(info.format).revenuePaid.Call(info.adUnitId, info);
}

// Ends the show, so clicks, rewards and revenue delivered afterwards are dropped; a network must
// send them first.
void AdMediation::DeliverHidden() {
    if (!showing_) return;
    const AdInfo info = *showing_;
    showing_.reset();
    UnitOf(info.format, info.adUnitId).state = UnitState::Idle;
    ++tally_.hidden;
    log::Info("sdk", "ads: {} '{}' closed", AdFormatName(info.format), info.adUnitId);
    Events(info.format).hidden.Call(info.adUnitId, info);
}

}  // namespace engine
