// The physics world: keeps the Bullet world in step with the components, steps
// it, and turns its contact manifolds into enter and exit reports.
//
// Bullet facts this file relies on (measured with Bullet 3.24):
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
#include <limits>

#include "engine/physics/internal.h"

namespace engine {
namespace detail {

static_assert(sizeof(btScalar) == sizeof(float), "the physics module expects Bullet built with float");

namespace {

std::uint64_t ChainOf(const SceneObject& o) {
    std::uint64_t h = 1469598103934665603ull;
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        h *= 1099511628211ull;
    }
    return h;
}

Vector3 Abs(const Vector3& v) {
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

Vector3 CentreOf(const Collider& c);

bool Near(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEps = btScalar(1e-5);
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - btScalar(1)) < kEps;
}

Proxy* ProxyOf(const btCollisionObject& o) {
    return static_cast<Proxy*>(o.getUserPointer());
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

const char* KindName(const Collider& c);

}  // namespace

// ---------------------------------------------------------------------------
// Pair filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = ProxyOf(*static_cast<btCollisionObject*>(p0->m_clientObject));
    const auto* b = ProxyOf(*static_cast<btCollisionObject*>(p1->m_clientObject));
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
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsImpl::AddCollider(Collider& c) {
    ENGINE_ASSERT(!c.entry_, "a collider registers once");
    auto e = std::make_unique<ColliderEntry>();
    e->impl = this;
    e->component = &c;
    e->index = colliders.size();
    c.entry_ = e.get();
    colliders.push_back(std::move(e));
}

void PhysicsImpl::RemoveObject(ColliderEntry& e) {
    if (!e.object) return;
    if (e.object->getBroadphaseHandle()) {
        WakeAround(*e.object);
        world.removeCollisionObject(e.object.get());
    }
    e.object.reset();
}

void PhysicsImpl::RemoveCollider(Collider& c) {
    ColliderEntry* e = c.entry_;
    ENGINE_ASSERT(e && e->impl == this, "removing a collider that is not registered here");
    RemoveObject(*e);
    if (e->body) {
        std::erase(e->body->colliders, e);
        // The body's shape may point at this collider's: take it out until rebuilt.
        if (e->IsSolidOfBody()) RemoveBodyFromWorld(*e->body);
        std::erase(e->body->solids, e);
        e->body->dirty = true;
    }
    awakeObjects.erase(std::remove(awakeObjects.begin(), awakeObjects.end(), e), awakeObjects.end());
    ForgetPairs(c.Id());
    c.entry_ = nullptr;
    const std::size_t i = e->index;
    colliders[i] = std::move(colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
}

void PhysicsImpl::AddBody(Rigidbody& rb) {
    ENGINE_ASSERT(!rb.entry_, "a rigid body registers once");
    auto b = std::make_unique<BodyEntry>();
    b->impl = this;
    b->component = &rb;
    b->index = bodies.size();
    rb.entry_ = b.get();
    bodies.push_back(std::move(b));
    // Colliders at and below it may move with it from now on.
    for (Collider* c : rb.Owner().GetComponentsInChildren<Collider>()) {
        if (c->entry_) c->entry_->attachDirty = true;
    }
}

void PhysicsImpl::RemoveBodyFromWorld(BodyEntry& b) {
    if (!b.inWorld) return;
    WakeAround(*b.body);
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsImpl::RemoveBody(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    ENGINE_ASSERT(b && b->impl == this, "removing a rigid body that is not registered here");
    RemoveBodyFromWorld(*b);
    for (ColliderEntry* e : b->colliders) {
        e->body = nullptr;
        e->attachDirty = true;
        // A trigger keeps its object; until the next step it counts as static, and
        // then takes the filter of whatever it moves with now.
        if (e->object) {
            e->proxy.body = nullptr;
            e->proxy.dynamic = false;
            e->layerVersion = ~0ull;
        }
    }
    // Keep what the body's velocity was, should it come back.
    if (b->body) {
        rb.velocity_ = FromBt(b->body->getLinearVelocity());
        rb.angularVelocity_ = FromBt(b->body->getAngularVelocity()) * math::Rad2Deg;
    }
    rb.entry_ = nullptr;
    const std::size_t i = b->index;
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
}

void PhysicsImpl::ForgetPairs(ObjectId id) {
    for (auto* list : {&triggerPairs, &solidPairs}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [id](const Pair& p) { return p.a == id || p.b == id; }),
                    list->end());
    }
}

// ---------------------------------------------------------------------------
// Helpers

BodyEntry* PhysicsImpl::FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.Owner(); o; o = o->Parent()) {
        for (const auto& comp : o->Components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->entry_ && rb->entry_->impl == this) return rb->entry_;
        }
    }
    return nullptr;
}

