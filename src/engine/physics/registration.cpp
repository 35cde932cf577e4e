// Registration and change pick-up: components joining and leaving the world,
// and what changed since the last step (transforms, layers, trigger flags,
// shapes, rigid-body settings, moved mesh vertices) carried into the Bullet
// objects before it. The Bullet facts this relies on are listed in world.cpp.
#include <algorithm>
#include <cmath>

#include "engine/physics/internal.h"

namespace engine::detail {

namespace {

// Folds the addresses of the object and its ancestors into one number, from the object upwards.
// The same chain gives the same number, so SyncCollider can tell a reparented collider by
// comparing one stored value instead of keeping the whole chain.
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

// The least width of a shape in any direction: a box's smallest side, a
// sphere's or capsule's diameter (the box around them in their own frame is
// tight along its thinnest axis). Meshes count as 0.
btScalar ThicknessOf(const btCollisionShape& shape) {
    // The 0 matters to Recount, which does not enter widths of 0, so a mesh never becomes the
    // thinnest collider that QueueSweep measures against.
    if (shape.isConcave()) return 0;
    if (shape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        // The large start value makes the first child win the minimum. A compound without children
        // would leave it standing, so that case returns 0 instead.
        btScalar least = BT_LARGE_FLOAT;
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            least = std::min(least, ThicknessOf(*compound.getChildShape(i)));
        return compound.getNumChildShapes() > 0 ? least : 0;
    }
    btVector3 mn, mx;
    // With the identity transform the box lies along the shape's own axes. A box with half extents
    // (0.5, 1, 2) measures (1, 2, 4) and gives 1.
    shape.getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 size = mx - mn;
    return std::min({size.x(), size.y(), size.z()});
}

}  // namespace

// The centre is in the collider's own space, before scale and rotation; callers multiply it by the
// signed lossy scale. A mesh has no centre field, so its offset is zero.
Vector3 PhysicsImpl::CentreOf(const Collider& c) {
    switch (c.kind_) {
        case Collider::Kind::Box:
            return static_cast<const BoxCollider&>(c).center_;
        case Collider::Kind::Sphere:
            return static_cast<const SphereCollider&>(c).center_;
        case Collider::Kind::Capsule:
            return static_cast<const CapsuleCollider&>(c).center_;
        case Collider::Kind::Mesh:
            break;
    }
    return Vector3(0);
}

// ---------------------------------------------------------------------------
// Registration

void PhysicsImpl::AddCollider(Collider& c) {
    ENGINE_ASSERT(!c.entry_, "a collider registers once");
    auto e = std::make_unique<ColliderEntry>();
    e->impl = this;
    e->component = &c;
    // The entry knows its own slot, which lets RemoveCollider fill the gap with the last entry
    // instead of searching or shifting.
    e->index = colliders.size();
    c.entry_ = e.get();
    Watch(*e);
    // No shape or Bullet object exists yet. The entry waits in the queue, and the next Sync builds
    // both through SyncCollider.
    Queue(*e);
    colliders.push_back(std::move(e));
}

void PhysicsImpl::RemoveObject(ColliderEntry& e) {
    if (!e.object) return;
    // Waking comes before the removal, because the search starts from the object's place in the
    // world and removal takes away its broadphase handle.
    if (e.object->getBroadphaseHandle()) {
        // Nothing rests on a trigger, so a trigger's leaving wakes nobody.
        if (e.object->hasContactResponse()) WakeAround(*e.object);
        world.removeCollisionObject(e.object.get());
    }
    e.object.reset();
}

// Takes the entry out of the lists and objects that hold a raw pointer to it before the entry
// itself is destroyed at the end. A new list of ColliderEntry pointers needs its own erase here.
void PhysicsImpl::RemoveCollider(Collider& c) {
    ColliderEntry* e = c.entry_;
    ENGINE_ASSERT(e && e->impl == this, "removing a collider that is not registered here");
    // The Bullet object points at the shape without owning it, so it has to go before the shape is
    // reset further down.
    RemoveObject(*e);
    if (e->body) {
        std::erase(e->body->colliders, e);
        // The body's shape may point at this collider's: take it out until rebuilt.
        if (e->IsSolidOfBody()) RemoveBodyFromWorld(*e->body);
        std::erase(e->body->solids, e);
        e->body->dirty = true;
        Queue(*e->body);
    }
    awakeObjects.erase(std::remove(awakeObjects.begin(), awakeObjects.end(), e), awakeObjects.end());
    std::erase(sweeping, e);
    if (e->queued) std::erase(changedColliders, e);
    // The shape goes before the mesh is recycled, since a scaled mesh shape refers to the shape
    // inside the mesh.
    e->shape.reset();
    meshCache.Recycle(std::move(e->mesh));
    // With the shape gone the width comes out as 0, so this withdraws whatever the collider had
    // added to looseWidths.
    Recount(*e);
    Unwatch(e->watch, e, nullptr);
    ForgetPairs(c.Id());
    c.entry_ = nullptr;
    // The index is copied because the next line destroys the entry when another one moves into its
    // slot. With entries A, B, C, removing A puts C at slot 0 and sets its index to 0. If the
    // entry is already last, it is moved onto itself and pop_back destroys it.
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
    Watch(*b);
    Queue(*b);
    bodies.push_back(std::move(b));
    // Colliders at and below it may move with it from now on.
    for (Collider* c : rb.Owner().GetComponentsInChildren<Collider>()) {
        if (c->entry_ && c->entry_->impl == this) {
            // Adding a body changes neither the parent chain nor the trigger flag, so SyncCollider
            // would not notice it by itself. The flag forces a fresh FindBody.
            c->entry_->attachDirty = true;
            Queue(*c->entry_);
        }
    }
}

void PhysicsImpl::RemoveBodyFromWorld(BodyEntry& b) {
    // A second call does nothing, so callers need not check. The btRigidBody stays alive outside
    // the world, and RebuildBody later reads its velocity and pose.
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
        // The link is cut now because the entry is destroyed below. At the next Sync, Reattach may
        // find another body further up the chain, or none.
        e->body = nullptr;
        e->attachDirty = true;
        Queue(*e);
        // A trigger keeps its object; until the next step it counts as static, and
        // then takes the filter of whatever it moves with now.
        if (e->object) {
            // The proxy is reachable through the Bullet object's user pointer, so it must not keep
            // the address of the dying body entry.
            e->proxy.body = nullptr;
            e->proxy.dynamic = false;
            // The all-ones value stands for "unknown" and is expected to differ from a real layer
            // version, so UpdateObject fills in the proxy and flags again.
            e->layerVersion = ~0ull;
        }
    }
    // Keep what the body's velocity was, should it come back.
    if (b->body) {
        // Bullet works in radians per second and the component in degrees, so a spin of pi/2 is
        // stored as 90. RebuildBody converts it back when it creates a new btRigidBody.
        rb.velocity_ = FromBt(b->body->getLinearVelocity());
        rb.angularVelocity_ = FromBt(b->body->getAngularVelocity()) * math::Rad2Deg;
    }
    if (b->queued) std::erase(changedBodies, b);
    Unwatch(b->watch, nullptr, b);
    rb.entry_ = nullptr;
    // Same removal by swapping with the last entry as in RemoveCollider. The body has already left
    // the world, so destroying the entry and its btRigidBody leaves no pointer there.
    const std::size_t i = b->index;
    bodies[i] = std::move(bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
}

void PhysicsImpl::ForgetPairs(ObjectId id) {
    // A pair is dropped when the id stands on either side, in the trigger list and the solid list
    // alike.
    for (auto* list : {&triggerPairs, &solidPairs}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [id](const Pair& p) { return p.a == id || p.b == id; }),
                    list->end());
    }
}

