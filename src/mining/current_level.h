// The live level and its player as the play's effects need them: a scene
// without a level manager (a test bench, a tool) has neither, and is not given one.
#pragma once

#include "flow/level/level_manager.h"

namespace Game::Scripts::Play::MineIdle {

inline LevelManagement::Level* CurrentLevel() {
    auto* manager = engine::World::Current().FindFirst<LevelManagement::LevelManager>();
    return manager ? manager->CurrentLevel() : nullptr;
}

// The level's transform, or nullptr (the root of the scene) without a level.
inline engine::Transform* CurrentLevelTransform() {
    LevelManagement::Level* level = CurrentLevel();
    return level ? &level->Owner().GetTransform() : nullptr;
}

inline engine::Component* CurrentPlayer() {
    LevelManagement::Level* level = CurrentLevel();
    return level ? level->player() : nullptr;
}

}  // namespace Game::Scripts::Play::MineIdle
