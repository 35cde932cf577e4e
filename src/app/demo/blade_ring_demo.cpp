/*
 * Buys upgrade steps on a timetable and counts what the blades and skills then do in the world.
 * Each frame OnFrame makes the purchases that are due, Watch updates the counters, and a summary
 * is logged once logEvery seconds have gone by. A block moves from living_ to dying_ when it is
 * killed, and counts in gone_ once its reference has become empty.
 */
#include "app/demo/blade_ring_demo.h"

#include "engine/render/render.h"
#include "engine/time/time.h"
#include "flow/level/level.h"
#include "mining/bullet.h"
#include "mining/ground_controller.h"
#include "mining/saw_skills.h"

namespace MiningDemo {

using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::Bullet;
using Game::Scripts::Play::MineIdle::GroundController;

namespace {
// Texts reported one by one before the summaries take over.
constexpr int kTextsLogged = 10;
}  // namespace

void DemoPurchases::OnFrame() {
    const double now = engine::Clock::Current().Time();
    // The two lists are read in step and the shorter one ends the schedule. Times must ascend,
    // since an entry holds back those behind it: with at = {2, 2, 5}, a frame at 2.01 s buys the
    // first two entries and stops at the third.
    while (next_ < at.size() && next_ < tracks.size() && now + 1e-6 >= at[next_]) {
        if (auto& track = tracks[next_]) {
            track->OnClickButton();
            engine::log::Info("demo", "{:.2f} s: bought step {} of {}", now, track->CurrentStep(), track->Name());
        }
        ++next_;
    }
    Watch();
    if (now + 1e-6 < nextLog_) return;
    nextLog_ = now + logEvery;
    auto* ring = Owner().GetWorld()->FindFirst<Game::Scripts::Play::MineIdle::SawSkills>();
    engine::log::Info("demo",
                      "{:.2f} s: {} blocks alive, {} died, {} dead ones gone (down the hole or with their area), {} texts risen, {} blasts and "
                      "drills spawned, {} blades turning once per {:.2f} s, {} left to clear",
                      now, living_.size(), died_, gone_, texts_, effects_, ring ? ring->knifelist.size() : 0,
                      ring ? 3 / ring->KnifeTurnSpeed() : 0.0f, GroundController::Instance()->ScoreAmount());
}

void DemoPurchases::Watch() {
    engine::World& world = *Owner().GetWorld();
    for (Blocks* b : world.Created<Blocks>()) {
        // Clones are dropped before the insert; the id set then lets each other block in once,
        // however often it is listed.
        if (b->isClone || !seen_.insert(b->Id()).second) continue;
        living_.emplace_back(b);
    }
    // A block that went with its area leaves the list without dying.
    for (auto& b : living_) {
        if (b && b->isKilled) {
            ++died_;
            dying_.push_back(b);
            b = {};
        }
    }
    std::erase_if(living_, [](const auto& b) { return !b; });
    // Counted before the erase below, so each block adds to gone_ once.
    for (auto& b : dying_)
        if (!b) ++gone_;
    std::erase_if(dying_, [](const auto& b) { return !b; });

    // The skills' effects: every Buffer bullet that is not part of the ring.
    for (Bullet* b : world.Created<Bullet>()) {
        if (b->type != Game::Scripts::Play::MineIdle::BulletType::Buffer || !seen_.insert(b->Id()).second) continue;
        ++effects_;
        engine::Transform* root = &b->GetTransform();
        // Climbs to the topmost ancestor below the Level, so the log names the whole effect and
        // not the part that holds the bullet.
        while (root->Parent() && !root->Parent()->Owner().GetComponent<Game::Scripts::LevelManagement::Level>())
            root = root->Parent();
        const engine::Vector3 p = root->Position();
        engine::log::Info("demo", "{:.2f} s: {} spawned at ({:.1f}, {:.1f}, {:.1f}), power {:.0f}",
                          engine::Clock::Current().Time(), root->Owner().Name(), p.x, p.y, p.z, b->Power());
    }

    std::unordered_set<engine::ObjectId> up;
    for (engine::WorldText* t : world.Live<engine::WorldText>()) {
        up.insert(t->Id());
        if (shownTexts_.contains(t->Id())) continue;
        // Counting goes on past the limit: the 10th text is logged, the 11th only counted.
        if (++texts_ <= kTextsLogged) {
            const engine::Vector3 p = t->GetTransform().Position();
            engine::log::Info("demo", "{:.2f} s: \"{}\" rises at ({:.1f}, {:.1f}, {:.1f})",
                              engine::Clock::Current().Time(), t->text, p.x, p.y, p.z);
        }
    }
    shownTexts_ = std::move(up);
}

namespace {
const bool g_registered = engine::reflect::Register<DemoPurchases>("MiningDemo::DemoPurchases")
                              .Base<engine::Component>()
                              .Field("at", &DemoPurchases::at)
                              .Field("tracks", &DemoPurchases::tracks)
                              .Field("logEvery", &DemoPurchases::logEvery);
}

}  // namespace MiningDemo
