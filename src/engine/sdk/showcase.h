// sdk showcase: two components for sample scenes, AdShowcase (starts the ad
// SDK and shows an ad) and DebugConsoleOpener (shows the console while enabled).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/sdk/ads.h"

namespace engine {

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

}  // namespace engine