void PhysicsImpl::SetFilter(btCollisionObject& o, const Proxy& p) const {
    o.setUserPointer(const_cast<Proxy*>(&p));
    if (btBroadphaseProxy* h = o.getBroadphaseHandle()) {
        h->m_collisionFilterGroup = static_cast<int>(1u << p.layer);
        h->m_collisionFilterMask = static_cast<int>(matrix[p.layer]);
    }
}

void PhysicsImpl::Refresh(btCollisionObject& o) {
    if (!o.getBroadphaseHandle()) return;
    world.refreshBroadphaseProxy(&o);
    world.updateSingleAabb(&o);
}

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

btCollisionObject* PhysicsImpl::Holder(const ColliderEntry& e) const {
    if (e.object) return e.object.get();
    if (e.body && e.body->inWorld && !e.body->compound && e.body->solids.size() == 1 &&
        e.body->solids[0] == &e) {
        return e.body->body.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Picking up changes

void PhysicsImpl::Reattach(ColliderEntry& e) {
    BodyEntry* nb = FindBody(*e.component);
    const bool trig = e.component->isTrigger_;
    if (nb != e.body || trig != e.trigger) {
        if (e.body) {
            auto& list = e.body->colliders;
            list.erase(std::remove(list.begin(), list.end(), &e), list.end());
            e.body->dirty = true;
        }
        if (nb) {
            nb->colliders.push_back(&e);
            nb->dirty = true;
        }
        e.body = nb;
        e.trigger = trig;
        e.layerVersion = ~0ull;  // the object's filter is set again
    }
    e.attachDirty = false;
    e.moved = true;
}

void PhysicsImpl::RebuildShape(ColliderEntry& e) {
    Collider& c = *e.component;
    if (e.shape) retiredShapes.push_back(std::move(e.shape));
    const Vector3 s = e.scale;
    const float maxScale = std::max({s.x, s.y, s.z});
    constexpr float kTiny = 1e-4f;
    switch (c.kind_) {
        case Collider::Kind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            Vector3 half = Abs(box.size_ * s) * 0.5f;
            half = glm::max(half, Vector3(kTiny));
            auto shape = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps the margin inside the box; small boxes need a smaller one.
            shape->setMargin(std::min(btScalar(0.04), btScalar(0.2f * std::min({half.x, half.y, half.z}))));
            e.shape = std::move(shape);
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(c);
            e.shape = std::make_unique<btSphereShape>(std::max(std::fabs(sphere.radius_) * maxScale, kTiny));
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = static_cast<int>(cap.direction_);
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(std::fabs(cap.radius_) * across, kTiny);
            const float h = std::max(std::fabs(cap.height_) * s[axis], 2 * r);
            const float between = h - 2 * r;
            if (axis == 0)
                e.shape = std::make_unique<btCapsuleShapeX>(r, between);
            else if (axis == 1)
                e.shape = std::make_unique<btCapsuleShape>(r, between);
            else
                e.shape = std::make_unique<btCapsuleShapeZ>(r, between);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            if (e.geometryDirty || !e.mesh) {
                if (e.mesh) retiredMeshes.push_back(std::move(e.mesh));
                std::string error;
                e.mesh = MeshShape::Build(mesh.vertices_, mesh.triangles_, error);
                if (!e.mesh && !mesh.triangles_.empty() && !e.reportedBadMesh) {
                    e.reportedBadMesh = true;
                    log::Error("physics", "mesh collider on '{}' is left out: {}", c.Owner().Path(), error);
                }
            }
            if (e.mesh) e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(&e.mesh->Shape(), ToBt(s));
            break;
        }
    }
    e.geometryDirty = false;
    if (e.IsSolidOfBody()) e.body->dirty = true;
    if (e.object) {
        if (!e.shape) {
            RemoveObject(e);
        } else {
            WakeAround(*e.object);
            e.object->setCollisionShape(e.shape.get());
            Refresh(*e.object);
            WakeAround(*e.object);
        }
    }
}

// Creates, configures, places or removes the collider's own Bullet object.
void PhysicsImpl::UpdateObject(ColliderEntry& e) {
    if (!e.NeedsObject()) {
        RemoveObject(e);
        return;
    }
    const SceneObject& owner = e.component->Owner();
    const std::uint64_t lv = owner.LayerVersion();
    bool refilter = matrixChanged || lv != e.layerVersion;
    if (!e.object) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setWorldTransform(e.world);
        refilter = true;
    }
    if (refilter) {
        e.layerVersion = lv;
        e.proxy.collider = &e;
        e.proxy.body = e.body;
        e.proxy.layer = owner.Layer();
        e.proxy.trigger = e.trigger;
        e.proxy.dynamic = e.body && !e.body->component->isKinematic_;
        e.proxy.inert = false;
        int flags = e.object->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        e.object->setCollisionFlags(flags);
        SetFilter(*e.object, e.proxy);
        if (e.object->getBroadphaseHandle()) {
            Refresh(*e.object);
        } else {
            world.addCollisionObject(e.object.get(), static_cast<int>(1u << e.proxy.layer),
                                     static_cast<int>(matrix[e.proxy.layer]));
        }
        e.moved = true;
    }
    if (e.moved) {
        const bool solidStatic = !e.trigger && !e.body;
        if (solidStatic) WakeAround(*e.object);
        e.object->setWorldTransform(e.world);
        world.updateSingleAabb(e.object.get());
        if (solidStatic) WakeAround(*e.object);
        if (!e.awake) {
            e.awake = true;
            e.object->forceActivationState(ACTIVE_TAG);
            awakeObjects.push_back(&e);
        }
    }
}