void PhysicsImpl::Queue(ColliderEntry& e) {
    // The flag keeps an entry from standing in the list twice. Sync clears it before visiting the
    // entry, so a change made during the visit can queue it again at the end.
    if (e.queued) return;
    e.queued = true;
    changedColliders.push_back(&e);
}

void PhysicsImpl::Queue(BodyEntry& b) {
    if (b.queued) return;
    b.queued = true;
    changedBodies.push_back(&b);
}

void WatchedObject::PlacementChanged(SceneObject&) {
    // Moves of the object named by quiet are ignored, while other watched objects still queue
    // their components.
    if (impl->quiet != this) QueueAll();
}

void WatchedObject::QueueAll() {
    // One transform places the colliders and the body on this object, so they are all queued
    // together. Visiting one that turns out unchanged does little work.
    for (ColliderEntry* e : colliders) impl->Queue(*e);
    if (body) impl->Queue(*body);
}

namespace {
WatchedObject& WatchOf(PhysicsImpl& impl, SceneObject& o) {
    // The first component on an object creates the watcher and later ones share it. The heap
    // allocation keeps its address fixed while the map grows, which the scene object and the
    // entries' watch pointers depend on.
    auto& slot = impl.watched[&o];
    if (!slot) {
        ENGINE_ASSERT(!o.Watcher(), "a scene object with physics components is watched by something else");
        slot = std::make_unique<WatchedObject>();
        slot->impl = &impl;
        slot->object = &o;
        o.SetWatcher(slot.get());
    }
    return *slot;
}
}  // namespace

