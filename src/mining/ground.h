// One ground area: the root component of every area template. It carries the
// area's hole, the points where the next area and the player go, the pad shown
// when the area is cleared, the rectangle the player is held in, and the count
// of the area's blocks.
#pragma once

#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "mining/hole_movement.h"

namespace Game::Scripts::Play::MineIdle {

class Ground : public engine::Component {
public:
    engine::Ref<HoleMovement> holeMovemment;
    // Where the next area is placed, and where the player is walked to when this
    // area becomes current.
    engine::Ref<engine::Transform> instantiatePoint;
    engine::Ref<engine::Transform> startPoint;
    // The next-level pad (carries NextLevelPoint); hidden until the area is cleared.
    engine::Ref<engine::SceneObject> nextLevelPoint;
    // Set when the area becomes current; never cleared.
    bool isSelected = false;
    // Lowest and highest world x (and z) of the player on this area.
    engine::Vector2 clampX{0, 0};
    engine::Vector2 clampZ{0, 0};

    // The area's registered blocks, less those that died while it had never been current.
    int Score() const { return blocksCount; }
    void SetScore(int value) { blocksCount = value; }
    // What a dying block does to count toward clearing its area: the controller's
    // remaining count once the area is or has been current, its own count before.
    void CountBlockDeath();

    void StartCalculation();
    void OpenHole();
    void CloseHole();
    void ActivateNextLevelPoint();
    // Does nothing.
    void IncreaseHole() {}

protected:
    void OnFirstFrame() override;

private:
    int blocksCount = 0;
};

}  // namespace Game::Scripts::Play::MineIdle
