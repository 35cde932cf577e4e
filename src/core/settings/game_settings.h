// The game's tuning asset, loaded from data/GameSettings.json.
#pragma once

#include "core/settings/base_settings.h"

namespace Game::Settings {

class GameSettings : public VantorGame::Settings::BaseSettings<GameSettings> {
public:
    // Speed given to the spline follower of the "Follower" object.
    float followerSpeed = 0;
    // Per-frame interpolation factor of the parent follower.
    float relativeFollowDelay = 0;
    // Carried by the asset; nothing reads the next three.
    float relativeSwipeSensibility = 0;
    float relativeSwipeDeadZone = 0;
    float playerFollowDelay = 0;
    // The character's current forward speed, read on every physics step.
    float thirdPersonForwardSpeed = 5;
    // Degrees per second; carried by the asset, the character never turns.
    float thirdPersonMaxDegreeDelta = 720;
    // x = lowest, y = highest allowed world X (and Z) of the player character.
    engine::Vector2 playerTransformClampX{0, 0};
    engine::Vector2 playerTransformClampZ{0, 0};
};

}  // namespace Game::Settings
