// The mining demo scene's components. DemoBlock is a loose block that counts
// toward clearing its area when it has fallen through the hole; DemoPilot steers
// the character with the joystick (through the UI's key axes, as a player's keys
// would) toward the nearest block, then onto the pad once it shows, and logs
// under the tag "demo" where the character and the hole are every second.
#pragma once

#include "engine/scene/scene.h"
#include "mining/ground.h"

namespace MiningDemo {

class DemoBlock : public engine::Component {
public:
    engine::Ref<Game::Scripts::Play::MineIdle::Ground> relatedGround;
    // Set once the block has fallen below the ground and been counted.
    bool counted = false;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

class DemoPilot : public engine::Component {
public:
    // Seconds between position reports.
    float logEvery = 1;

protected:
    void OnFrame() override;

private:
    double nextLog_ = 0;
};

}  // namespace MiningDemo
