// Components that put the services on show in sample scenes.
#include "engine/sdk/showcase.h"

#include "engine/sdk/console.h"

namespace engine {

namespace {
// The lambda runs during static initialisation, before anything can look these types up by name;
// the bool it fills exists to trigger it.
const bool g_registered = [] {
    reflect::RegisterEnum<AdFormat>("engine::AdFormat", {{"Interstitial", AdFormat::Interstitial},
                                                              {"Rewarded", AdFormat::Rewarded}});
    reflect::Register<AdShowcase>("engine::AdShowcase")
        .Base<Component>()
        .Field("format", &AdShowcase::format)
        .Field("showWhenReady", &AdShowcase::showWhenReady)
        .Field("loadAgainWhenHidden", &AdShowcase::loadAgainWhenHidden)
        .Field("fillRate", &AdShowcase::fillRate);
    // Both methods take no parameters, which is what Scheduler::Schedule demands of a method it is
    // to call by name.
    reflect::Register<DebugConsoleOpener>("engine::DebugConsoleOpener")
        .Base<Component>()
        .Method("ShowConsole", &DebugConsoleOpener::ShowConsole)
        .Method("HideConsole", &DebugConsoleOpener::HideConsole);
    return true;
}();
}  // namespace

std::string AdShowcase::Unit() const {
    const AdSettings& s = AdSettings::Current();
    // Any format other than Rewarded gets the interstitial unit.
    return format == AdFormat::Rewarded ? s.rewardedAdUnitId : s.interstitialAdUnitId;
}

void AdShowcase::OnFirstFrame() {
    auto* ads = AdMediation::TryCurrent();
    if (!ads) {
        log::Warning("sdk", "{}: no ad network to show", Owner().Path());
        return;
    }
    // The settings' behaviour is copied and one field replaced, so the other timings and chances
    // stay as configured. A fillRate of 1.5 is cut to 1; 0 is a real override meaning no load
    // fills.
    if (fillRate >= 0) {
        // On any other network the cast gives null and fillRate is ignored.
        if (auto* desktop = dynamic_cast<DesktopAdNetwork*>(ads)) {
            auto b = DesktopAdNetwork::Behaviour::FromSettings(AdSettings::Current());
            b.fillRate = std::min(fillRate, 1.0f);
            desktop->SetBehaviour(b);
        }
    }
    // Handlers go in before the first Load on either path below, so its outcome cannot be missed.
    Subscribe();
    // An SDK that is already up may have sent its notification before this component listened, so
    // waiting for it could last forever; load directly.
    if (ads->IsSdkInitialised()) {
        ads->Load(format, Unit());
        return;
    }
    // Added before InitialiseSdk is called, so the answer finds a listener. If start-up failed,
    // nothing is loaded.
    const HandlerId id = ads->SdkInitialised().Add([this](const SdkConfiguration& config) {
        if (config.initialised) AdMediation::Current().Load(format, Unit());
    });
    // The raw pointer is usable because Unsubscribe runs these closures only while the network
    // seen in Subscribe is still the current one.
    unsubscribe_.push_back([ads, id] { ads->SdkInitialised().Remove(id); });
    // A bad key is logged by SetSdkKey; start-up then fails, which the
    // initialised handler above hears of.
    (void)ads->SetSdkKey(AdSettings::Current().sdkKey);
    ads->InitialiseSdk();
}

void AdShowcase::Subscribe() {
    network_ = &AdMediation::Current();
    AdEvents& e = network_->Events(format);
    const char* kind = AdFormatName(format);
    // Pairs each Add with its removal. The notification is captured by reference because it
    // belongs to the network, not to this call.
    auto keep = [this](auto& notification, HandlerId id) {
        unsubscribe_.push_back([&notification, id] { notification.Remove(id); });
    };
    keep(e.loaded, e.loaded.Add([this, kind](const std::string& unit, const AdInfo& info) {
        log::Info("showcase", "{} ad loaded on '{}' ({})", kind, unit, info.creativeId);
        // The unit comes from the notification, so the ad shown is the one that reported itself
        // loaded, even if settings or format changed meanwhile.
        if (showWhenReady) AdMediation::Current().Show(format, unit);
    }));
    keep(e.loadFailed, e.loadFailed.Add([this, kind](const std::string& unit, const AdError& error) {
        log::Warning("showcase", "{} ad failed to load on '{}': {}; trying again", kind, unit, error.message);
        AdMediation::Current().Load(format, unit);
    }));
    keep(e.displayed, e.displayed.Add([kind](const std::string& unit, const AdInfo&) {
        log::Info("showcase", "{} ad displayed", kind);
    }));
    keep(e.displayFailed,
         e.displayFailed.Add([this, kind](const std::string& unit, const AdError& error, const AdInfo&) {
             log::Warning("showcase", "{} ad failed to display: {}", kind, error.message);
             // A failed display obeys the same switch as a closed ad, so the cycle of loading and
             // showing goes on after either.
             if (loadAgainWhenHidden) AdMediation::Current().Load(format, unit);
         }));
    keep(e.clicked, e.clicked.Add([kind](const std::string&, const AdInfo&) {
        log::Info("showcase", "{} ad clicked", kind);
    }));
    keep(e.revenuePaid, e.revenuePaid.Add([kind](const std::string&, const AdInfo& info) {
        log::Info("showcase", "{} ad paid ${:.3f}", kind, info.revenue);
    }));
    keep(e.rewardReceived,
         e.rewardReceived.Add([](const std::string&, const AdReward& reward, const AdInfo&) {
             log::Info("showcase", "reward received: {} {}", reward.amount, reward.label);
         }));
    keep(e.hidden, e.hidden.Add([this, kind](const std::string& unit, const AdInfo&) {
        log::Info("showcase", "{} ad closed", kind);
        if (loadAgainWhenHidden) AdMediation::Current().Load(format, unit);
    }));
}

void AdShowcase::OnDestroy() {
    // The destructor calls Unsubscribe too; whichever comes second finds an empty list and a null
    // network and does nothing.
    Unsubscribe();
}

void AdShowcase::Unsubscribe() {
    // The network outlives scenes: leave no handler pointing at a dead component.
    if (network_ && AdMediation::TryCurrent() == network_)
        for (auto& undo : unsubscribe_) undo();
    // The closures are dropped even when they were not run, since the network they refer to is
    // then no longer current.
    unsubscribe_.clear();
    network_ = nullptr;
}

void DebugConsoleOpener::ShowConsole() {
    if (auto* console = DebugConsole::TryCurrent()) console->Show();
}

void DebugConsoleOpener::HideConsole() {
    if (auto* console = DebugConsole::TryCurrent()) console->Hide();
}

}  // namespace engine