void PhysicsImpl::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.component;
    const Transform& t = c.GetTransform();
    const std::uint64_t v = t.Version();
    e.moved = v != e.transformVersion;
    if (e.moved) {
        const std::uint64_t chain = ChainOf(c.Owner());
        if (chain != e.chain) {
            e.chain = chain;
            e.attachDirty = true;
        }
    }
    if (c.isTrigger_ != e.trigger) e.attachDirty = true;
    if (e.attachDirty) Reattach(e);
    bool rescaled = false;
    if (e.moved) {
        e.transformVersion = v;
        const Vector3 lossy = t.LossyScale();
        const Vector3 s = Abs(lossy);
        if (s != e.scale) {
            e.scale = s;
            rescaled = true;
        }
        const Quaternion r = t.Rotation();
        e.world = btTransform(ToBt(r), ToBt(t.Position() + r * (CentreOf(c) * lossy)));
        if (e.IsSolidOfBody()) {
            // On the body's own object only the centre offset can change (cheaply).
            const btTransform local =
                &c.Owner() == &e.body->component->Owner()
                    ? btTransform(btQuaternion::getIdentity(), ToBt(CentreOf(c) * lossy))
                    : PoseOf(e.body->component->GetTransform()).inverse() * e.world;
            if (!Near(local, e.local)) {
                e.local = local;
                e.body->dirty = true;
            }
        }
    }
    if (e.geometryDirty || rescaled) RebuildShape(e);
    UpdateObject(e);
}