void PhysicsImpl::Watch(ColliderEntry& e) {
    e.watch = &WatchOf(*this, e.component->Owner());
    e.watch->colliders.push_back(&e);
}

void PhysicsImpl::Watch(BodyEntry& b) {
    b.watch = &WatchOf(*this, b.component->Owner());
    b.watch->body = &b;
}

void PhysicsImpl::Unwatch(WatchedObject*& watch, ColliderEntry* e, BodyEntry* b) {
    // A null watch is accepted, and the pointer is cleared through the reference at the end, so
    // repeating the call has no effect.
    if (!watch) return;
    if (e) std::erase(watch->colliders, e);
    if (b) watch->body = nullptr;
    if (watch->colliders.empty() && !watch->body) {
        // The scene object lets go of the watcher before the map destroys it; otherwise its next
        // move would call into freed memory.
        watch->object->SetWatcher(nullptr);
        watched.erase(watch->object);
    }
    watch = nullptr;
}

// ---------------------------------------------------------------------------
// Helpers

BodyEntry* PhysicsImpl::FindBody(const Collider& c) const {
    // The objects with a registered body are watched with it.
    for (const SceneObject* o = &c.Owner(); o; o = o->Parent()) {
        const auto it = watched.find(o);
        // The walk starts at the collider's own object and stops at the first hit, so the nearest
        // body wins. With bodies on a root and on its child, a collider below the child belongs to
        // the child's.
        if (it != watched.end() && it->second->body) return it->second->body;
    }
    return nullptr;
}

void PhysicsImpl::SetFilter(btCollisionObject& o, const Proxy& p) const {
    // Bullet keeps this address for as long as the object has it, so the proxy must live in an
    // entry that does not move. Entries are held by unique_ptr, so their addresses stay fixed when
    // the vectors grow.
    o.setUserPointer(const_cast<Proxy*>(&p));
    if (btBroadphaseProxy* h = o.getBroadphaseHandle()) {
        // Layer 3 gives group 8 and the mask in matrix[3]. Pairs already found are not judged
        // again by this write, which is why callers follow it with Refresh. An object not yet in
        // the world gets the same values when it is added.
        h->m_collisionFilterGroup = static_cast<int>(1u << p.layer);
        h->m_collisionFilterMask = static_cast<int>(matrix[p.layer]);
    }
}

void PhysicsImpl::Refresh(btCollisionObject& o) {
    if (!o.getBroadphaseHandle()) return;
    // Bullet drops the object's pairs and makes its broadphase proxy anew with the current group
    // and mask. The second call then sets the box with the world's contact threshold added.
    world.refreshBroadphaseProxy(&o);
    world.updateSingleAabb(&o);
}

btCollisionObject* PhysicsImpl::Holder(const ColliderEntry& e) const {
    // Finds the Bullet object that carries this collider's shape directly: its own, or the body's
    // when the shape is used without a compound. Null means there is no such object, so MeshMoved
    // cannot update it in place.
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
    // A changed trigger flag counts as well, even under the same body: the entry is taken out and
    // put back, and the body is marked dirty so that its shape gains or loses this collider.
    if (nb != e.body || trig != e.trigger) {
        if (e.body) {
            auto& list = e.body->colliders;
            list.erase(std::remove(list.begin(), list.end(), &e), list.end());
            e.body->dirty = true;
            Queue(*e.body);
        }
        if (nb) {
            nb->colliders.push_back(&e);
            nb->dirty = true;
            Queue(*nb);
        }
        e.body = nb;
        e.trigger = trig;
        e.layerVersion = ~0ull;  // the object's filter is set again
    }
    e.attachDirty = false;
    // Even with an unchanged transform, the pose and the offset within the new body must be worked
    // out again, and SyncCollider does that only for a moved entry.
    e.moved = true;
}

