// Social start-up: the shared rules and the desktop stand-in.
#include "engine/sdk/social.h"

#include <algorithm>

#include "engine/sdk/settings.h"

namespace engine {

void Social::Initialise(InitHandler onInitComplete, HideHandler onHideGame) {
    if (starting_ || initialised_) {
        log::Debug("sdk", "social: Initialise while {}; ignored", initialised_ ? "started" : "starting");
        return;
    }
    onInit_ = std::move(onInitComplete);
    onHide_ = std::move(onHideGame);
    // Must be set before BeginStartup: DesktopSocial calls FinishStartup from inside it, and that
    // asserts starting_.
    starting_ = true;
    BeginStartup();
}

void Social::FinishStartup(bool success, float afterSeconds) {
    ENGINE_ASSERT(starting_, "FinishStartup with no start-up under way");
    // Queued rather than run, so the handler is not called from inside Initialise. With now_ at 2
    // and a delay of 0.5 the outcome is due at 2.5; a negative delay counts as 0.
    pending_.push_back({now_ + std::max(0.0f, afterSeconds), [this, success] {
                            // If several outcomes were queued for one start-up, the first to run
                            // decides and the rest stop here.
                            if (!starting_) return;
                            starting_ = false;
                            initialised_ = success;
                            if (success) {
                                log::Info("sdk", "social: started");
                            } else {
                                log::Warning("sdk", "social: start-up failed");
                            }
                            // The flags are settled first, so the handler may call ActivateApp
                            // after a success, or Initialise again after a failure.
                            if (onInit_) onInit_();
                        }});
}

Result<void> Social::ActivateApp() {
    if (!initialised_) {
        const std::string error = "social: activate app before start-up finished; ignored";
        log::Warning("sdk", "{}", error);
        return Fail(error);
    }
    ++activations_;
    log::Info("sdk", "social: app activated");
    return {};
}

void Social::RequestGameShown(bool shown) {
    pending_.push_back({now_, [this, shown] {
                            // Tested on delivery, so a request made just before Initialise still
                            // reaches the handler if that comes before the next Update.
                            if (!onHide_) return;
                            log::Info("sdk", "social: asks the game to {}", shown ? "show itself" : "hide");
                            onHide_(shown);
                        }});
}

void Social::Update(float realSeconds) {
    now_ += std::max(0.0f, realSeconds);
    // Only what was due before this Update began: handlers may ask again.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The small slack keeps rounding in the summed frame times from delaying an entry by one
        // more Update.
        if (it->due <= now_ + 1e-5) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Stable, so entries due at the same moment run in the order they were queued.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due) p.run();
}

void DesktopSocial::BeginStartup() {
    const PlatformSettings& s = PlatformSettings::Current();
    FinishStartup(!s.socialStartupFails, s.socialStartupSeconds);
}

}  // namespace engine
