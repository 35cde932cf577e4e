// A marker component of the play's templates; it has no fields and no behaviour.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

class Shooter : public engine::Component {};

}  // namespace Game::Scripts::Play::MineIdle
