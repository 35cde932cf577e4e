// The physics world: the step and the PhysicsWorld facade. Keeping the Bullet
// world in step with the components is registration.cpp's, turning contact
// manifolds into enter and exit reports contacts.cpp's, the invariants
// validation.cpp's.
//
// Bullet facts the physics world relies on, here and in those files (measured
// with Bullet 3.24):
//   - a pair's manifold keeps points from earlier steps; for triggers these report
//     pairs that no longer overlap, so trigger manifolds are emptied before every
//     step in which Bullet will test them again, and a trigger pair touches when a
//     point at distance <= 0 is found;
//   - Bullet's contact started / ended callbacks fire within the breaking distance
//     and are wrong for triggers, so they are not used;
//   - the broadphase never re-tests two proxies that stay put, so any change of
//     what may pair (layer, matrix, trigger flag, shape) refreshes the proxy;
//   - a kinematic body stops following after two seconds unless deactivation is
//     disabled;
//   - pairs of two sleeping objects are not tested: static colliders sleep, and
//     wake for the step after they move; bodies next to a change are woken.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/internal.h"

namespace engine {
namespace detail {

static_assert(sizeof(btScalar) == sizeof(float), "the physics module expects Bullet built with float");

// Bullet's own memory: an area arriving and leaving makes and frees thousands of
// small Bullet blocks in one frame (objects, shapes, broadphase proxies and
// tree nodes), which come from the engine's pool of small blocks like the scene's
// objects. Bullet's free is not told the size, so each block carries it in front.
namespace {
constexpr std::size_t kBulletHeader = alignof(std::max_align_t);

void* BulletAllocate(std::size_t size) {
    auto* block = static_cast<char*>(pool::Allocate(size + kBulletHeader));
    *reinterpret_cast<std::size_t*>(block) = size + kBulletHeader;
    std::memset(block + kBulletHeader, 0, size);  // as Bullet's own allocator hands it out
    return block + kBulletHeader;
}

void BulletFree(void* memory) {
    if (!memory) return;
    char* block = static_cast<char*>(memory) - kBulletHeader;
    pool::Free(block, *reinterpret_cast<const std::size_t*>(block));
}

// Set before main, so that every block Bullet frees was handed out here.
const bool g_bulletMemory = [] {
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    return true;
}();
}  // namespace

// ---------------------------------------------------------------------------
// Pair filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto& o0 = *static_cast<btCollisionObject*>(p0->m_clientObject);
    const auto& o1 = *static_cast<btCollisionObject*>(p1->m_clientObject);
    // Two static colliders (no body: see below) are most of what the broadphase
    // meets among stacked blocks; their flags say so without a look further
    // (Bullet marks kinematic bodies static too, by their zero mass).
    const int f0 = o0.getCollisionFlags(), f1 = o1.getCollisionFlags();
    if ((f0 & f1 & btCollisionObject::CF_STATIC_OBJECT) && !((f0 | f1) & btCollisionObject::CF_KINEMATIC_OBJECT))
        return false;
    const auto* a = ProxyOf(o0);
    const auto* b = ProxyOf(o1);
    if (!a || !b || a->inert || b->inert) return false;
    if (a->body && a->body == b->body) return false;
    if (!impl->LayersCollide(a->layer, b->layer)) return false;
    if (!a->body && !b->body) return false;
    if (a->trigger || b->trigger) return true;
    return a->dynamic || b->dynamic;
}

// ---------------------------------------------------------------------------
// Construction

PhysicsImpl::PhysicsImpl(PhysicsWorld& o) : owner(o) {
    matrix.fill(0xffffffffu);
    filter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders sleep; those that move are woken for one step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(gravity);
}

PhysicsImpl::~PhysicsImpl() {
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->component->entry_ = nullptr;
    }
    for (auto& e : colliders) {
        if (e->object && e->object->getBroadphaseHandle()) world.removeCollisionObject(e->object.get());
        e->component->entry_ = nullptr;
    }
    for (auto& [object, watch] : watched) watch->object->SetWatcher(nullptr);
}

// ---------------------------------------------------------------------------
// Waking and finding colliders

