// The three skills that fire on their own once their track's first step is
// bought: the drill (DrillController), the bomb and the shock wave
// (ExplosionController). Each fires at once when it starts, then after every
// wait of a random whole number of seconds (drill 20-29, bomb and shock wave
// 25-34), and each firing runs the cooldown fill of its track's badge from full
// to empty over the wait that follows. The effects themselves come from
// BuffSpawner and deal their damage through Bullets.
#pragma once

#include <vector>

#include "economy/incremental/incremental_controller.h"
#include "engine/time/time.h"

namespace Game::Scripts::Play::MineIdle {

class Drill;

class DamageableSkills : public engine::Component {
public:
    // For the drill skill, the first drill holder and the template of the others.
    engine::Ref<engine::SceneObject> instantiateRelatedObject;

    // The response to the skill's track event.
    virtual void OnIncreaseRelatedEvent() {}
    virtual void SpawnItem() {}

protected:
    DamageableSkills() = default;
    // Runs the fill of `track`'s badge from full to empty over `seconds`; a
    // track or badge missing from the scene is reported once.
    void StartCooldown(const engine::Ref<Idle::UIIncremental>& track, float seconds);

private:
    bool _reportedNoBadge = false;
};

class DrillController : public DamageableSkills {
public:
    static constexpr int kMinWait = 20, kMaxWait = 30;  // seconds, [min, max)

    // The parent of the holders added after the first.
    engine::Ref<engine::Transform> centerTransform;
    // The holders, the first one first; run-time state, not data.
    std::vector<engine::Ref<engine::SceneObject>> drillParentList;

    // The first step shows the first holder and starts firing; each later step
    // adds a holder and spreads all of them evenly round centerTransform.
    void OnIncreaseRelatedEvent() override;

    // For tests and tools.
    int Step() const { return _step; }
    const std::vector<engine::Ref<Drill>>& Drills() const { return _drillList; }

protected:
    void OnFirstFrame() override;

private:
    // Takes the tracks and registers the first holder, once; false without a holder.
    bool Ready();
    void AddDrillToList(engine::SceneObject& holder);
    void SetDrillPosition();
    engine::time::Routine ThrowDrill();

    int _step = 0;
    engine::Ref<Idle::IncrementalController> _incrementalController;
    std::vector<engine::Ref<Drill>> _drillList;
};

class ExplosionController : public DamageableSkills {
public:
    static constexpr int kMinWait = 25, kMaxWait = 35;  // seconds, [min, max)

    bool isShockWave = false;  // else the bomb

    // The first step starts firing; later steps change nothing here (the track's
    // value is read anew at every firing).
    void OnIncreaseRelatedEvent() override;

    bool IsFirst() const { return _isFirst; }

protected:
    void OnFirstFrame() override;

private:
    engine::time::Routine SpawnCoroutine();

    engine::Ref<Idle::IncrementalController> _incrementalController;
    bool _isFirst = true;
};

// Marks a drill in a drill holder.
class Drill : public engine::Component {
public:
    // Throws one flying drill from this drill's position (through BuffSpawner).
    void Shoot();
};

}  // namespace Game::Scripts::Play::MineIdle
