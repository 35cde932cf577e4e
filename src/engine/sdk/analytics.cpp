// Analytics start-up: the desktop stand-in and the double of tests.
#include "engine/sdk/analytics.h"

#include "engine/sdk/settings.h"

namespace engine {

void DesktopAnalytics::Initialise() {
    ++attempts_;
    if (tried_) return;
    // Set before the settings check, so a failed start is final: later calls only raise attempts_.
    tried_ = true;
    if (PlatformSettings::Current().analyticsStartupFails) {
        log::Warning("sdk", "analytics: start-up failed (PlatformSettings.analyticsStartupFails)");
        return;
    }
    initialised_ = true;
    log::Info("sdk", "analytics: started (desktop stand-in: nothing leaves this machine)");
}

void ScriptedAnalytics::Initialise() {
    ++calls_;
    // A failure is not remembered here: once a test clears failStartup, the next call succeeds.
    if (!initialised_ && !failStartup) initialised_ = true;
}

}  // namespace engine
