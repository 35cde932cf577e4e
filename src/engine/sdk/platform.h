// sdk platform: owns one desktop implementation of each service (the engine
// owns the Platform), advances the current ones once a frame with real seconds,
// draws the ad overlay on render's 2D canvas and the console as a raw-GL
// overlay, and hands them the frame's taps. Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/sdk/ads.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/console.h"
#include "engine/sdk/device.h"
#include "engine/sdk/haptics.h"
#include "engine/sdk/social.h"

namespace engine {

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
    // there is one) to the console and the ad on screen, works out the console's
    // window, delivers what is due in the current ad network, analytics and
    // social services (real seconds).
    void Update(float realSeconds);

    // Pointer input in canvas pixels: the console takes presses over its
    // window, an ad on screen takes the rest (a tap is a press and a release,
    // and the press must begin while the ad is on screen).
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
    Graphics::HandlerId adOverlay_ = 0;
    Graphics::HandlerId consoleOverlay_ = 0;
    bool pressOnConsole_ = false;
    bool pressOnAd_ = false;  // the press began while an ad was on screen
};

}  // namespace engine
