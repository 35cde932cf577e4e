/*
 * Deals its _power to each Damageable it meets in a trigger contact, and takes its size and look
 * from the upgrade tracks. Saw bullets show one model, chosen by the power track's step. One-shot
 * bullets skip the track's scale; those of type Buffer get theirs from SpawnItem, which turns them
 * into a blast that grows while its power drains.
 */
#include "mining/bullet.h"

#include <algorithm>
#include <limits>

#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "mining/damageable.h"

namespace Game::Scripts::Play::MineIdle {

Idle::IncrementalController& Bullet::Tracks() {
    if (!_incrementalController) _incrementalController = Idle::IncrementalController::Instance();
    return *_incrementalController;
}

void Bullet::OnFirstFrame() {
    // The smallest positive delay: the scale is taken in a later frame, once the
    // tracks have had their own first frame.
    engine::Scheduler::Current().Schedule(*this, "OnIncreaseScale", std::numeric_limits<float>::denorm_min());
    OnIncreasePower();
}

void Bullet::OnIncreaseScale() {
    // SpawnItem drives the scale of a one-shot blast; the track's size would overwrite it.
    if (isOneShot) return;
    Idle::IncrementalController& tracks = Tracks();
    float v = tracks.GetIncrementalValue(tracks.sawSize);
    // A track value of 0 would shrink the bullet to nothing.
    if (v == 0) v = kDefaultScale;
    GetTransform().SetLocalScale(engine::Vector3(v));
}

void Bullet::OnIncreasePower() {
    // The empty check also protects size() - 1 below, which would wrap around on an empty list.
    if (type != BulletType::Saw || sawList.empty()) return;
    Idle::IncrementalController& tracks = Tracks();
    const int step = tracks.CurrentStep(tracks.powerIncremental);
    for (auto& model : sawList)
        if (model) model->SetActive(false);
    // Clamps the step to the list: with three models, step 5 shows index 2 and step -1 shows index
    // 0.
    const auto& shown = sawList[std::min<std::size_t>(static_cast<std::size_t>(std::max(step, 0)), sawList.size() - 1)];
    if (shown) shown->SetActive(true);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    auto* target = other.Owner().GetComponent<Damageable>();
    if (!target) return;
    target->GetDamage(_power);
    // Buffer and Saw bullets stay and can hit further targets.
    if (type == BulletType::Normal) Owner().GetWorld()->Destroy(Owner());
}

void Bullet::SpawnItem(float /*spawnRange*/) {
    if (type != BulletType::Buffer || !isOneShot) return;
    // Set before the tween, whose getter supplies the starting value; hits late in the drain deal
    // less.
    _power = kBlastPower;
    engine::Transform& t = GetTransform();
    const engine::Vector3 at = t.Position();
    t.SetPosition({at.x, 0, at.z});
    const engine::Ref<Bullet> self(this);
    engine::tween::To([self] { return self ? self->_power : 0.0f; },
                      [self](float p) {
                          if (self) self->_power = p;
                      },
                      0.0f, kBlastDrainSeconds)
        ->SetTarget(this)
        .SetLink(Owner());
    // The end scale is a multiple of the current one: a scaleStartEnd.y of 50 gives 5 times the
    // size. Once grown, the bullet's collider is switched off, which ends its hits.
    engine::tween::Scale(t, t.LocalScale() * (scaleStartEnd.y / 10), kBlastGrowSeconds)->OnComplete([self] {
        if (!self) return;
        if (auto* collider = self->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    });
}

struct BulletRegistration {
    static bool Register() {
        engine::reflect::RegisterEnum<BulletType>(
            "BulletType", {{"Normal", BulletType::Normal}, {"Buffer", BulletType::Buffer}, {"Saw", BulletType::Saw}});
        return engine::reflect::Register<Bullet>("Game::Scripts::Play::MineIdle::Bullet")
            .Base<engine::Component>()
            .Field("_power", &Bullet::_power)
            .Field("isOneShot", &Bullet::isOneShot)
            .Field("scaleStartEnd", &Bullet::scaleStartEnd)
            .Field("sawList", &Bullet::sawList)
            .Field("type", &Bullet::type)
            .Method("OnIncreaseScale", &Bullet::OnIncreaseScale)
            .Method("OnIncreasePower", &Bullet::OnIncreasePower);
    }
};

namespace {
const bool g_registered = BulletRegistration::Register();
}

}  // namespace Game::Scripts::Play::MineIdle
