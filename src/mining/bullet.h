// Everything that deals damage in the play carries a Bullet: the ring's blades
// and the skills' effects. On a trigger contact with anything that has a
// Damageable it deals its power. The three kinds:
//   Normal  destroyed after its first hit
//   Buffer  a one-shot blast (SpawnItem): its power drains from 9000 to 0 in
//           one second while it grows, and its collider goes off after 1.16 s
//   Saw     a ring blade; the model shown follows the blade-power step
// Non-one-shot bullets take the blade-size track's value as their scale (2
// before a step). The ring (SawSkills) sets the blades' power.
//
// A bullet's trigger must sit on or under a kinematic Rigidbody to notice the
// blocks' static triggers.
#pragma once

#include <cstdint>
#include <vector>

#include "economy/incremental/incremental_controller.h"
#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

enum class BulletType : std::int32_t {
    Normal = 0,
    Buffer = 1,
    Saw = 2,
};

class Bullet : public engine::Component {
public:
    static constexpr float kDefaultScale = 2;        // before any blade-size step
    static constexpr float kBlastPower = 9000;
    static constexpr float kBlastDrainSeconds = 1;
    static constexpr float kBlastGrowSeconds = 1.16f;  // the collider goes off then

    bool isOneShot = false;             // keeps its scale; may be spawned as a blast
    engine::Vector2 scaleStartEnd{0, 0};  // y / 10: the factor a blast grows by
    // One blade model per blade-power step (Saw); a step past the end shows the last.
    std::vector<engine::Ref<engine::SceneObject>> sawList;
    BulletType type = BulletType::Normal;

    // Damage dealt per contact.
    float Power() const { return _power; }
    void SetPower(float power) { _power = power; }

    // Responses to the blade-size and blade-power tracks' events.
    void OnIncreaseScale();
    void OnIncreasePower();
    // Starts a blast at world y = 0; only a one-shot Buffer does anything.
    // `spawnRange` has no effect.
    void SpawnItem(float spawnRange);

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    friend struct BulletRegistration;
    Idle::IncrementalController& Tracks();

    float _power = 0;
    engine::Ref<Idle::IncrementalController> _incrementalController;
};

}  // namespace Game::Scripts::Play::MineIdle
