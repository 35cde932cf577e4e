// Holds the height of its object at yPos after every frame; each hole extension
// moves yPos one entry further along plusList.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

class PositionSetter : public engine::Component {
public:
    float yPos = 0;
    // Entry k is the height after the k-th extension (entry 0 is never read).
    std::vector<float> plusList;

    // Response to the hole-size track's event.
    void OnExtendHole();
    int IncreaseStep() const { return _increaseStep; }

protected:
    void OnLateFrame() override;

private:
    int _increaseStep = 0;
};

}  // namespace Game::Scripts::Play::MineIdle
