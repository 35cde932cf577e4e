// The mining demo scene's own component. The character has no blade ring in
// this scene, so DemoCutter stands in for one: every `interval` seconds of game
// time it deals `power` damage to each living block of the current area within
// `reach` of the hole's rim, so blocks over and round the opening die and fall
// in. The scene's Autopilot (autoplay/autopilot.h) steers the character.
#pragma once

#include "engine/scene/scene.h"

namespace MiningDemo {

class DemoCutter : public engine::Component {
public:
    float interval = 0.25f;  // seconds of game time between cuts
    float power = 1;         // damage per cut
    float reach = 0.6f;      // units past the rim of the opening

protected:
    void OnFrame() override;

private:
    float sinceCut_ = 0;
};

}  // namespace MiningDemo
