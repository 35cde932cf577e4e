// The game's own names for the kinds of haptic pulse. Each value is the
// platform haptics' kind of the same number and name.
#pragma once

#include <cstdint>

#include "engine/sdk/haptics.h"

namespace Game::Scripts::Services {

enum class HapticType : std::int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

// The platform's kind of the same number.
constexpr engine::HapticKind ToHapticKind(HapticType type) {
    return static_cast<engine::HapticKind>(static_cast<std::int32_t>(type));
}

static_assert(static_cast<int>(engine::HapticKind::MediumImpact) == static_cast<int>(HapticType::MediumImpact) &&
                  static_cast<int>(engine::HapticKind::None) == static_cast<int>(HapticType::None) &&
                  engine::kHapticKindCount == 10,
              "HapticType must number its kinds as the platform haptics do");

}  // namespace Game::Scripts::Services