void PhysicsImpl::RebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    const Transform& t = rb.GetTransform();
    const bool existed = b.body != nullptr;
    btVector3 linear = ToBt(rb.velocity_), angular = ToBt(rb.angularVelocity_ * math::Deg2Rad);
    if (existed) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
    }
    btTransform pose =
        (existed && t.Version() == b.transformVersion) ? b.body->getWorldTransform() : PoseOf(t);
    RemoveBodyFromWorld(b);

    // The solid colliders make the body's shape, in the order of their ids.
    b.solids.clear();
    for (ColliderEntry* e : b.colliders) {
        if (!e->trigger && e->shape) b.solids.push_back(e);
    }
    // Bullet has no mesh-against-mesh test, and a mesh inside a compound shape
    // hides which collider a contact belongs to.
    const bool meshAllowed =
        rb.isKinematic_ && b.solids.size() == 1 && &b.solids[0]->component->Owner() == &rb.Owner();
    std::erase_if(b.solids, [&](ColliderEntry* e) {
        if (e->component->kind_ != Collider::Kind::Mesh || meshAllowed) return false;
        if (!e->reportedBadMesh) {
            e->reportedBadMesh = true;
            log::Error(
                "physics",
                "mesh collider on '{}' is left out: on a rigid body a mesh must be the only collider of a "
                "kinematic body, on the body's own object",
                e->component->Owner().Path());
        }
        return true;
    });
    std::sort(b.solids.begin(), b.solids.end(), [](const ColliderEntry* x, const ColliderEntry* y) {
        return x->component->Id() < y->component->Id();
    });
    btCollisionShape* shape = nullptr;
    b.compound.reset();
    b.proxy.inert = b.solids.empty();
    if (b.solids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(btScalar(0.05));
        shape = b.placeholder.get();
    } else if (b.solids.size() == 1 && &b.solids[0]->component->Owner() == &rb.Owner() &&
               CentreOf(*b.solids[0]->component) == Vector3(0)) {
        shape = b.solids[0]->shape.get();
    } else {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        const btTransform inv = PoseOf(t).inverse();
        for (ColliderEntry* e : b.solids) {
            e->local = inv * e->world;
            b.compound->addChildShape(e->local, e->shape.get());
        }
        shape = b.compound.get();
    }

    const bool kinematic = rb.isKinematic_;
    const btScalar mass = kinematic ? btScalar(0) : btScalar(std::max(rb.mass_, 0.001f));
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    if (!existed) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setDamping(std::clamp(rb.drag_, 0.0f, 1.0f), std::clamp(rb.angularDrag_, 0.0f, 1.0f));
    const auto frozen = [&](RigidbodyConstraints f) {
        return HasAny(rb.constraints_, f) ? btScalar(0) : btScalar(1);
    };
    body.setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX),
                                   frozen(RigidbodyConstraints::FreezePositionY),
                                   frozen(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(frozen(RigidbodyConstraints::FreezeRotationX),
                                    frozen(RigidbodyConstraints::FreezeRotationY),
                                    frozen(RigidbodyConstraints::FreezeRotationZ)));
    body.setFlags(rb.useGravity_ ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                 : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity_ ? gravity : btVector3(0, 0, 0));

    b.proxy.collider = nullptr;
    b.proxy.body = &b;
    b.proxy.layer = rb.Owner().Layer();
    b.proxy.trigger = false;
    b.proxy.dynamic = !kinematic;
    b.layerVersion = rb.Owner().LayerVersion();
    SetFilter(body, b.proxy);
    world.addRigidBody(&body, static_cast<int>(1u << b.proxy.layer), static_cast<int>(matrix[b.proxy.layer]));
    b.inWorld = true;
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setLinearVelocity(linear * body.getLinearFactor());
        body.setAngularVelocity(angular * body.getAngularFactor());
    }
    b.dirty = false;
    // Triggers moving with the body learn whether it is dynamic now.
    for (ColliderEntry* e : b.colliders) {
        if (e->object) e->layerVersion = ~0ull;
    }
}

void PhysicsImpl::ApplyCommands(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    btRigidBody& body = *b.body;
    const Vector3 zero(0);
    const bool any = rb.force_ != zero || rb.acceleration_ != zero || rb.impulse_ != zero ||
                     rb.velocityChange_ != zero || rb.torque_ != zero || rb.angularAcceleration_ != zero ||
                     rb.angularImpulse_ != zero || rb.angularVelocityChange_ != zero;
    if (any && !rb.isKinematic_) {
        const btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
        body.activate(true);
        body.applyCentralForce(ToBt(rb.force_ + rb.acceleration_ * mass));
        body.applyCentralImpulse(ToBt(rb.impulse_ + rb.velocityChange_ * mass));
        body.applyTorque(ToBt(rb.torque_));
        body.applyTorqueImpulse(ToBt(rb.angularImpulse_));
        const Vector3 spin =
            (rb.angularVelocityChange_ + rb.angularAcceleration_ * stepSeconds) * math::Deg2Rad;
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(spin) * body.getAngularFactor());
    }
    rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = zero;
    rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularVelocityChange_ = zero;
}

void PhysicsImpl::Sync() {
    // Move targets become transform writes first, so that the colliders below a
    // moved body follow it in this same step.
    for (auto& b : bodies) {
        Rigidbody& rb = *b->component;
        if (!rb.movePosition_ && !rb.moveRotation_) continue;
        Transform& t = rb.GetTransform();
        if (rb.movePosition_ && rb.moveRotation_) {
            t.SetPositionAndRotation(*rb.movePosition_, *rb.moveRotation_);
        } else if (rb.movePosition_) {
            t.SetPosition(*rb.movePosition_);
        } else {
            t.SetRotation(*rb.moveRotation_);
        }
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
    }
    for (std::size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        Rigidbody& rb = *b.component;
        const Transform& t = rb.GetTransform();
        const std::uint64_t v = t.Version();
        if (b.dirty || !b.inWorld) {
            RebuildBody(b);
        } else {
            if (v != b.transformVersion) {
                const btTransform pose = PoseOf(t);
                if (rb.isKinematic_) {
                    b.body->setWorldTransform(pose);
                } else {
                    WakeAround(*b.body);
                    b.body->setWorldTransform(pose);
                    b.body->setInterpolationWorldTransform(pose);
                    b.body->activate(true);
                }
                world.updateSingleAabb(b.body.get());
            }
            const std::uint64_t lv = rb.Owner().LayerVersion();
            if (lv != b.layerVersion || matrixChanged) {
                b.layerVersion = lv;
                b.proxy.layer = rb.Owner().Layer();
                SetFilter(*b.body, b.proxy);
                Refresh(*b.body);
                b.body->activate(true);
            }
        }
        b.transformVersion = v;
        ApplyCommands(b);
    }
    // Triggers of rebuilt bodies take their new filter now.
    for (auto& e : colliders) {
        if (e->object && e->layerVersion == ~0ull) UpdateObject(*e);
    }
    matrixChanged = false;
    retiredShapes.clear();
    retiredMeshes.clear();
}

