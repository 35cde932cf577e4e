/*
 * Carries a mining block from its registration with a ground area to its removal in the destroyer
 * volume. Kill changes the block's physics, starts the shrink and the knock-back, and tells the
 * stack and the area at once; whether a fragment appears is decided later, when the shrink ends.
 * Fragments run the same class with isClone set, which keeps them out of the area's count and the
 * payout.
 */
#include "mining/blocks.h"

#include <fmt/format.h>

#include "economy/money/money_controller.h"
#include "economy/pool/particle_manager.h"
#include "engine/tween/tween.h"
#include "mining/current_level.h"
#include "mining/stack_parent.h"
#include "services/feedback/feedback_manager.h"

namespace Game::Scripts::Play::MineIdle {

using engine::Vector3;

void Blocks::OnFirstFrame() {
    // A fragment would otherwise raise the area's score again and get its health back.
    if (isClone) return;
    if (relatedGround) {
        relatedGround->SetScore(relatedGround->Score() + 1);
    } else {
        // Its death could never count toward an area: say so once per block, at once.
        engine::log::Error("mining", "block '{}' has no relatedGround", Owner().Path());
    }
    health = kStartHealth;
    _collider = GetComponent<engine::Collider>();
    SetNewList();
}

void Blocks::SetNewList() {
    engine::Transform* parent = GetTransform().Parent();
    StackParent* stack = parent ? parent->Owner().GetComponent<StackParent>() : nullptr;
    // With no StackParent on the parent, the earlier stack is kept rather than cleared.
    if (stack) _stackParent = stack;
}

void Blocks::GetDamage(float damageAmount) {
    Damageable::GetDamage(damageAmount);
    Services::FeedbackManager::Instance()->GenerateHaptic(Services::HapticType::MediumImpact);
}

void Blocks::Kill() {
    Damageable::Kill();
    engine::SceneObject& self = Owner();
    const int layer = self.GetWorld()->Names().LayerIndex(kDeadLayer);
    if (layer >= 0) {
        self.SetLayer(layer);
    } else {
        engine::log::Error("mining", "block '{}' dies on its own layer: the project has no layer \"{}\"",
                           self.Path(), kDeadLayer);
    }
    if (_collider) _collider->SetTrigger(false);
    auto* body = self.AddComponent<engine::Rigidbody>();

    engine::Transform& t = GetTransform();
    // The block can reach the destroyer volume before the shrink ends, so the handler holds a
    // reference it can test.
    const engine::Ref<Blocks> dying(this);
    engine::tween::Scale(t, t.LocalScale() / kShrink, kShrinkSeconds)->OnComplete([dying] {
        if (dying) dying->CloneThis();
    });

    Vector3 d(0);
    if (engine::Component* player = CurrentPlayer()) {
        const Vector3 away = t.Position() - player->GetTransform().Position();
        // Normalizing a zero vector would give NaN; with d left at zero the impulse is straight
        // up.
        if (glm::length(away) > 1e-5f) d = glm::normalize(away);
    }
    // Both factors are negative, so the block goes toward the player and up: with d = (1, 0, 0)
    // the impulse is (-15, 4.5, 0).
    body->AddForce(Vector3(d.x, kKnockBackUp, d.z) * kKnockBack, engine::ForceMode::Impulse);

    if (_stackParent) _stackParent->RemoveElement(*this);
    if (relatedGround) relatedGround->CountBlockDeath();
}

void Blocks::CloneThis() {
    if (engine::random::Range(0, 2) == 1) return;
    engine::Transform& t = GetTransform();
    // The copy is made in the dead block's state: killed, on the dead layer,
    // solid, with a rigid body of its own that starts at rest.
    engine::SceneObject& copy = Owner().GetWorld()->Instantiate(Owner(), t.Parent());
    auto* fragment = copy.GetComponent<Blocks>();
    fragment->isClone = true;
    // The block has already shrunk once, so a starting scale of 1 is now about 0.77 and the
    // fragment gets about 0.59.
    copy.GetTransform().SetLocalScale(t.LocalScale() / kShrink);
}

void Blocks::OnTriggerEnter(engine::Collider& other) {
    if (!other.Owner().CompareTag(kDestroyerTag)) return;
    if (_collider) _collider->SetEnabled(false);
    if (!isClone) {
        MoneyController::Instance()->IncreaseMonneyAmount(moneyAmount);
        ParticleManager::Instance()->CreateText(GetTransform(), fmt::format("+{}xp", moneyAmount));
    }
    Owner().GetWorld()->Destroy(Owner());
}

namespace {
const bool g_registered = engine::reflect::Register<Blocks>("Game::Scripts::Play::MineIdle::Blocks")
                              .Base<Damageable>()
                              .Field("relatedGround", &Blocks::relatedGround)
                              .Field("moneyAmount", &Blocks::moneyAmount)
                              .Field("isClone", &Blocks::isClone);
}

}  // namespace Game::Scripts::Play::MineIdle
