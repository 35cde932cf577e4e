/*
 * Drives the model in two ways: the swing is computed in OnFrame from the clock, while travel and
 * spin are tweens that UpdateType starts and that then run by themselves. OnFrame compares type
 * and model with the values last applied, and on a difference kills the tweens, starts the new
 * kind and records both. Travel is a chain of single tweens, each starting the next leg from its
 * completion callback. ObstacleManager only gathers the obstacles and does not drive them.
 */
#include "world/obstacle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/time/time.h"

namespace Game::Scripts::Play::Obstacles {

void Obstacle::OnFirstFrame() {
    UpdateType();
    // Recording what was just started keeps the first OnFrame from starting the same tweens again.
    _currentModel = model;
    _currentType = type;
}

void Obstacle::OnFrame() {
    if (type == Type::Oscillation) OscillationObstacleContent();
    // Only these two are watched. A new speed or easeType reaches travel with its next leg, while
    // a running spin keeps the values it was started with.
    if (model != _currentModel || type != _currentType) {
        // The tweens of the model now named go; an old model's tweens are left alone.
        KillModelTweens();
        // Must follow the kill, which would otherwise end the tweens started here.
        UpdateType();
        _currentModel = model;
        _currentType = type;
    }
}

void Obstacle::OnDestroy() {
    // The tweens are tied to the model's object, which may be a different one from this, so they
    // could outlast this component.
    KillModelTweens();
}

void Obstacle::KillModelTweens() {
    if (model) engine::Tweens::Current().KillAll(&model->Owner(), false);
}

void Obstacle::UpdateType() {
    switch (type) {
        case Type::Moving:
            MovingObstacleContent();
            break;
        case Type::Rotating:
            RotateObstacleContent();
            break;
        case Type::Both:
            MovingObstacleContent();
            RotateObstacleContent();
            break;
        // Neither kind has a tween to start: Fixed stands still and OnFrame computes the swing.
        case Type::Fixed:
        case Type::Oscillation:
            break;
    }
}

void Obstacle::MovingObstacleContent() {
    if (!model) return;
    engine::Transform& leg = *model;
    // The target waypoint is not reset on a restart, so a model swapped in during a leg heads for
    // the same point.
    engine::tween::LocalMove(leg, _currentTargetPosition, speed)
        ->SetEase(easeType)
        .OnComplete([self = engine::Ref<Obstacle>(this), legModel = engine::Ref<engine::Transform>(model)] {
            // A leg finished on a model that has since been replaced ends the
            // loop there: the replacement runs its own.
            if (!self || self->model != legModel) return;
            // Read at the end of each leg, so edited waypoints take effect without a restart.
            const std::vector<engine::Vector3>& points = self->moving.waypoints;
            if (points.empty()) {
                engine::log::Error("world", "'{}': a travelling obstacle has no waypoints", self->Owner().Path());
                return;
            }
            // Stays 0 if the point just reached is not in the list, as after a first leg to (0, 0,
            // 0) when that is no waypoint; the loop then begins at the first entry.
            size_t next = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                const engine::Vector3 d = points[i] - self->_currentTargetPosition;
                // Compares squared lengths, so points within 0.00001 units match without a square
                // root.
                if (glm::dot(d, d) < 1e-5f * 1e-5f) {
                    // With three waypoints, reaching index 1 gives 2 and reaching index 2 wraps to
                    // 0. The first match wins, so a position listed twice continues from its first
                    // place.
                    next = i + 1 < points.size() ? i + 1 : 0;
                    break;
                }
            }
            self->_currentTargetPosition = points[next];
            self->MovingObstacleContent();
        });
}

void Obstacle::RotateObstacleContent() {
    if (!model) return;
    engine::Vector3 target{0, 0, 0};
    // The enumeration's values serve as vector indices, so Y gives (0, 180, 0).
    target[static_cast<int>(rotating.angles)] = 180;
    engine::tween::Rotate(*model, target, speed, engine::tween::RotateMode::Shortest)
        ->SetLoops(-1, engine::tween::LoopType::Restart)
        .SetEase(easeType);
}

void Obstacle::OscillationObstacleContent() {
    if (!model) return;
    // The angle comes from the clock, not from added steps, so obstacles of equal speed swing in
    // phase.
    const double t = engine::Clock::Current().Time();
    const double wave = std::sin(2 * std::numbers::pi * static_cast<double>(speed) * t);
    // Maps the wave from -1..1 to 0..1. With speed 0.5 and angles -30 and 30, time 0 gives 0.5 and
    // z = 0; time 0.5 gives 1 and z = 30.
    const float f = std::clamp(static_cast<float>((wave + 1) * 0.5), 0.0f, 1.0f);
    const float z = oscillation.firstAngle + (oscillation.lastAngle - oscillation.firstAngle) * f;
    // X and Y are read back and written unchanged, so the swing touches Z alone.
    const engine::Vector3 e = model->EulerAngles();
    model->SetEulerAngles({e.x, e.y, z});
}

void ObstacleManager::OnFirstFrame() {
    // The list is not refreshed afterwards, so obstacles created later are absent from it.
    obstacles.clear();
    for (Obstacle* o : Owner().GetWorld()->FindAll<Obstacle>()) obstacles.emplace_back(o);
}

// This struct and the next two are held by value in Obstacle, so they describe their fields here
// instead of being registered by name below.
void Moving::Describe(engine::reflect::RecordBuilder<Moving>& b) {
    b.Field("waypoints", &Moving::waypoints);
}
void Rotating::Describe(engine::reflect::RecordBuilder<Rotating>& b) {
    b.Field("angles", &Rotating::angles);
}
void Oscillation::Describe(engine::reflect::RecordBuilder<Oscillation>& b) {
    b.Field("firstAngle", &Oscillation::firstAngle).Field("lastAngle", &Oscillation::lastAngle);
}

namespace {
const bool g_registered = [] {
    using namespace engine::reflect;
    RegisterEnum<Obstacle::Type>("Obstacle.Type", {{"Fixed", Obstacle::Type::Fixed},
                                                   {"Oscillation", Obstacle::Type::Oscillation},
                                                   {"Moving", Obstacle::Type::Moving},
                                                   {"Rotating", Obstacle::Type::Rotating},
                                                   {"Both", Obstacle::Type::Both}});
    RegisterEnum<Rotating::Angles>("Rotating.Angles", {{"X", Rotating::Angles::X},
                                                       {"Y", Rotating::Angles::Y},
                                                       {"Z", Rotating::Angles::Z}});
    Register<Obstacle>("Game::Scripts::Play::Obstacles::Obstacle")
        .Base<engine::Component>()
        .Field("type", &Obstacle::type)
        .Field("easeType", &Obstacle::easeType)
        .Field("speed", &Obstacle::speed)
        .Field("model", &Obstacle::model)
        .Field("moving", &Obstacle::moving)
        .Field("rotating", &Obstacle::rotating)
        .Field("oscillation", &Obstacle::oscillation);
    Register<ObstacleManager>("Game::Scripts::Play::Obstacles::ObstacleManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &ObstacleManager::dontDestroy);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Play::Obstacles
