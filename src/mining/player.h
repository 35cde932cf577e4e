// The component on the player character of a level: it gives the physics world
// the game's gravity, switches the joystick off for a character that is not
// steered by it, and raises a dark ground patch while the character passes from
// one ground area to the next.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Play {

class Player : public engine::Component {
public:
    // The dark patch raised while an area is being passed.
    engine::Ref<engine::SceneObject> blackArea;

    // Called when the walk onto the next area begins, and when it has ended.
    void OnPassingArea();
    void OnPassedLevel();

protected:
    void OnFirstFrame() override;

private:
    void RaiseBlackArea(float by);

    bool _isThirdPersonMovement = false;
};

}  // namespace Game::Scripts::Play