void PhysicsImpl::WakeIn(const btVector3& aabbMin, const btVector3& aabbMax,
                         const btCollisionObject* dropContactsWith, const MeshShape* moved) {
    struct Callback : btBroadphaseAabbCallback {
        PhysicsImpl* impl;
        const btCollisionObject* with;
        const MeshShape* moved;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            btRigidBody* rb = btRigidBody::upcast(o);
            if (!rb || rb->isStaticOrKinematicObject() || o == with) return true;
            rb->activate(true);
            if (!with || !with->getBroadphaseHandle()) return true;
            // Points cached against the old geometry would hold the body up.
            btBroadphasePair* pair = impl->broadphase.getOverlappingPairCache()->findPair(
                const_cast<btBroadphaseProxy*>(with->getBroadphaseHandle()),
                const_cast<btBroadphaseProxy*>(proxy));
            if (!pair || !pair->m_algorithm) return true;
            btManifoldArray manifolds;
            pair->m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) {
                btPersistentManifold& m = *manifolds[i];
                const bool withIs0 = m.getBody0() == with;
                for (int p = m.getNumContacts() - 1; p >= 0; --p) {
                    const btManifoldPoint& pt = m.getContactPoint(p);
                    if (!moved || moved->TriangleMoved(withIs0 ? pt.m_index0 : pt.m_index1))
                        m.removeContactPoint(p);
                }
            }
            return true;
        }
    } cb;
    cb.impl = this;
    cb.with = dropContactsWith;
    cb.moved = moved;
    const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    broadphase.aabbTest(aabbMin - slack, aabbMax + slack, cb);
}

void PhysicsImpl::WakeAround(const btCollisionObject& o) {
    if (const btBroadphaseProxy* h = o.getBroadphaseHandle()) WakeIn(h->m_aabbMin, h->m_aabbMax);
}

ColliderEntry* PhysicsImpl::ColliderOf(const btCollisionObject& o, int childIndex) const {
    const Proxy* p = ProxyOf(o);
    if (!p) return nullptr;
    if (p->collider) return p->collider;
    if (!p->body || p->body->solids.empty()) return nullptr;
    const auto& solids = p->body->solids;
    if (p->body->compound && childIndex >= 0 && childIndex < static_cast<int>(solids.size()))
        return solids[childIndex];
    return solids[0];
}

// ---------------------------------------------------------------------------
// The step

void PhysicsImpl::Step(float seconds) {
    stepSeconds = seconds;
    // A step that places many objects at once (an area of blocks arriving or
    // moving away) has the broadphase find their pairs in one pass over its
    // trees during the step, not in one search of both trees per object.
    const bool many = changedColliders.size() + changedBodies.size() >= kManyPlaced;
    broadphase.m_deferedcollide = many && seconds > 0;
    Sync();
    // Trigger manifolds start empty in every step in which Bullet tests them; a
    // pair of two sleeping objects is not tested and keeps what it had.
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->hasContactResponse() && b->hasContactResponse()) continue;
        if (a->isActive() || b->isActive()) m->clearManifold();
    }
    for (auto& b : bodies) {
        b->wasActive = b->inWorld && b->body->isActive();
        b->velocityBefore = b->inWorld ? b->body->getLinearVelocity() : btVector3(0, 0, 0);
    }
    if (seconds > 0) world.stepSimulation(seconds, 0, seconds);
    broadphase.m_deferedcollide = false;
    for (ColliderEntry* e : awakeObjects) {
        e->awake = false;
        if (e->object) e->object->forceActivationState(ISLAND_SLEEPING);
    }
    awakeObjects.clear();
    WriteBack();
    ++steps;
    Report();
}

void PhysicsImpl::WriteBack() {
    for (auto& b : bodies) {
        if (!b->inWorld || b->component->isKinematic_) continue;
        if (!b->wasActive && !b->body->isActive()) continue;
        Transform& t = b->component->GetTransform();
        const btTransform& pose = b->body->getWorldTransform();
        // When the body's object holds only solids of the body, nothing there
        // needs a visit for this move: their poses follow here, and reading the
        // placement back keeps later moves by game code told.
        WatchedObject* own = b->watch;
        const bool plain = std::all_of(
            own->colliders.begin(), own->colliders.end(),
            [&](const ColliderEntry* e) { return e->body == b.get() && !e->trigger && !e->attachDirty; });
        if (plain) quiet = own;
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        quiet = nullptr;
        b->transformVersion = t.Version();
        if (!plain) continue;
        t.LocalToWorld();
        for (ColliderEntry* e : own->colliders) {
            e->transformVersion = b->transformVersion;
            e->world = pose * e->local;
        }
    }
}

}  // namespace detail

