// sdk analytics: the analytics SDK's start-up, reachable as
// Analytics::Current(); DesktopAnalytics stands in on this machine (nothing
// leaves it), ScriptedAnalytics is the double tests script.
#pragma once

#include "engine/base/base.h"

namespace engine {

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

}  // namespace engine
