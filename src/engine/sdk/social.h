// sdk social: the social SDK's start-up, activation and hide-or-show-game
// requests, reachable as Social::Current(); DesktopSocial stands in on this
// machine, ScriptedSocial is the double tests script. What follows a call is
// delivered from Update (real seconds), never inside the call.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/base.h"

namespace engine {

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
    // Reports the app's activation; refused before start-up finished (with a
    // warning logged too).
    Result<void> ActivateApp();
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

}  // namespace engine
