// Obstacles: one animated model each. It stands still, swings about its Z axis
// (computed every frame from the game time, so it stands still while the time
// scale is 0), travels a closed loop of waypoints, spins endlessly by half
// turns, or travels and spins at once (both by tweens). Changing the kind or
// the model while it runs restarts the animation from where the model is.
#pragma once

#include <cstdint>
#include <vector>

#include "core/utilities/singleton.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace Game::Scripts::Play::Obstacles {

struct Moving {
    // In the model's parent space.
    std::vector<engine::Vector3> waypoints;
    static void Describe(engine::reflect::RecordBuilder<Moving>& b);
};

struct Rotating {
    enum class Angles : std::int32_t { X = 0, Y = 1, Z = 2 };
    Angles angles = Angles::X;
    static void Describe(engine::reflect::RecordBuilder<Rotating>& b);
};

struct Oscillation {
    float firstAngle = 0;  // degrees
    float lastAngle = 0;
    static void Describe(engine::reflect::RecordBuilder<Oscillation>& b);
};

class Obstacle : public engine::Component {
public:
    enum class Type : std::int32_t { Fixed = 0, Oscillation = 1, Moving = 2, Rotating = 3, Both = 4 };

    Type type = Type::Fixed;
    // Easing of the travel and spin tweens.
    engine::tween::Ease easeType = engine::tween::kDefaultEase;
    // Seconds per waypoint leg (Moving), seconds per half turn (Rotating),
    // swings per second (Oscillation).
    float speed = 1;
    engine::Ref<engine::Transform> model;
    Moving moving;  // Moving and Both need at least one waypoint
    Rotating rotating;
    Oscillation oscillation;

    // The waypoint the model is travelling to; the first leg goes to (0, 0, 0).
    engine::Vector3 CurrentTargetPosition() const { return _currentTargetPosition; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void UpdateType();
    void MovingObstacleContent();
    void RotateObstacleContent();
    void OscillationObstacleContent();
    void KillModelTweens();

    engine::Vector3 _currentTargetPosition{0, 0, 0};
    engine::Ref<engine::Transform> _currentModel;
    Type _currentType = Type::Fixed;
};

// Collects every obstacle of the loaded scenes at its first frame.
class ObstacleManager : public VantorGame::Utilities::Singleton<ObstacleManager> {
public:
    std::vector<engine::Ref<Obstacle>> obstacles;

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::Play::Obstacles