// ---------------------------------------------------------------------------
// The step

void PhysicsImpl::Step(float seconds) {
    stepSeconds = seconds;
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
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        b->transformVersion = t.Version();
    }
}

// ---------------------------------------------------------------------------
// Contact reports

namespace {

struct Record {
    ObjectId a, b;
    ColliderEntry* ea;  // the collider with the lower id
    ColliderEntry* eb;
    const btPersistentManifold* manifold;
    bool aIsBody0;
    btScalar minDistance;
    bool operator<(const Record& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct Event {
    enum Kind { Exit, Enter, Collide } kind;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    Collision forA, forB;
};

}  // namespace

void PhysicsImpl::Report() {
    std::vector<Record> records;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        // Points of one manifold belong to one pair of colliders, except where a
        // compound shape is involved; map each point there.
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            ColliderEntry* e0 = ColliderOf(*m->getBody0(), pt.m_index0);
            ColliderEntry* e1 = ColliderOf(*m->getBody1(), pt.m_index1);
            if (!e0 || !e1 || e0 == e1) continue;
            Record r;
            const ObjectId i0 = e0->component->Id(), i1 = e1->component->Id();
            r.aIsBody0 = i0 < i1;
            r.a = std::min(i0, i1);
            r.b = std::max(i0, i1);
            r.ea = r.aIsBody0 ? e0 : e1;
            r.eb = r.aIsBody0 ? e1 : e0;
            r.manifold = m;
            r.minDistance = pt.getDistance();
            if (!records.empty() && records.back().manifold == m && records.back().a == r.a &&
                records.back().b == r.b) {
                records.back().minDistance = std::min(records.back().minDistance, r.minDistance);
            } else {
                records.push_back(r);
            }
        }
    }
    std::stable_sort(records.begin(), records.end());

    std::vector<Pair> triggerNow, solidNow;
    std::vector<Event> events;
    std::vector<std::pair<std::size_t, std::size_t>> solidEnters;  // record ranges of new solid pairs
    for (std::size_t i = 0; i < records.size();) {
        std::size_t j = i;
        btScalar minDistance = records[i].minDistance;
        while (j < records.size() && records[j].a == records[i].a && records[j].b == records[i].b) {
            minDistance = std::min(minDistance, records[j].minDistance);
            ++j;
        }
        const Record& r = records[i];
        Pair pair{r.a, r.b, r.ea->component, r.eb->component};
        if (r.ea->trigger || r.eb->trigger) {
            if (minDistance <= 0) triggerNow.push_back(pair);
        } else {
            const bool was = std::binary_search(solidPairs.begin(), solidPairs.end(), pair);
            if (was || minDistance <= 0) solidNow.push_back(pair);
            if (!was && minDistance <= 0) solidEnters.emplace_back(i, j);
        }
        i = j;
    }