void PhysicsImpl::RebuildShape(ColliderEntry& e) {
    Collider& c = *e.component;
    // The Bullet object or the body's compound may still point at the old shape. It is kept until
    // they have been given the new one, then freed by Sync or MeshMoved.
    if (e.shape) retiredShapes.push_back(std::move(e.shape));
    const Vector3 s = e.scale;
    // A sphere cannot stretch along one axis, so it takes the largest scale: radius 0.5 at scale
    // (1, 3, 2) becomes 1.5.
    const float maxScale = std::max({s.x, s.y, s.z});
    constexpr float kTiny = 1e-4f;
    switch (c.kind_) {
        case Collider::Kind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            Vector3 half = Abs(box.size_ * s) * 0.5f;
            // A side of size 0 still gets a half width of 0.0001, so the box never becomes fully
            // flat. For half extents (1, 1, 0.05) the margin below is 0.2 * 0.05 = 0.01 rather
            // than 0.04.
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
            // The two axes across the capsule follow its own, wrapping round: for axis 1 they are
            // 2 and 0. The larger of their scales widens the radius.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(std::fabs(cap.radius_) * across, kTiny);
            // Bullet wants the distance between the cap centres, not the full height. Radius 0.5
            // and height 2 give 1. A height of 0.6 is raised to 1 and gives 0, a plain sphere, so
            // the distance is never negative.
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
            // A change of scale alone keeps the tree, because the scaled shape made below only
            // wraps it.
            if (e.geometryDirty || !e.mesh) {
                if (e.mesh) retiredMeshes.push_back(std::move(e.mesh));
                std::string error;
                bool copied = false;
                e.mesh = meshCache.Build(mesh.vertices_, mesh.triangles_, error, copied);
                if (copied)
                    log::Debug("physics", "mesh collider on '{}' copies a tree built before",
                               c.Owner().Path());
                // An empty triangle list is not reported. The flag limits the report to once per
                // collider, even if the bad mesh is built again.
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
    e.proxy.thickness = e.shape ? ThicknessOf(*e.shape) : 0;
    e.radius = 0;
    if (e.shape) {
        btVector3 centre;
        e.shape->getBoundingSphere(centre, e.radius);
        // The bounding sphere need not be centred on the shape's origin, so the offset is added.
        // The result bounds the distance of a point from that origin, which QueueSweep multiplies
        // by the turn.
        e.radius += centre.length();
    }
    if (e.IsSolidOfBody()) {
        e.body->dirty = true;
        Queue(*e.body);
    }
    if (e.object) {
        // Without a shape the object cannot stay in the world, and the shape it still points at is
        // about to be freed.
        if (!e.shape) {
            RemoveObject(e);
        } else {
            // The first call wakes what lies around the old bounds and the second what lies around
            // the new ones, so neighbours respond whether the shape shrank or grew.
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
    const SceneObject& holder = e.component->Owner();
    const std::uint64_t lv = holder.LayerVersion();
    // One test covers a changed layer, a changed matrix and the all-ones mark left by Reattach,
    // RemoveBody and RebuildBody.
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
        e.proxy.layer = holder.Layer();
        e.proxy.trigger = e.trigger;
        e.proxy.dynamic = e.body && !e.body->component->isKinematic_;
        e.proxy.inert = false;
        // The three flags are cleared first because the trigger flag or the body may have changed
        // since they were last set.
        int flags = e.object->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // An object belonging to a body moves with that body's transform and so is kinematic. One
        // without a body is static.
        flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        e.object->setCollisionFlags(flags);
        SetFilter(*e.object, e.proxy);
        if (e.object->getBroadphaseHandle()) {
            Refresh(*e.object);
        } else {
            world.addCollisionObject(e.object.get(), static_cast<int>(1u << e.proxy.layer),
                                     static_cast<int>(matrix[e.proxy.layer]));
        }
        // Makes the block below run, so a new or refiltered object also gets its pose, its box and
        // an active state.
        e.moved = true;
    }
    if (e.moved) {
        const bool solidStatic = !e.trigger && !e.body;
        // Bodies may be asleep against the old place or lie in the new one, so a solid static
        // collider wakes its surroundings before and after the move.
        if (solidStatic) WakeAround(*e.object);
        e.object->setWorldTransform(e.world);
        if (e.swept) {
            // Its pairs in the broadphase now hold whatever its path met; the step's
            // own box update keeps them (see Sweep).
            broadphase.setAabb(e.object->getBroadphaseHandle(), e.sweep.boxMin, e.sweep.boxMax, &dispatcher);
        } else {
            world.updateSingleAabb(e.object.get());
        }
        if (solidStatic) WakeAround(*e.object);
        if (!e.awake) {
            // The flag keeps the entry from being listed in awakeObjects twice.
            e.awake = true;
            e.object->forceActivationState(ACTIVE_TAG);
            awakeObjects.push_back(&e);
        }
    }
}

void PhysicsImpl::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.component;
    const Transform& t = c.GetTransform();
    t.LocalToWorld();  // read, so that the next move is told (see ObjectWatcher)
    const std::uint64_t v = t.Version();
    e.moved = v != e.transformVersion;
    if (e.moved) {
        // The parent chain is hashed only after the transform's version changed, so visits for
        // other reasons skip the walk up the tree.
        const std::uint64_t chain = ChainOf(c.Owner());
        if (chain != e.chain) {
            e.chain = chain;
            e.attachDirty = true;
        }
    }
    if (c.isTrigger_ != e.trigger) e.attachDirty = true;
    // Carried by the kinematic body it moved with in the last step, as the same shape.
    const bool carried = e.moved && !e.attachDirty && !e.geometryDirty && e.object && e.trigger && e.body &&
                         e.body->inWorld && !e.body->dirty && e.body->component->isKinematic_;
    // The old pose is saved before it is overwritten below, since the sweep needs both ends of the
    // movement.
    const btTransform from = e.world;
    const btQuaternion fromRotation = e.rotation;
    if (e.attachDirty) Reattach(e);
    bool rescaled = false;
    if (e.moved) {
        e.transformVersion = v;
        const Vector3 lossy = t.LossyScale();
        // Shapes take sizes without sign, while the centre keeps the sign of a mirrored scale.
        // Centre (1, 0, 0) at scale (-2, 1, 1) gives an offset of (-2, 0, 0) and a width scale of
        // 2.
        const Vector3 s = Abs(lossy);
        if (s != e.scale) {
            e.scale = s;
            rescaled = true;
        }
        const Quaternion r = t.Rotation();
        e.rotation = ToBt(r);
        e.world = btTransform(e.rotation, ToBt(t.Position() + r * (CentreOf(c) * lossy)));
        if (e.IsSolidOfBody()) {
            // On the body's own object only the centre offset can change (cheaply).
            const bool own = &c.Owner() == &e.body->component->Owner();
            const btVector3 offset = ToBt(CentreOf(c) * lossy);
            const btTransform local = own ? btTransform(btQuaternion::getIdentity(), offset)
                                          : PoseOf(e.body->component->GetTransform()).inverse() * e.world;
            constexpr btScalar kEps = btScalar(1e-5);
            // When a body moves with its children, their poses relative to it stay the same apart
            // from rounding. The tolerance keeps such a move from rebuilding the body each time.
            if (own ? (offset - e.local.getOrigin()).length2() > kEps * kEps : !Near(local, e.local)) {
                e.local = local;
                e.body->dirty = true;
                Queue(*e.body);
            }
        }
    }
    // This precedes UpdateObject, which reads the swept flag to choose the broadphase box. A
    // rescaled trigger is not swept, because its shape differs between the two ends.
    if (carried && !rescaled) QueueSweep(e, from, fromRotation);
    if (e.geometryDirty || rescaled) RebuildShape(e);
    UpdateObject(e);
    Recount(e);
}

void PhysicsImpl::Recount(ColliderEntry& e) {
    // looseWidths counts how many colliders have each width, leaving out those on kinematic
    // bodies. Its first key is the thinnest. The entry remembers what it added, so exactly that
    // key is withdrawn: with two colliders of 0.5 and one of 2, removing a 0.5 leaves 0.5 in
    // place.
    const bool loose = !e.body || !e.body->component->isKinematic_;
    const btScalar width = e.shape && loose ? e.proxy.thickness : btScalar(0);
    if (width == e.counted) return;
    if (e.counted > 0) {
        const auto it = looseWidths.find(e.counted);
        if (--it->second == 0) looseWidths.erase(it);
    }
    if (width > 0) ++looseWidths[width];
    e.counted = width;
}

void PhysicsImpl::QueueSweep(ColliderEntry& e, const btTransform& from, const btQuaternion& fromRotation) {
    if (!e.shape->isConvex()) return;  // a mesh is tested where the step ends only
    // A point of the shape goes about as far as the origin's arc (its chord
    // lengthened by the turn) plus the turn about the origin. No farther than the
    // trigger and the thinnest collider it could pass are wide together, a pass
    // through that collider cannot fall between the step's ends.
    const btScalar turn = AngleBetween(fromRotation, e.rotation);
    const btScalar chord = (e.world.getOrigin() - from.getOrigin()).length();
    // The ratio of an arc to its chord is half the turn over its sine: about 1.11 for a quarter
    // turn. For tiny turns it is taken as 1, which also avoids dividing zero by zero.
    const btScalar arc = turn > btScalar(1e-4) ? turn / 2 / std::sin(turn / 2) : btScalar(1);
    const btScalar thinnest = looseWidths.empty() ? BT_LARGE_FLOAT : looseWidths.begin()->first;
    // Take a trigger 1 wide and a thinnest collider of 0.2: a straight move of 1.1 needs no sweep
    // and one of 1.3 does. With no widths counted the limit is huge, so nothing is swept.
    if (chord * arc + turn * e.radius <= e.proxy.thickness + thinnest) return;
    auto& s = e.sweep;
    s.from = from;
    s.to = e.world;
    // This works because Sync visits colliders before bodies: the Bullet body still has its old
    // pose while the transform already holds the new one.
    s.bodyFrom = e.body->body->getWorldTransform();  // where the last step had it
    const btTransform bodyTo = PoseOf(e.body->component->GetTransform());
    // The farthest a point of the shape may lie from the body's origin, taken at whichever end is
    // greater.
    s.reach = std::max((from.getOrigin() - s.bodyFrom.getOrigin()).length(),
                       (e.world.getOrigin() - bodyTo.getOrigin()).length()) +
              e.radius;
    // An arc of radius r over an angle a bulges r * (1 - cos(a / 2)) from its chord; this solves
    // for the angle whose bulge is kSweepStray. If that were a hundredth of the reach, the angle
    // would be about 0.28 radians. The lower bound of 0 caps it at half a turn.
    s.spanTurn = 2 * std::acos(std::max(btScalar(0), 1 - kSweepStray / s.reach));
    // The box the whole path stays in, for the broadphase to find what it meets.
    const btScalar stray = s.reach * (1 - std::cos(turn / 2));
    btVector3 mn, mx, mn1, mx1;
    e.shape->getAabb(from, mn, mx);
    e.shape->getAabb(e.world, mn1, mx1);
    mn.setMin(mn1);
    mx.setMax(mx1);
    const btScalar grow = stray + gContactBreakingThreshold;
    s.boxMin = mn - btVector3(grow, grow, grow);
    s.boxMax = mx + btVector3(grow, grow, grow);
    e.swept = true;
    sweeping.push_back(&e);
}

void PhysicsImpl::RebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    const Transform& t = rb.GetTransform();
    const bool existed = b.body != nullptr;
    btVector3 linear = ToBt(rb.velocity_), angular = ToBt(rb.angularVelocity_ * math::Deg2Rad);
    // An existing body's velocity is taken from Bullet, since the component's fields may be older.
    // They serve only for a newly created one.
    if (existed) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
    }
    // If the transform has not changed since the last visit, Bullet's own pose is kept instead of
    // one converted from the transform.
    btTransform pose =
        (existed && t.Version() == b.transformVersion) ? b.body->getWorldTransform() : PoseOf(t);
    RemoveBodyFromWorld(b);

    // The solid colliders make the body's shape, in the order of their ids.
    b.solids.clear();
    for (ColliderEntry* e : b.colliders) {
        // Triggers and colliders without a shape stay in the body's colliders but add nothing to
        // its form.
        if (!e->trigger && e->shape) b.solids.push_back(e);
    }
    // Bullet has no mesh-against-mesh test, and a mesh inside a compound shape
    // hides which collider a contact belongs to.
    const bool meshAllowed =
        rb.isKinematic_ && b.solids.size() == 1 && &b.solids[0]->component->Owner() == &rb.Owner();
    // The permission was settled before anything is erased. A kinematic body with a mesh and a box
    // has two solids, so the mesh is dropped and the box stays.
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
    // A body without solids is marked inert and gets a small sphere, because Bullet needs a shape
    // even for a body that has none.
    b.proxy.inert = b.solids.empty();
    b.proxy.thickness = b.solids.empty() ? 0 : BT_LARGE_FLOAT;
    for (const ColliderEntry* e : b.solids)
        b.proxy.thickness = std::min(b.proxy.thickness, e->proxy.thickness);
    if (b.solids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(btScalar(0.05));
        shape = b.placeholder.get();
    } else if (b.solids.size() == 1 && &b.solids[0]->component->Owner() == &rb.Owner() &&
               CentreOf(*b.solids[0]->component) == Vector3(0)) {
        shape = b.solids[0]->shape.get();
    } else {
        // The false turns off the compound's own bounding tree, and the count reserves room for
        // the children.
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        const btTransform inv = PoseOf(t).inverse();
        for (ColliderEntry* e : b.solids) {
            // Both poses come from transforms, so the offset is consistent even when the body
            // keeps Bullet's pose. It is stored for SyncCollider to compare with later.
            e->local = inv * e->world;
            b.compound->addChildShape(e->local, e->shape.get());
        }
        shape = b.compound.get();
    }

    const bool kinematic = rb.isKinematic_;
    // Bullet treats mass 0 as immovable, so a dynamic body is kept at 0.001 or more.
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
    // Bullet derives a kinematic body's velocity from the gap between these two poses. Setting
    // both keeps a rebuild from looking like a movement.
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
    // Without this flag, addRigidBody below would overwrite the body's gravity with the world's.
    // The gravity itself is set after the mass, because Bullet turns it into a force using that
    // mass.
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
        // The factors are applied again so that a newly frozen axis loses its old speed: (1, -3,
        // 0) with Y frozen becomes (1, 0, 0).
        body.setLinearVelocity(linear * body.getLinearFactor());
        body.setAngularVelocity(angular * body.getAngularFactor());
    }
    b.dirty = false;
    // Triggers moving with the body learn whether it is dynamic now.
    for (ColliderEntry* e : b.colliders) {
        if (e->object) e->layerVersion = ~0ull;
        // The body may have switched between kinematic and dynamic, which decides whether its
        // colliders count in looseWidths.
        Recount(*e);
    }
}

