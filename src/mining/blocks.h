// A block on a ground area: it registers with its area at its first frame and
// has health 2. When its health is used up it dies: it becomes a solid falling
// body on the "Untouched" layer, shrinks, is knocked toward the player and
// over the hole, leaves its stack and counts toward clearing its area. Half of
// the blocks that finish shrinking leave a smaller fragment (born dead). A dead
// block reaching the volume tagged "Destroyer" below the hole shows its reward
// as "+{0}xp" (fragments show nothing) and is destroyed.
//
// Set in the template: relatedGround, moneyAmount, and a trigger collider on the
// block's own object (the death turns it solid).
#pragma once

#include "engine/physics/physics.h"
#include "mining/damageable.h"
#include "mining/ground.h"

namespace Game::Scripts::Play::MineIdle {

class StackParent;

class Blocks : public Damageable {
public:
    static constexpr float kStartHealth = 2;
    static constexpr float kShrink = 1.3f;          // the death shrink divides the scale by this
    static constexpr float kShrinkSeconds = 0.3f;
    static constexpr float kKnockBack = -15;        // impulse factor on (d.x, -0.3, d.z)
    static constexpr float kKnockBackUp = -0.3f;
    static constexpr const char* kDeadLayer = "Untouched";
    static constexpr const char* kDestroyerTag = "Destroyer";

    engine::Ref<Ground> relatedGround;
    int moneyAmount = 0;   // the reward shown in the block's text
    bool isClone = false;  // a fragment left by a dead block

    // Damage as the base takes it, then one medium haptic request, whether or
    // not the block was already dead (the feedback manager thins them out).
    void GetDamage(float damageAmount) override;
    void GetDamageFeedBack() override {}
    void Kill() override;
    // Looks up the stack that holds the block (its parent's StackParent).
    void SetNewList();

    // For tests and tools: the block's own collider (none for fragments) and its stack.
    engine::Collider* OwnCollider() const { return _collider.Get(); }
    StackParent* Stack() const { return _stackParent.Get(); }

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void CloneThis();

    engine::Ref<engine::Collider> _collider;
    engine::Ref<StackParent> _stackParent;
};

}  // namespace Game::Scripts::Play::MineIdle
