// The ring of blades round the hole. It starts with three blades spread evenly
// round its hub and turns endlessly, one turn per 3 / speed seconds (speed from
// the blade-ring speed track, 1 before a step). Every blade gets the power of
// the blade-power track (100 before a step). A hole extension widens the ring
// by 1.2 while each blade keeps its world size and height.
//
// Template layout: the SawSkills object is the ring (its scale is the ring's
// width); centerTransform, a child of it, is the hub that turns; mainTemplate,
// a child of the hub, is the first blade holder, whose first child is the
// blade, with a Bullet in the holder or below it. Further holders are copies of
// mainTemplate. The widening sets the blade's own scale and a blade-size step
// sets its Bullet's, so a Bullet that scales must sit below the blade, not on
// it: on the blade, each size step would undo the widening's correction.
#pragma once

#include <vector>

#include "economy/incremental/incremental_controller.h"
#include "engine/tween/tween.h"
#include "mining/bullet.h"

namespace Game::Scripts::Play::MineIdle {

class SawSkills : public engine::Component {
public:
    static constexpr float kSecondsPerTurnAtSpeedOne = 3;
    static constexpr float kDefaultPower = 100;  // before any blade-power step
    static constexpr float kReturnSeconds = 0.5f;
    static constexpr float kRingGrowth = 1.2f;   // per hole extension
    static constexpr float kForwardSpeedPerStep = 20;

    engine::Ref<engine::Transform> centerTransform;
    engine::Ref<engine::SceneObject> mainTemplate;
    // Run-time state from the first frame on (not data: a copy of the ring starts without them).
    std::vector<engine::Ref<engine::SceneObject>> knifesParentList;  // the holders, mainTemplate first
    std::vector<engine::Ref<Bullet>> knifelist;                      // each holder's Bullet, index-parallel

    // Responses to the blade-ring speed, blade-power and hole-size tracks' events.
    void IncreaseSpeed();
    void OnIncreasePower();
    void OnExtendHole();
    // Adds one blade and spreads all of them evenly.
    void OnIncreaseCount() { IncreaseKnifeCount(); }

    float KnifePower() const { return _knifePower; }
    // Turns per 3 seconds.
    float KnifeTurnSpeed() const { return _knifeTurnSpeed; }
    // The hub's angle about y in degrees as the turn tween last wrote it: it grows
    // across turns until a speed step, then runs 0 to 360 each turn (for tests and tools).
    float Angle() const { return _angle; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void IncreaseKnifeCount();
    void SetNewKnifePosition();
    void AddNewKnifeToList(engine::SceneObject& knifeParent);
    // A tween of the hub's angle from `from` by 360 degrees in one turn's time.
    engine::tween::TweenHandle TurnTween(float from);
    void WriteAngle(float angle);

    float _knifePower = 0;
    engine::Ref<Idle::IncrementalController> _incrementalController;
    engine::tween::TweenHandle _turnTween;
    // The half-second return to 0 degrees after a speed step, while it runs.
    engine::tween::TweenHandle _returnTween;
    float _knifeTurnSpeed = 1;
    float _angle = 0;
};

}  // namespace Game::Scripts::Play::MineIdle
