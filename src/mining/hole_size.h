// The step of the hole-size upgrade track, read by the holes when they open or
// hear that the track moved on. Until the upgrade tracks are built it is 0 (no
// step bought) unless a source has been set.
#pragma once

#include <functional>

namespace Game::Scripts::Play::MineIdle {

// The current step of the hole-size track; 0 without a source.
int HoleSizeStep();
// Where HoleSizeStep reads from; an empty function goes back to 0.
void SetHoleSizeStepSource(std::function<int()> source);

}  // namespace Game::Scripts::Play::MineIdle