// ---------------------------------------------------------------------------
// PhysicsWorld

using detail::FromBt;
using detail::ToBt;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::PhysicsImpl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->gravity);
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    impl_->gravity = ToBt(gravity);
    // Bullet hands the new gravity only to awake bodies.
    for (auto& b : impl_->bodies) {
        if (b->inWorld && !b->component->IsKinematic()) b->body->activate(true);
    }
    impl_->world.setGravity(impl_->gravity);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    ENGINE_ASSERT(a >= 0 && a < NameTable::kMaxLayers && b >= 0 && b < NameTable::kMaxLayers,
                  "layer out of range");
    return impl_->LayersCollide(a, b);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    ENGINE_ASSERT(a >= 0 && a < NameTable::kMaxLayers && b >= 0 && b < NameTable::kMaxLayers,
                  "layer out of range");
    auto set = [&](int x, int y) {
        if (collide)
            impl_->matrix[x] |= 1u << y;
        else
            impl_->matrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->matrixChanged = true;
}

Result<void> PhysicsWorld::Configure(const reflect::Json& section, const NameTable& names) {
    Vector3 gravity(0, -9.81f, 0);
    std::array<std::uint32_t, NameTable::kMaxLayers> matrix;
    matrix.fill(0xffffffffu);
    if (!section.is_null()) {
        if (!section.is_object()) return Fail(": expected an object with \"gravity\" and \"ignore\"");
        for (auto it = section.begin(); it != section.end(); ++it) {
            if (it.key() != "gravity" && it.key() != "ignore") {
                return Fail(fmt::format("/{}: unknown key (expected gravity or ignore)", it.key()));
            }
        }
        if (section.contains("gravity")) {
            const auto& g = section["gravity"];
            if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() ||
                !g[2].is_number()) {
                return Fail("/gravity: expected three numbers");
            }
            gravity = Vector3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
        }
        if (section.contains("ignore")) {
            const auto& list = section["ignore"];
            if (!list.is_array()) return Fail("/ignore: expected a list of layer pairs");
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto& pair = list[i];
                if (!pair.is_array() || pair.size() != 2) {
                    return Fail(fmt::format("/ignore/{}: expected a pair of layer names", i));
                }
                int layer[2];
                for (std::size_t k = 0; k < 2; ++k) {
                    if (!pair[k].is_string())
                        return Fail(fmt::format("/ignore/{}/{}: expected a layer name", i, k));
                    const auto name = pair[k].get<std::string>();
                    layer[k] = name.empty() ? -1 : names.LayerIndex(name);
                    if (layer[k] < 0)
                        return Fail(fmt::format("/ignore/{}/{}: unknown layer '{}'", i, k, name));
                }
                matrix[layer[0]] &= ~(1u << layer[1]);
                matrix[layer[1]] &= ~(1u << layer[0]);
            }
        }
    }
    impl_->matrix = matrix;
    impl_->matrixChanged = true;
    SetGravity(gravity);
    return {};
}

void PhysicsWorld::Step(float seconds) {
    impl_->Step(seconds);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                bool hitTriggers) const {
    const float length = glm::length(direction);
    if (length < 1e-8f || !(maxDistance > 0)) return std::nullopt;
    const float reach = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + direction / length * reach);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        std::uint32_t mask = 0;
        bool triggers = false;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* p = detail::ProxyOf(*static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!p || p->inert || (p->trigger && !triggers)) return false;
            return (mask >> p->layer) & 1u;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(from, to);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    detail::ColliderEntry* e = impl_->ColliderOf(*cb.m_collisionObject, cb.child);
    if (!e) return std::nullopt;
    RaycastHit hit;
    hit.collider = e->component;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * reach;
    return hit;
}

std::size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size();
}
std::size_t PhysicsWorld::RigidbodyCount() const {
    return impl_->bodies.size();
}
std::uint64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}

}  // namespace engine
