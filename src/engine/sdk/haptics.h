// sdk haptics: one pulse of a kind, every pulse recorded, reachable as
// Haptics::Current(); DesktopHaptics plays through SDL's rumble, and
// RecordingHaptics only records (for tests).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/base.h"

namespace engine {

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
// In the browser build the page's vibration (navigator.vibrate) plays the plain
// vibration instead, once the player has touched the page; no controllers there.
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

}  // namespace engine
