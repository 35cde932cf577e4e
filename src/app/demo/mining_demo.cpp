/*
 * Damages blocks round the hole at a set interval. OnFrame finds the current area's hole, works
 * out a radius from its size step, and strikes the area's living blocks within it.
 */
#include "app/demo/mining_demo.h"

#include <cmath>

#include "engine/time/time.h"
#include "mining/blocks.h"
#include "mining/ground_controller.h"
#include "mining/hole_movement.h"

namespace MiningDemo {

using engine::Vector3;
using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::GroundController;

namespace {
// The opening's radius before any widening (the area templates' rim) and the
// widening per hole-size step.
constexpr float kRimRadius = 1.2f;
// A factor, not a length: at size step 2 the opening's radius is 1.2 * 1.2 * 1.2 = 1.728, and with
// a reach of 0.6 cuts go out to 2.328.
constexpr float kWidening = 1.2f;
}  // namespace

void DemoCutter::OnFrame() {
    sinceCut_ += engine::Clock::Current().DeltaTime();
    if (sinceCut_ + 1e-6f < interval) return;
    // Set to zero, not reduced by the interval: with 0.1 s frames and a 0.25 s interval, cuts come
    // every 0.3 s. A frame makes at most one cut, however long it was.
    sinceCut_ = 0;
    GroundController* areas = nullptr;
    for (GroundController* g : engine::World::Current().Live<GroundController>()) areas = g;
    auto* area = areas ? areas->CurrentGround() : nullptr;
    const auto* hole = area ? area->holeMovemment.Get() : nullptr;
    if (!hole || !hole->holeCenter) return;
    const Vector3 c = hole->holeCenter->Position();
    const float within =
        kRimRadius * std::pow(kWidening, static_cast<float>(hole->CalculatedScale())) + reach;
    for (Blocks* b : area->Owner().GetComponentsInChildren<Blocks>()) {
        if (b->isKilled) continue;
        const Vector3 p = b->GetTransform().Position();
        // Height is left out, so a block is judged by its distance on the ground plane.
        if (std::hypot(p.x - c.x, p.z - c.z) < within) b->GetDamage(power);
    }
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<DemoCutter>("MiningDemo::DemoCutter")
        .Base<engine::Component>()
        .Field("interval", &DemoCutter::interval)
        .Field("power", &DemoCutter::power)
        .Field("reach", &DemoCutter::reach);
    return true;
}();
}  // namespace

}  // namespace MiningDemo
