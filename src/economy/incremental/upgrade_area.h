// A marker for the area of the screen that holds the upgrade tracks; it has no
// fields and no behaviour.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::Idle {

class UpgradeArea : public engine::Component {};

}  // namespace Game::Scripts::Play::Idle
