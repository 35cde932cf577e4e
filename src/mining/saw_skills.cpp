/*
 * Runs a ring of blade holders under a turning hub. The first frame lists mainTemplate as the
 * first holder, adds two copies and starts the turn; after that the upgrade responses change
 * speed, power, width or count. The hub's angle is driven by _turnTween or, just after a speed
 * step, by _returnTween, which starts a new turn from 0 when it completes. _knifePower is shared
 * state: a power step hands it to the listed blades, and a blade added later receives it on
 * joining.
 */
#include "mining/saw_skills.h"

#include "core/settings/game_settings.h"
#include "mining/shooter.h"
#include "mining/spread.h"

namespace Game::Scripts::Play::MineIdle {

using engine::Vector3;

void SawSkills::OnCreate() {
    _incrementalController = Idle::IncrementalController::Instance();
}

void SawSkills::OnFirstFrame() {
    if (!centerTransform || !mainTemplate) {
        engine::log::Error("mining", "blade ring '{}' needs centerTransform and mainTemplate; it stays still",
                           Owner().Path());
        return;
    }
    AddNewKnifeToList(*mainTemplate);
    // Each copy spreads the whole ring again, so after the second one the three holders stand at
    // 0, 120 and 240 degrees.
    IncreaseKnifeCount();
    IncreaseKnifeCount();
    // A speed step that came first has its own turn coming after its return.
    if (!_returnTween) {
        _turnTween = TurnTween(0);
        _turnTween->SetLoops(-1, engine::tween::LoopType::Incremental);
    }
    // Without an earlier power step the blades above were added with a power of 0; this gives them
    // the track's value or the default.
    OnIncreasePower();
}

engine::tween::TweenHandle SawSkills::TurnTween(float from) {
    // The tween reads its start from _angle, which after a speed step still holds the angle the
    // previous turn stopped at.
    _angle = from;
    const engine::Ref<SawSkills> self(this);
    // At speed 2 the 360 degrees take 3 / 2 = 1.5 seconds.
    auto turn = engine::tween::To([self] { return self ? self->_angle : 0.0f; },
                                  [self](float a) {
                                      if (self) self->WriteAngle(a);
                                  },
                                  from + 360, kSecondsPerTurnAtSpeedOne / _knifeTurnSpeed);
    // Linear easing keeps the speed constant, so the ring does not slow down where one turn meets
    // the next.
    turn->SetEase(engine::tween::Ease::Linear).SetTarget(this).SetLink(Owner());
    return turn;
}

void SawSkills::WriteAngle(float angle) {
    _angle = angle;
    if (!centerTransform) return;
    // Only y is driven; the hub's own tilt in x and z is read back and kept.
    const Vector3 e = centerTransform->LocalEulerAngles();
    centerTransform->SetLocalEulerAngles({e.x, angle, e.z});
}

void SawSkills::AddNewKnifeToList(engine::SceneObject& knifeParent) {
    knifesParentList.emplace_back(&knifeParent);
    Bullet* bullet = knifeParent.GetComponentInChildren<Bullet>(/*includeInactive=*/true);
    if (!bullet) {
        engine::log::Error("mining", "blade holder '{}' carries no Bullet", knifeParent.Path());
    } else {
        bullet->SetPower(_knifePower);
    }
    // A holder without a Bullet still gets an empty entry, which keeps both lists index-parallel.
    knifelist.emplace_back(bullet);
}

void SawSkills::IncreaseKnifeCount() {
    if (!centerTransform || !mainTemplate) return;
    engine::SceneObject& copy = Owner().GetWorld()->Instantiate(*mainTemplate, centerTransform.Get());
    copy.GetTransform().SetLocalScale(mainTemplate->GetTransform().LocalScale());
    AddNewKnifeToList(copy);
    SetNewKnifePosition();
}

void SawSkills::SetNewKnifePosition() {
    SpreadEvenly(knifesParentList);
}

void SawSkills::OnIncreasePower() {
    _knifePower = _incrementalController->GetIncrementalValue(_incrementalController->powerIncremental);
    // A track value of 0 counts as no step taken.
    if (_knifePower == 0) _knifePower = kDefaultPower;
    for (auto& bullet : knifelist)
        if (bullet) bullet->SetPower(_knifePower);
}

void SawSkills::IncreaseSpeed() {
    Settings::GameSettings& settings = *Settings::GameSettings::Current();
    settings.thirdPersonForwardSpeed += kForwardSpeedPerStep;
    const float v = _incrementalController->GetIncrementalValue(_incrementalController->speedIncremental);
    // The turn has to stop first, because the return below writes the same hub rotation.
    if (_turnTween) _turnTween->Kill();
    // A step that arrives while the ring returns from the previous one replaces
    // that return, so only one turn tween is ever left running.
    if (_returnTween) _returnTween->Kill();
    // The value becomes a divisor in TurnTween, so zero or less is refused and the former speed
    // stays.
    if (v > 0) {
        _knifeTurnSpeed = v;
    } else {
        engine::log::Error("mining", "the blade-ring speed track gave {}: a turn lasts 3 / value seconds, so the "
                                     "ring keeps {} turns per 3 s", v, _knifeTurnSpeed);
    }
    if (!centerTransform) return;
    const Vector3 e = centerTransform->LocalEulerAngles();
    const engine::Ref<SawSkills> self(this);
    // The hub goes back to 0 degrees because the next turn starts there; without it the ring would
    // jump.
    _returnTween = engine::tween::LocalRotate(*centerTransform, {e.x, 0, e.z}, kReturnSeconds);
    _returnTween->OnComplete([self] {
        if (!self) return;
        self->_returnTween.reset();
        self->_turnTween = self->TurnTween(0);
        // The tween stores this callback, so a strong handle inside it would make the tween keep
        // itself alive.
        std::weak_ptr<engine::tween::Tween> again = self->_turnTween;
        // This turn repeats by restarting rather than by looping, so its angle runs from 0 to 360
        // each time.
        self->_turnTween->OnComplete([again] {
            if (auto turn = again.lock()) turn->Restart();
        });
    });
}

void SawSkills::OnExtendHole() {
    if (!centerTransform || !mainTemplate || mainTemplate->GetTransform().ChildCount() == 0) {
        engine::log::Error("mining", "blade ring '{}' cannot widen: it needs centerTransform and a blade in "
                                     "mainTemplate", Owner().Path());
        return;
    }
    engine::Transform& blade = mainTemplate->GetTransform().Child(0);
    // The height is read before the ring is scaled, since scaling can move the blade.
    const float h = blade.Position().y;
    const Vector3 p = centerTransform->LocalPosition();
    engine::Transform& ring = GetTransform();
    ring.SetLocalScale(ring.LocalScale() * kRingGrowth);
    centerTransform->SetLocalPosition(p);
    // Read once, before the loop: the first holder is mainTemplate itself, so its blade is already
    // divided when the later holders are reached.
    const Vector3 s = blade.LocalScale();
    for (auto& holder : knifesParentList) {
        if (!holder || holder->GetTransform().ChildCount() == 0) continue;
        engine::Transform& b = holder->GetTransform().Child(0);
        // Cancels the ring's growth for the blade: a scale of 1 becomes about 0.833, and 0.833 *
        // 1.2 is 1 again.
        b.SetLocalScale(s / kRingGrowth);
        // Taken after the scaling, so the blade keeps its new distance from the hub and only its
        // height is put back.
        const Vector3 at = b.Position();
        b.SetPosition({at.x, h, at.z});
    }
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<Shooter>("Game::Scripts::Play::MineIdle::Shooter").Base<engine::Component>();
    return engine::reflect::Register<SawSkills>("Game::Scripts::Play::MineIdle::SawSkills")
        .Base<engine::Component>()
        .Field("centerTransform", &SawSkills::centerTransform)
        .Field("mainTemplate", &SawSkills::mainTemplate)
        .Method("IncreaseSpeed", &SawSkills::IncreaseSpeed)
        .Method("OnIncreasePower", &SawSkills::OnIncreasePower)
        .Method("OnExtendHole", &SawSkills::OnExtendHole)
        .Method("OnIncreaseCount", &SawSkills::OnIncreaseCount);
}();
}  // namespace

}  // namespace Game::Scripts::Play::MineIdle