    auto bodyOf = [](Collider* c) { return Ref<Rigidbody>(c->AttachedRigidbody()); };
    // Exits: pairs that touched and no longer do.
    for (const Pair& p : triggerPairs) {
        if (!std::binary_search(triggerNow.begin(), triggerNow.end(), p)) {
            events.push_back({Event::Exit, p.ca, p.cb, bodyOf(p.ca), bodyOf(p.cb), {}, {}});
        }
    }
    for (const Pair& p : triggerNow) {
        if (!std::binary_search(triggerPairs.begin(), triggerPairs.end(), p)) {
            events.push_back({Event::Enter, p.ca, p.cb, bodyOf(p.ca), bodyOf(p.cb), {}, {}});
        }
    }
    for (auto [from, to] : solidEnters) {
        const Record& r = records[from];
        Event ev{Event::Collide,
                 r.ea->component,
                 r.eb->component,
                 bodyOf(r.ea->component),
                 bodyOf(r.eb->component),
                 {},
                 {}};
        auto velocity = [](ColliderEntry* e) {
            return e->body && e->body->inWorld ? FromBt(e->body->velocityBefore) : Vector3(0);
        };
        const Vector3 va = velocity(r.ea), vb = velocity(r.eb);
        ev.forA.collider = ev.b;
        ev.forA.rigidbody = ev.bodyB;
        ev.forA.relativeVelocity = va - vb;
        ev.forB.collider = ev.a;
        ev.forB.rigidbody = ev.bodyA;
        ev.forB.relativeVelocity = vb - va;
        for (std::size_t k = from; k < to; ++k) {
            const Record& rk = records[k];
            for (int p = 0; p < rk.manifold->getNumContacts(); ++p) {
                const btManifoldPoint& pt = rk.manifold->getContactPoint(p);
                // The normal points from body 1 towards body 0.
                const Vector3 n0 = FromBt(pt.m_normalWorldOnB);
                const Vector3 onA = FromBt(rk.aIsBody0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                const Vector3 onB = FromBt(rk.aIsBody0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
                const Vector3 towardsA = rk.aIsBody0 ? n0 : -n0;
                ev.forA.contacts.push_back({onB, towardsA, pt.getDistance()});
                ev.forB.contacts.push_back({onA, -towardsA, pt.getDistance()});
                ev.forA.impulse += towardsA * pt.getAppliedImpulse();
                ev.forB.impulse -= towardsA * pt.getAppliedImpulse();
            }
        }
        events.push_back(std::move(ev));
    }
    triggerPairs = std::move(triggerNow);
    solidPairs = std::move(solidNow);

    // Delivery. Hooks may disable or destroy colliders, add bodies or move things;
    // what they change is picked up at the next step, and a collider that has left
    // the world meanwhile receives and causes no further reports.
    auto registered = [](const Ref<Collider>& c) { return c && c->entry_ != nullptr; };
    auto deliver = [&](const Ref<Collider>& self, const Ref<Rigidbody>& body, const Ref<Collider>& other,
                       auto&& call) {
        if (!registered(self) || !registered(other)) return;
        std::vector<Ref<Component>> targets;
        for (const auto& comp : self->Owner().Components()) targets.emplace_back(comp.get());
        if (body && &body->Owner() != &self->Owner()) {
            for (const auto& comp : body->Owner().Components()) targets.emplace_back(comp.get());
        }
        for (const auto& target : targets) {
            if (!registered(self) || !registered(other)) return;
            Component* c = target.Get();
            if (c && c->IsActiveAndEnabled()) call(*c);
        }
    };
    for (const Event& ev : events) {
        switch (ev.kind) {
            case Event::Exit:
                deliver(ev.a, ev.bodyA, ev.b, [&](Component& c) { ContactHooks::TriggerExit(c, *ev.b); });
                deliver(ev.b, ev.bodyB, ev.a, [&](Component& c) { ContactHooks::TriggerExit(c, *ev.a); });
                break;
            case Event::Enter:
                deliver(ev.a, ev.bodyA, ev.b, [&](Component& c) { ContactHooks::TriggerEnter(c, *ev.b); });
                deliver(ev.b, ev.bodyB, ev.a, [&](Component& c) { ContactHooks::TriggerEnter(c, *ev.a); });
                break;
            case Event::Collide:
                deliver(ev.a, ev.bodyA, ev.b,
                        [&](Component& c) { ContactHooks::CollisionEnter(c, ev.forA); });
                deliver(ev.b, ev.bodyB, ev.a,
                        [&](Component& c) { ContactHooks::CollisionEnter(c, ev.forB); });
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Deformable meshes

void PhysicsImpl::MeshMoved(ColliderEntry& e, std::span<const std::uint32_t> indices, std::size_t first,
                            std::span<const Vector3> positions) {
    // A mesh that is to be rebuilt anyway takes the new vertices then.
    if (!e.mesh || e.geometryDirty || !e.shape) return;
    btVector3 mn, mx;
    const bool ok = indices.empty() && !positions.empty() ? e.mesh->MoveRange(first, positions, mn, mx)
                                                          : e.mesh->Move(indices, positions, mn, mx);
    btCollisionObject* holder = Holder(e);
    if (!ok) {
        // A vertex left the tree's range: build a new tree now, so this frame still holds.
        log::Debug("physics", "mesh collider on '{}' rebuilds its tree: a vertex left its range",
                   e.component->Owner().Path());
        if (holder)
            WakeIn(holder->getBroadphaseHandle()->m_aabbMin, holder->getBroadphaseHandle()->m_aabbMax,
                   holder);
        e.geometryDirty = true;
        RebuildShape(e);
        if (e.IsSolidOfBody() && e.body->inWorld) RebuildBody(*e.body);
        retiredShapes.clear();
        retiredMeshes.clear();
        if ((holder = Holder(e))) {
            WakeIn(holder->getBroadphaseHandle()->m_aabbMin, holder->getBroadphaseHandle()->m_aabbMax,
                   holder);
        }
        return;
    }
    if (!holder) {
        // Inside a compound shape: the body is rebuilt at the next step.
        if (e.body) e.body->dirty = true;
        return;
    }
    world.updateSingleAabb(holder);
    if (mn.x() > mx.x()) return;  // no triangle uses the moved vertices
    // The changed region in world space, where bodies lose their cached contacts.
    btVector3 wmn, wmx;
    const btVector3 s = ToBt(e.scale);
    btTransformAabb(mn * s, mx * s, 0, holder->getWorldTransform(), wmn, wmx);
    WakeIn(wmn, wmx, holder, e.mesh.get());
}

// ---------------------------------------------------------------------------
// Validation

std::string PhysicsImpl::ValidateCollider(const ColliderEntry& e) const {
    const Collider& c = *e.component;
    const std::string where = fmt::format("{} on '{}'", KindName(c), c.Owner().Path());
    if (c.entry_ != &e) return where + ": the component does not point at its entry";
    if (!c.IsAlive() || !c.IsActiveAndEnabled()) return where + ": registered while not active and enabled";
    if (e.attachDirty || e.geometryDirty) return {};  // changed since the last step: picked up at the next
    if (e.body != FindBody(c)) return where + ": moves with the wrong rigid body";
    if (e.body &&
        std::find(e.body->colliders.begin(), e.body->colliders.end(), &e) == e.body->colliders.end()) {
        return where + ": missing from its rigid body's colliders";
    }
    if (e.mesh) {
        if (std::string problem = e.mesh->Validate(); !problem.empty()) return where + ": " + problem;
    }
    if (e.NeedsObject() != (e.object != nullptr))
        return where + ": has a Bullet object it should not, or lacks one";
    const bool current = c.GetTransform().Version() == e.transformVersion;
    if (e.object) {
        const btCollisionObject& o = *e.object;
        if (!o.getBroadphaseHandle()) return where + ": its object is not in the Bullet world";
        if (ProxyOf(o) != &e.proxy || e.proxy.collider != &e) return where + ": its object leads elsewhere";
        if (o.getCollisionShape() != e.shape.get()) return where + ": its object has another shape";
        if (e.trigger != !o.hasContactResponse()) return where + ": trigger flag and Bullet disagree";
        if ((e.body != nullptr) != o.isKinematicObject())
            return where + ": static or moving, Bullet disagrees";
        if (e.proxy.body != e.body) return where + ": its filter names another body";
        if (c.Owner().LayerVersion() == e.layerVersion && e.proxy.layer != c.Owner().Layer()) {
            return where + ": its filter has another layer";
        }
        if (current && !Near(o.getWorldTransform(), e.world))
            return where + ": its object is not where it is";
    }
    if (e.IsSolidOfBody() && !e.body->dirty && e.body->inWorld) {
        const auto& solids = e.body->solids;
        if (std::find(solids.begin(), solids.end(), &e) == solids.end() &&
            e.component->kind_ != Collider::Kind::Mesh) {
            return where + ": not part of its rigid body's shape";
        }
    }
    return {};
}

std::string PhysicsImpl::ValidateBody(const BodyEntry& b) const {
    const Rigidbody& rb = *b.component;
    const std::string where = fmt::format("Rigidbody on '{}'", rb.Owner().Path());
    if (rb.entry_ != &b) return where + ": the component does not point at its entry";
    if (!rb.IsAlive() || !rb.IsActiveAndEnabled()) return where + ": registered while not active and enabled";
    for (const ColliderEntry* e : b.colliders) {
        if (e->body != &b) return where + ": lists a collider that moves with another body";
    }
    if (b.dirty) return {};
    if (!b.inWorld || !b.body->getBroadphaseHandle()) return where + ": not in the Bullet world";
    const btRigidBody& body = *b.body;
    if (ProxyOf(body) != &b.proxy || b.proxy.body != &b) return where + ": its object leads elsewhere";
    if (rb.isKinematic_ != body.isKinematicObject()) return where + ": kinematic flag and Bullet disagree";
    if (rb.isKinematic_ && body.getActivationState() != DISABLE_DEACTIVATION) {
        return where + ": a kinematic body that may fall asleep";
    }
    if (!rb.isKinematic_ && std::fabs(body.getInvMass() - 1.0f / std::max(rb.mass_, 0.001f)) > 1e-3f) {
        return where + ": its mass and Bullet's disagree";
    }
    if (rb.Owner().LayerVersion() == b.layerVersion && b.proxy.layer != rb.Owner().Layer()) {
        return where + ": its filter has another layer";
    }
    if (rb.GetTransform().Version() == b.transformVersion &&
        !Near(body.getWorldTransform(), PoseOf(rb.GetTransform()))) {
        // Transforms keep floats the way they like; a millimetre is the same place.
        const btTransform& w = body.getWorldTransform();
        if ((w.getOrigin() - ToBt(rb.GetTransform().Position())).length() > 1e-3f) {
            return where + ": the body is not where its transform is";
        }
    }
    const btCollisionShape* shape = body.getCollisionShape();
    const bool holds = b.compound
                           ? shape == b.compound.get() &&
                                 static_cast<std::size_t>(b.compound->getNumChildShapes()) == b.solids.size()
                       : b.solids.size() == 1 ? shape == b.solids[0]->shape.get()
                                              : b.solids.empty() && shape == b.placeholder.get();
    if (!holds) return where + ": its shape does not hold its solid colliders";
    return {};
}

namespace {
Vector3 CentreOf(const Collider& c) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->Center();
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->Center();
    if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) return cap->Center();
    return Vector3(0);
}
const char* KindName(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return "BoxCollider";
    if (dynamic_cast<const SphereCollider*>(&c)) return "SphereCollider";
    if (dynamic_cast<const CapsuleCollider*>(&c)) return "CapsuleCollider";
    return "MeshCollider";
}
}  // namespace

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

std::string PhysicsWorld::Configure(const reflect::Json& section, const NameTable& names) {
    Vector3 gravity(0, -9.81f, 0);
    std::array<std::uint32_t, NameTable::kMaxLayers> matrix;
    matrix.fill(0xffffffffu);
    if (!section.is_null()) {
        if (!section.is_object()) return ": expected an object with \"gravity\" and \"ignore\"";
        for (auto it = section.begin(); it != section.end(); ++it) {
            if (it.key() != "gravity" && it.key() != "ignore") {
                return fmt::format("/{}: unknown key (expected gravity or ignore)", it.key());
            }
        }
        if (section.contains("gravity")) {
            const auto& g = section["gravity"];
            if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() ||
                !g[2].is_number()) {
                return "/gravity: expected three numbers";
            }
            gravity = Vector3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
        }
        if (section.contains("ignore")) {
            const auto& list = section["ignore"];
            if (!list.is_array()) return "/ignore: expected a list of layer pairs";
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto& pair = list[i];
                if (!pair.is_array() || pair.size() != 2) {
                    return fmt::format("/ignore/{}: expected a pair of layer names", i);
                }
                int layer[2];
                for (std::size_t k = 0; k < 2; ++k) {
                    if (!pair[k].is_string())
                        return fmt::format("/ignore/{}/{}: expected a layer name", i, k);
                    const auto name = pair[k].get<std::string>();
                    layer[k] = name.empty() ? -1 : names.LayerIndex(name);
                    if (layer[k] < 0) return fmt::format("/ignore/{}/{}: unknown layer '{}'", i, k, name);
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

std::string PhysicsWorld::Validate() const {
    const detail::PhysicsImpl& d = *impl_;
    std::size_t objects = 0;
    for (std::size_t i = 0; i < d.colliders.size(); ++i) {
        if (d.colliders[i]->index != i) return "a collider entry has a stale index";
        if (std::string problem = d.ValidateCollider(*d.colliders[i]); !problem.empty()) return problem;
        if (d.colliders[i]->object && d.colliders[i]->object->getBroadphaseHandle()) ++objects;
    }
    for (std::size_t i = 0; i < d.bodies.size(); ++i) {
        if (d.bodies[i]->index != i) return "a rigid-body entry has a stale index";
        if (std::string problem = d.ValidateBody(*d.bodies[i]); !problem.empty()) return problem;
        if (d.bodies[i]->inWorld) ++objects;
    }
    if (static_cast<std::size_t>(d.world.getNumCollisionObjects()) != objects) {
        return fmt::format("the Bullet world holds {} objects, the components account for {}",
                           d.world.getNumCollisionObjects(), objects);
    }
    for (const auto* list : {&d.triggerPairs, &d.solidPairs}) {
        if (!std::is_sorted(list->begin(), list->end())) return "the touching pairs are out of order";
        for (const auto& p : *list) {
            if (!p.ca->entry_ || !p.cb->entry_) return "a touching pair names a collider that has left";
            if (p.ca->Id() != p.a || p.cb->Id() != p.b || p.a >= p.b)
                return "a touching pair has the wrong ids";
        }
    }
    return {};
}

}  // namespace engine
