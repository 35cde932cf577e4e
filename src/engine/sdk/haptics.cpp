// Haptic pulses: every one recorded, and played through SDL's rumble where a
// device has it (in a browser, through the page's vibration).
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/sdk/haptics.h"
#include "engine/time/time.h"

#ifdef __EMSCRIPTEN__
// The browser's plain vibration, where it has one (phones' browsers, not iOS's).
// A page may vibrate only once the player has touched it: earlier pulses are
// not asked for (the browser would refuse each with a console message).
EM_JS(int, engine_web_vibrate, (int milliseconds), {
    if (typeof navigator === 'undefined' || !navigator.vibrate) return 0;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return 0;
    return navigator.vibrate(milliseconds) ? 1 : 0;
});
#endif

namespace engine {

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "Selection";
        case HapticKind::Success:
            return "Success";
        case HapticKind::Warning:
            return "Warning";
        case HapticKind::Failure:
            return "Failure";
        case HapticKind::LightImpact:
            return "LightImpact";
        case HapticKind::MediumImpact:
            return "MediumImpact";
        case HapticKind::HeavyImpact:
            return "HeavyImpact";
        case HapticKind::RigidImpact:
            return "RigidImpact";
        case HapticKind::SoftImpact:
            return "SoftImpact";
        case HapticKind::None:
            return "None";
    }
    return "None";
}

HapticPreset PresetOf(HapticKind kind) {
    // Short and light for taps, longer for the outcome kinds, as phones feel them.
    switch (kind) {
        case HapticKind::Selection:
            return {0.20f, 20};
        case HapticKind::Success:
            return {0.60f, 90};
        case HapticKind::Warning:
            return {0.70f, 110};
        case HapticKind::Failure:
            return {0.90f, 160};
        case HapticKind::LightImpact:
            return {0.30f, 30};
        case HapticKind::MediumImpact:
            return {0.55f, 40};
        case HapticKind::HeavyImpact:
            return {0.90f, 60};
        case HapticKind::RigidImpact:
            return {1.00f, 25};
        case HapticKind::SoftImpact:
            return {0.40f, 70};
        case HapticKind::None:
            return {0, 0};
    }
    return {0, 0};
}

void Haptics::Pulse(HapticKind kind, bool regularVibrateFallback, bool controllerRumble, int controllerId) {
    HapticPulse pulse;
    pulse.kind = kind;
    pulse.regularVibrateFallback = regularVibrateFallback;
    pulse.controllerRumble = controllerRumble;
    pulse.controllerId = controllerId;
    if (auto* clock = Clock::TryCurrent()) pulse.frame = clock->FrameCount();
    pulse.felt = kind != HapticKind::None && Play(pulse);
    ++count_;
    ++byKind_[static_cast<int>(kind)];
    if (recorded_.size() == kRecordLimit) recorded_.erase(recorded_.begin());
    recorded_.push_back(pulse);
}

void Haptics::ClearRecord() {
    recorded_.clear();
    count_ = 0;
    byKind_.fill(0);
}

// ---------------------------------------------------------------------------
// SDL

struct DesktopHaptics::Devices {
    bool hapticSystem = false;
    bool controllerSystem = false;
    SDL_Haptic* rumble = nullptr;
    std::vector<SDL_GameController*> controllers;
    int joysticksSeen = -1;

    ~Devices() {
        for (auto* c : controllers) SDL_GameControllerClose(c);
        if (rumble) SDL_HapticClose(rumble);
        if (controllerSystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (hapticSystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }

    void RefreshControllers() {
        if (!controllerSystem) return;
        const int n = SDL_NumJoysticks();
        if (n == joysticksSeen) return;
        joysticksSeen = n;
        for (auto* c : controllers) SDL_GameControllerClose(c);
        controllers.clear();
        for (int i = 0; i < n; ++i) {
            if (!SDL_IsGameController(i)) continue;
            if (auto* c = SDL_GameControllerOpen(i)) controllers.push_back(c);
        }
    }
};

DesktopHaptics::DesktopHaptics() = default;
DesktopHaptics::~DesktopHaptics() = default;

DesktopHaptics::Devices& DesktopHaptics::Open() {
    if (devices_) return *devices_;
    devices_ = std::make_unique<Devices>();
    Devices& d = *devices_;
    // A machine without input devices (CI, a container) refuses or finds
    // nothing: that is not an error, the pulses are still recorded.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        d.hapticSystem = true;
        for (int i = 0; i < SDL_NumHaptics() && !d.rumble; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h) continue;
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                d.rumble = h;
                log::Info("sdk", "haptics: rumble on '{}'", SDL_HapticName(i) ? SDL_HapticName(i) : "device");
            } else {
                SDL_HapticClose(h);
            }
        }
    } else {
        log::Info("sdk", "haptics: SDL haptics unavailable ({}); pulses are recorded only", SDL_GetError());
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        d.controllerSystem = true;
        d.RefreshControllers();
    }
    if (d.hapticSystem && !d.rumble && d.controllers.empty())
        log::Info("sdk", "haptics: no device with rumble; pulses are recorded only");
    return d;
}

bool DesktopHaptics::HasRumbleDevice() {
    return Open().rumble != nullptr;
}

int DesktopHaptics::ControllerCount() {
    Devices& d = Open();
    d.RefreshControllers();
    return static_cast<int>(d.controllers.size());
}

bool DesktopHaptics::Play(const HapticPulse& pulse) {
#ifdef __EMSCRIPTEN__
    // The browser build's SDL has neither haptics nor controllers: the page's
    // vibration is the plain one.
    return pulse.regularVibrateFallback && engine_web_vibrate(PresetOf(pulse.kind).milliseconds) != 0;
#else
    Devices& d = Open();
    const HapticPreset preset = PresetOf(pulse.kind);
    bool felt = false;
    // The desktop has no fine haptics: its rumble is the plain vibration.
    if (pulse.regularVibrateFallback && d.rumble) {
        felt |=
            SDL_HapticRumblePlay(d.rumble, preset.strength, static_cast<Uint32>(preset.milliseconds)) == 0;
    }
    if (pulse.controllerRumble) {
        d.RefreshControllers();
        const auto strength = static_cast<Uint16>(preset.strength * 0xFFFF);
        for (size_t i = 0; i < d.controllers.size(); ++i) {
            if (pulse.controllerId >= 0 && static_cast<size_t>(pulse.controllerId) != i) continue;
            felt |= SDL_GameControllerRumble(d.controllers[i], strength, strength,
                                             static_cast<Uint32>(preset.milliseconds)) == 0;
        }
    }
    return felt;
#endif
}

}  // namespace engine
