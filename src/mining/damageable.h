// The base of everything that takes damage from the blade ring and the skills.
// A hit at least as large as the remaining health kills; a killed object takes
// no further damage.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

class Damageable : public engine::Component {
public:
    float health = 0;
    bool isKilled = false;

    float Health() const { return health; }
    void SetHealth(float value) { health = value; }

    // Called by the damage items with their power. Kills when `damageAmount`
    // >= health (health reads 0 afterwards), else lowers health and gives feedback.
    virtual void GetDamage(float damageAmount);
    virtual void GetDamageFeedBack() {}
    virtual void Kill() { isKilled = true; }

protected:
    // Only its kinds (Blocks) are made.
    Damageable() = default;
};

}  // namespace Game::Scripts::Play::MineIdle
