// The next-level pad of a ground area. Standing on it fills its image over one
// second, and a full fill moves play on to the next area; stepping off drains the
// fill over 0.3 seconds from wherever it stood.
#pragma once

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::Play::MineIdle {

class NextLevelPoint : public engine::Component {
public:
    // Shows how long the player has stood on the pad; set in the template.
    engine::Ref<engine::Image> fillImage;

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // Kills the running fill (without completing it) and starts one to `to`.
    engine::tween::TweenHandle& FillTo(float to, float seconds);

    engine::tween::TweenHandle _fillTween;
};

}  // namespace Game::Scripts::Play::MineIdle