void PhysicsImpl::ApplyCommands(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    btRigidBody& body = *b.body;
    const Vector3 zero(0);
    const bool any = rb.force_ != zero || rb.acceleration_ != zero || rb.impulse_ != zero ||
                     rb.velocityChange_ != zero || rb.torque_ != zero || rb.angularAcceleration_ != zero ||
                     rb.angularImpulse_ != zero || rb.angularVelocityChange_ != zero;
    // Activation depends on there being a command; otherwise a mere visit would keep a resting
    // body awake.
    if (any && !rb.isKinematic_) {
        const btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
        body.activate(true);
        // Bullet divides the force by the mass, so an acceleration is multiplied by it first. With
        // mass 2, force 4 and acceleration 3 the sum is 10, which gives 5: 2 from the force and 3
        // from the acceleration.
        body.applyCentralForce(ToBt(rb.force_ + rb.acceleration_ * mass));
        body.applyCentralImpulse(ToBt(rb.impulse_ + rb.velocityChange_ * mass));
        body.applyTorque(ToBt(rb.torque_));
        body.applyTorqueImpulse(ToBt(rb.angularImpulse_));
        // Added straight to the velocity, so the inertia plays no part. An angular acceleration of
        // 90 degrees over a step of 0.02 seconds adds 1.8 degrees per second, converted to radians
        // here.
        const Vector3 spin =
            (rb.angularVelocityChange_ + rb.angularAcceleration_ * stepSeconds) * math::Deg2Rad;
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(spin) * body.getAngularFactor());
    }
    // Cleared for kinematic bodies too, so commands given meanwhile do not pile up and act at once
    // when the body becomes dynamic.
    rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = zero;
    rb.torque_ = rb.angularAcceleration_ = rb.angularImpulse_ = rb.angularVelocityChange_ = zero;
}

