/*
 * Runs the skills that fire by themselves. A track event starts an endless coroutine on the skill,
 * which draws a wait, fires through BuffSpawner, runs the badge's fill and sleeps for that same
 * wait. A flag or step set at the first event keeps a second loop from starting. The drill skill
 * also grows with later events, and its loop picks up the added drills at its next firing.
 */
#include "mining/damageable_skills.h"

#include "mining/buff_spawner.h"
#include "mining/spread.h"

namespace Game::Scripts::Play::MineIdle {

void DamageableSkills::StartCooldown(const engine::Ref<Idle::UIIncremental>& track, float seconds) {
    if (track && track->bottomBufferImage) {
        track->bottomBufferImage->StartFiiling(1, 0, seconds);
        return;
    }
    if (!_reportedNoBadge) {
        engine::log::Warning("mining", "skill '{}' fires without a cooldown fill: its track {}", Owner().Path(),
                             track ? "has no bottomBufferImage" : "is missing from IncrementalController");
    }
    // The firing loops come through here in every cycle, so without this flag the warning would be
    // logged again at each shot.
    _reportedNoBadge = true;
}

// -- Drill

void DrillController::OnFirstFrame() {
    if (!Ready()) {
        engine::log::Error("mining", "drill skill '{}' has no instantiateRelatedObject: it never fires",
                           Owner().Path());
        return;
    }
    // A step that came before this frame has shown the holder already.
    if (_step == 0) instantiateRelatedObject->SetActive(false);
}

// May be called any number of times: the test for an empty list lets the first holder be
// registered just once, whether the event or the first frame comes first.
bool DrillController::Ready() {
    if (!_incrementalController) _incrementalController = Idle::IncrementalController::Instance();
    if (!instantiateRelatedObject) return false;
    if (drillParentList.empty()) AddDrillToList(*instantiateRelatedObject);
    return true;
}

// Both lists grow together, even when the holder has no Drill, so an index means the same holder
// in each. ThrowDrill skips the empty entries. Inactive children are searched because the holder
// may still be hidden.
void DrillController::AddDrillToList(engine::SceneObject& holder) {
    drillParentList.emplace_back(&holder);
    Drill* drill = holder.GetComponentInChildren<Drill>(/*includeInactive=*/true);
    if (!drill) engine::log::Error("mining", "drill holder '{}' carries no Drill", holder.Path());
    _drillList.emplace_back(drill);
}

void DrillController::OnIncreaseRelatedEvent() {
    // The track's event can come before this skill's first frame.
    if (!Ready()) return;
    // The step goes from 0 to 1 here and stays there, so the loop starts once. The second event
    // makes the second holder, the third event the third.
    if (_step == 0) {
        _step = 1;
        instantiateRelatedObject->SetActive(true);
        engine::time::Start(*this, ThrowDrill());
        return;
    }
    engine::SceneObject& copy = Owner().GetWorld()->Instantiate(*instantiateRelatedObject, centerTransform.Get());
    AddDrillToList(copy);
    SetDrillPosition();
}

void DrillController::SetDrillPosition() {
    SpreadEvenly(drillParentList);
}

engine::time::Routine DrillController::ThrowDrill() {
    for (;;) {
        const int t = engine::random::Range(kMinWait, kMaxWait);
        StartCooldown(_incrementalController->drillIncremental, static_cast<float>(t));
        // The list is read anew at each firing: with three drills registered, one firing throws
        // three, and a holder added during the wait joins the next shot.
        for (auto& drill : _drillList)
            if (drill) drill->Shoot();
        co_await engine::time::WaitSeconds{static_cast<float>(t)};
    }
}

void Drill::Shoot() {
    BuffSpawner::Instance()->ThrowDrill(GetTransform());
}

// -- Bomb and shock wave

void ExplosionController::OnFirstFrame() {
    _incrementalController = Idle::IncrementalController::Instance();
}

void ExplosionController::OnIncreaseRelatedEvent() {
    // Events after the first end here, which keeps a single loop running per skill.
    if (!_isFirst) return;
    // The track's event can come before this skill's first frame.
    if (!_incrementalController) _incrementalController = Idle::IncrementalController::Instance();
    engine::time::Start(*this, SpawnCoroutine());
    _isFirst = false;
}

engine::time::Routine ExplosionController::SpawnCoroutine() {
    for (;;) {
        const int t = engine::random::Range(kMinWait, kMaxWait);
        Idle::IncrementalController& tracks = *_incrementalController;
        const engine::Ref<Idle::UIIncremental>& track =
            isShockWave ? tracks.shockwaveIncremental : tracks.bombIncremental;
        const float v = tracks.GetIncrementalValue(track);
        if (isShockWave) {
            BuffSpawner::Instance()->OnShockWave(v);
        } else {
            BuffSpawner::Instance()->OnBomb(v);
        }
        // The fill and the wait share t, so a draw of 30 empties the badge in the 30 seconds
        // before the next firing.
        StartCooldown(track, static_cast<float>(t));
        co_await engine::time::WaitSeconds{static_cast<float>(t)};
    }
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<DamageableSkills>("Game::Scripts::Play::MineIdle::DamageableSkills")
        .Base<engine::Component>()
        .Field("instantiateRelatedObject", &DamageableSkills::instantiateRelatedObject)
        .Method("OnIncreaseRelatedEvent", &DamageableSkills::OnIncreaseRelatedEvent);
    engine::reflect::Register<DrillController>("Game::Scripts::Play::MineIdle::DrillController")
        .Base<DamageableSkills>()
        .Field("centerTransform", &DrillController::centerTransform);
    engine::reflect::Register<ExplosionController>("Game::Scripts::Play::MineIdle::ExplosionController")
        .Base<DamageableSkills>()
        .Field("isShockWave", &ExplosionController::isShockWave);
    return engine::reflect::Register<Drill>("Game::Scripts::Play::MineIdle::Drill").Base<engine::Component>();
}();
}  // namespace

}  // namespace Game::Scripts::Play::MineIdle
