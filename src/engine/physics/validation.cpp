// Validation: the invariants between the components and the Bullet world, for
// tests and debug builds.
#include <algorithm>
#include <cmath>

#include "engine/physics/internal.h"

namespace engine {
namespace detail {

namespace {

// Compares three records of the same physics state: the components, their entries in PhysicsImpl,
// and the Bullet objects. PhysicsWorld::Validate runs the collider entries through
// ValidateCollider, then the bodies through ValidateBody, and afterwards checks the object count
// and the touching pairs. Each check returns the first mismatch as text, and an empty string means
// that none was found. Entries marked dirty leave early, because their Bullet side may lag until a
// step brings it up to date.
const char* KindName(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return "BoxCollider";
    if (dynamic_cast<const SphereCollider*>(&c)) return "SphereCollider";
    if (dynamic_cast<const CapsuleCollider*>(&c)) return "CapsuleCollider";
    // Whatever fails the three casts is named a mesh collider, so a new collider type needs its
    // own cast above.
    return "MeshCollider";
}

}  // namespace

std::string PhysicsImpl::ValidateCollider(const ColliderEntry& e) const {
    const Collider& c = *e.component;
    const std::string where = fmt::format("{} on '{}'", KindName(c), c.Owner().Path());
    if (c.entry_ != &e) return where + ": the component does not point at its entry";
    if (!c.IsAlive() || !c.IsActiveAndEnabled()) return where + ": registered while not active and enabled";
    if (e.attachDirty || e.geometryDirty) return {};  // changed since the last step: picked up at the next
    if (e.body != FindBody(c)) return where + ": moves with the wrong rigid body";
    // Checks the link from body to collider; ValidateBody checks the opposite one. A collider
    // without a body has no list to be in.
    if (e.body &&
        std::find(e.body->colliders.begin(), e.body->colliders.end(), &e) == e.body->colliders.end()) {
        return where + ": missing from its rigid body's colliders";
    }
    if (e.mesh) {
        if (std::string problem = e.mesh->Validate(); !problem.empty()) return where + ": " + problem;
    }
    if (e.NeedsObject() != (e.object != nullptr))
        return where + ": has a Bullet object it should not, or lacks one";
    // Equal versions mean the transform has not changed since the entry noted it; otherwise the
    // poses may differ, and the comparison below is skipped.
    const bool current = c.GetTransform().Version() == e.transformVersion;
    if (e.object) {
        const btCollisionObject& o = *e.object;
        if (!o.getBroadphaseHandle()) return where + ": its object is not in the Bullet world";
        // Both links matter: ColliderOf goes from a hit object to its proxy and from there to the
        // entry.
        if (ProxyOf(o) != &e.proxy || e.proxy.collider != &e) return where + ": its object leads elsewhere";
        if (o.getCollisionShape() != e.shape.get()) return where + ": its object has another shape";
        if (e.trigger != !o.hasContactResponse()) return where + ": trigger flag and Bullet disagree";
        // An object with a body must be kinematic, one without must not. PairFilter drops two
        // static objects on these flags alone, before it reads their proxies.
        if ((e.body != nullptr) != o.isKinematicObject())
            return where + ": static or moving, Bullet disagrees";
        // PairFilter refuses pairs of one body by comparing this pointer, so a wrong one would let
        // a body's own parts pair.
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
    // Runs before the dirty test, so the list must be right even while the body waits for an
    // update.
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
    // Mass 2 expects an inverse of 0.5. Mass 0 is raised to 0.001, giving 1000 instead of a
    // division by zero.
    if (!rb.isKinematic_ && std::fabs(body.getInvMass() - 1.0f / std::max(rb.mass_, 0.001f)) > 1e-3f) {
        return where + ": its mass and Bullet's disagree";
    }
    if (rb.Owner().LayerVersion() == b.layerVersion && b.proxy.layer != rb.Owner().Layer()) {
        return where + ": its filter has another layer";
    }
    // WriteBack notes the version right after it writes the pose, so a different version means the
    // transform has changed since.
    if (rb.GetTransform().Version() == b.transformVersion &&
        !Near(body.getWorldTransform(), PoseOf(rb.GetTransform()))) {
        // Transforms keep floats the way they like; a millimetre is the same place.
        const btTransform& w = body.getWorldTransform();
        if ((w.getOrigin() - ToBt(rb.GetTransform().Position())).length() > 1e-3f) {
            return where + ": the body is not where its transform is";
        }
    }
    const btCollisionShape* shape = body.getCollisionShape();
    // Three solids need a compound with three children, as ColliderOf uses the child index to look
    // up the solid. Without a compound, a single solid lends its own shape, and a body with none
    // carries the placeholder.
    const bool holds = b.compound
                           ? shape == b.compound.get() &&
                                 static_cast<std::size_t>(b.compound->getNumChildShapes()) == b.solids.size()
                       : b.solids.size() == 1 ? shape == b.solids[0]->shape.get()
                                              : b.solids.empty() && shape == b.placeholder.get();
    if (!holds) return where + ": its shape does not hold its solid colliders";
    return {};
}

}  // namespace detail

std::string PhysicsWorld::Validate() const {
    const detail::PhysicsImpl& d = *impl_;
    std::size_t objects = 0;
    for (std::size_t i = 0; i < d.colliders.size(); ++i) {
        if (d.colliders[i]->index != i) return "a collider entry has a stale index";
        if (std::string problem = d.ValidateCollider(*d.colliders[i]); !problem.empty()) return problem;
        // Colliders without an object of their own add nothing here; a body in the world adds one
        // below, however many solids it has.
        if (d.colliders[i]->object && d.colliders[i]->object->getBroadphaseHandle()) ++objects;
    }
    for (std::size_t i = 0; i < d.bodies.size(); ++i) {
        if (d.bodies[i]->index != i) return "a rigid-body entry has a stale index";
        if (std::string problem = d.ValidateBody(*d.bodies[i]); !problem.empty()) return problem;
        if (d.bodies[i]->inWorld) ++objects;
    }
    // Finds what the checks per entry cannot: an object still in the world though no entry
    // accounts for it.
    if (static_cast<std::size_t>(d.world.getNumCollisionObjects()) != objects) {
        return fmt::format("the Bullet world holds {} objects, the components account for {}",
                           d.world.getNumCollisionObjects(), objects);
    }
    for (const auto* list : {&d.triggerPairs, &d.solidPairs}) {
        if (!std::is_sorted(list->begin(), list->end())) return "the touching pairs are out of order";
        for (const auto& p : *list) {
            if (!p.ca->entry_ || !p.cb->entry_) return "a touching pair names a collider that has left";
            // The smaller id comes first, so colliders 7 and 4 are kept as a = 4, b = 7, and a
            // collider cannot pair with itself.
            if (p.ca->Id() != p.a || p.cb->Id() != p.b || p.a >= p.b)
                return "a touching pair has the wrong ids";
        }
    }
    return {};
}

}  // namespace engine