void PhysicsImpl::SyncBody(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    const Transform& t = rb.GetTransform();
    t.LocalToWorld();  // read, so that the next move is told (see ObjectWatcher)
    const std::uint64_t v = t.Version();
    // A rebuild also takes over the current pose and layer, so the finer updates below are
    // skipped.
    if (b.dirty || !b.inWorld) {
        RebuildBody(b);
    } else {
        if (v != b.transformVersion) {
            const btTransform pose = PoseOf(t);
            if (rb.isKinematic_) {
                // The interpolation pose is left at the old place on purpose: Bullet works out the
                // velocity of a kinematic body from the difference. A teleported dynamic body gets
                // both poses, so the jump adds no such motion.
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
    // Stored only now, because RebuildBody compares the previous value to decide which pose to
    // keep.
    b.transformVersion = v;
    ApplyCommands(b);
}

void PhysicsImpl::Sync() {
    if (matrixChanged) {
        // A changed matrix can affect the mask of any object, so everything is visited once.
        for (auto& e : colliders) Queue(*e);
        for (auto& b : bodies) Queue(*b);
    }
    // Move targets become transform writes first, so that the colliders below a
    // moved body follow it in this same step (the writes queue them).
    for (std::size_t i = 0; i < changedBodies.size(); ++i) {
        // The loop goes by index because a transform write may queue bodies further down, which
        // lengthens the list and may move its storage.
        Rigidbody& rb = *changedBodies[i]->component;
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
    // Colliders first: they decide which bodies must be rebuilt.
    std::size_t nc = 0;
    for (; nc < changedColliders.size(); ++nc) {
        // Cleared before the visit, so an entry queued again during this loop lands at the end and
        // is visited in the same pass.
        changedColliders[nc]->queued = false;
        SyncCollider(*changedColliders[nc]);
    }
    std::vector<BodyEntry*>& rebuilt = rebuiltBodies;
    rebuilt.clear();
    std::size_t nb = 0;
    for (; nb < changedBodies.size(); ++nb) {
        BodyEntry& b = *changedBodies[nb];
        b.queued = false;
        // Noted before SyncBody, which clears the dirty mark.
        if (b.dirty || !b.inWorld) rebuilt.push_back(&b);
        SyncBody(b);
    }
    // Triggers of rebuilt bodies take their new filter now.
    for (BodyEntry* b : rebuilt) {
        for (ColliderEntry* e : b->colliders) {
            if (e->object && e->layerVersion == ~0ull) UpdateObject(*e);
        }
    }
    // What the visits queued again waits for the next step.
    changedColliders.erase(changedColliders.begin(),
                           changedColliders.begin() + static_cast<std::ptrdiff_t>(nc));
    changedBodies.erase(changedBodies.begin(), changedBodies.begin() + static_cast<std::ptrdiff_t>(nb));
    // Cleared after the visits, since UpdateObject and SyncBody both read it.
    matrixChanged = false;
    // By now objects and bodies have their new shapes. The old shapes go before the old meshes,
    // which they refer to.
    retiredShapes.clear();
    for (auto& m : retiredMeshes) meshCache.Recycle(std::move(m));
    retiredMeshes.clear();
}

// ---------------------------------------------------------------------------
// Deformable meshes

void PhysicsImpl::MeshMoved(ColliderEntry& e, std::span<const std::uint32_t> indices, std::size_t first,
                            std::span<const Vector3> positions) {
    // A mesh that is to be rebuilt anyway takes the new vertices then.
    if (!e.mesh || e.geometryDirty || !e.shape) return;
    btVector3 mn, mx;
    // With no indices, the positions replace a continuous run starting at first; otherwise each
    // index names the vertex to move. Both report the changed box in the mesh's own space.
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
        // Without this mark RebuildShape would keep the existing tree and only wrap it again.
        e.geometryDirty = true;
        RebuildShape(e);
        // Done at once rather than left to Sync, because the body would otherwise still point at
        // the shape freed on the next line.
        if (e.IsSolidOfBody() && e.body->inWorld) RebuildBody(*e.body);
        retiredShapes.clear();
        for (auto& m : retiredMeshes) meshCache.Recycle(std::move(m));
    retiredMeshes.clear();
        // Looked up again, since the rebuild may have removed the collider's object or changed how
        // the body holds its shape.
        if ((holder = Holder(e))) {
            WakeIn(holder->getBroadphaseHandle()->m_aabbMin, holder->getBroadphaseHandle()->m_aabbMax,
                   holder);
        }
        return;
    }
    if (mn.x() > mx.x()) return;  // nothing moved, or no triangle uses what moved
    if (!holder) {
        // Inside a compound shape: the body is rebuilt at the next step.
        if (e.body) {
            e.body->dirty = true;
            Queue(*e.body);
        }
        return;
    }
    world.updateSingleAabb(holder);
    // A surface that stays where it was away from the moved vertices changes only
    // round them, however far their triangles reach.
    if (static_cast<const MeshCollider*>(e.component)->keepsSurface) e.mesh->MovedVertexBox(mn, mx);
    // The changed region in world space, where bodies lose their cached contacts.
    btVector3 wmn, wmx;
    const btVector3 s = ToBt(e.scale);
    // The scale has no negative parts, so the scaled corners stay in order as lower and upper
    // before they are turned into world space.
    btTransformAabb(mn * s, mx * s, 0, holder->getWorldTransform(), wmn, wmx);
    WakeIn(wmn, wmx, holder, e.mesh.get());
}

}  // namespace engine::detail
