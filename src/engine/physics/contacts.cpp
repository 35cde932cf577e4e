// Contact reporting: the step's manifolds become touching pairs, joined by what
// fast triggers passed between the steps, compared with the last step's into
// exits and enters, and delivered to the components. The Bullet facts this
// relies on are listed in world.cpp.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/internal.h"

namespace engine::detail {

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

// Whether two convex shapes touch, margins included, as the step's own contact
// test decides it (a distance of 0 or less); the depth is not needed.
bool Touches(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btGjkEpaSolver2::sResults r;
    btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r);
    if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return r.status == btGjkEpaSolver2::sResults::Separated && r.distance <= a.getMargin() + b.getMargin();
}

PhysicsImpl::Pair MakePair(const ColliderEntry& x, const ColliderEntry& y) {
    Collider* cx = x.component;
    Collider* cy = y.component;
    if (cy->Id() < cx->Id()) std::swap(cx, cy);
    return {cx->Id(), cy->Id(), cx, cy};
}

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

    Sweep(triggerNow);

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
// Fast triggers

// Between two steps a kinematic body is taken to move evenly: its position along
// a line, its rotation the short way round, and a trigger it carries likewise
// relative to it. A trigger queued by QueueSweep is tested at poses along that
// path against what its path's box overlaps, standing where the step left it.
void PhysicsImpl::Sweep(std::vector<Pair>& touching) {
    const std::size_t found = touching.size();
    auto touchingAlready = [&](const Pair& p) {
        return std::binary_search(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(found),
                                  p) ||
               std::binary_search(triggerPairs.begin(), triggerPairs.end(), p);
    };
    std::vector<std::pair<btTransform, std::pair<btVector3, btVector3>>> poses;  // with their boxes
    for (ColliderEntry* e : sweeping) {
        const auto& s = e->sweep;
        const btCollisionShape& shape = *e->shape;
        const auto& convex = static_cast<const btConvexShape&>(shape);
        auto poseAt = [&](btScalar t) { return s.body.At(t) * s.local.At(t); };
        // The path's box: the ends' boxes, widened by how far an arc strays from its chord.
        btVector3 mn, mx, mn1, mx1;
        shape.getAabb(poseAt(0), mn, mx);
        shape.getAabb(poseAt(1), mn1, mx1);
        mn.setMin(mn1);
        mx.setMax(mx1);
        const btScalar stray =
            s.reach * (1 - std::cos(s.body.angle / 2)) + s.radius * (1 - std::cos(s.local.angle / 2));
        const btVector3 pad(stray, stray, stray);

        struct Candidates : btBroadphaseAabbCallback {
            const PhysicsImpl* impl;
            btBroadphaseProxy* self;
            std::vector<btCollisionObject*> found;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = const_cast<btBroadphaseProxy*>(proxy);
                if (other == self || !impl->filter.needBroadphaseCollision(self, other)) return true;
                auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
                if (ProxyOf(*o)->thickness > 0) found.push_back(o);
                return true;
            }
        } candidates;
        candidates.impl = this;
        candidates.self = e->object->getBroadphaseHandle();
        broadphase.aabbTest(mn - pad, mx + pad, candidates);
        // A single collider that touches already has nothing to report.
        auto onlyOf = [](const Proxy& p) -> ColliderEntry* {
            if (p.collider) return p.collider;
            return p.body && p.body->solids.size() == 1 ? p.body->solids[0] : nullptr;
        };
        btScalar thinnest = BT_LARGE_FLOAT;
        std::erase_if(candidates.found, [&](btCollisionObject* other) {
            const Proxy& p = *ProxyOf(*other);
            ColliderEntry* only = onlyOf(p);
            if (only && touchingAlready(MakePair(*e, *only))) return true;
            thinnest = std::min(thinnest, p.thickness);
            return false;
        });
        if (candidates.found.empty()) continue;
        // Poses spaced for the thinnest; thicker ones could do with fewer.
        const int count = std::min(
            kSweepPoses,
            static_cast<int>(std::ceil(s.travel / (kSweepFraction * (e->proxy.thickness + thinnest)))));
        poses.clear();
        for (int i = 1; i < count; ++i) {
            const btTransform pose = poseAt(btScalar(i) / btScalar(count));
            btVector3 pmn, pmx;
            shape.getAabb(pose, pmn, pmx);
            poses.push_back({pose, {pmn, pmx}});
        }

        for (btCollisionObject* other : candidates.found) {
            ColliderEntry* only = onlyOf(*ProxyOf(*other));
            const btBroadphaseProxy& bounds = *other->getBroadphaseHandle();
            const btCollisionShape& otherShape = *other->getCollisionShape();
            const btTransform& otherPose = other->getWorldTransform();
            std::vector<int> children;  // of the other's shape that the path touched (-1: the whole)
            for (const auto& [pose, box] : poses) {
                if (only && !children.empty()) break;
                if (!TestAabbAgainstAabb2(box.first, box.second, bounds.m_aabbMin, bounds.m_aabbMax))
                    continue;
                if (!otherShape.isCompound()) {
                    if (Touches(convex, pose, static_cast<const btConvexShape&>(otherShape), otherPose))
                        children.push_back(-1);
                    continue;
                }
                const auto& compound = static_cast<const btCompoundShape&>(otherShape);
                for (int k = 0; k < compound.getNumChildShapes(); ++k) {
                    if (std::find(children.begin(), children.end(), k) != children.end()) continue;
                    if (Touches(convex, pose, static_cast<const btConvexShape&>(*compound.getChildShape(k)),
                                otherPose * compound.getChildTransform(k)))
                        children.push_back(k);
                }
            }
            for (int child : children) {
                ColliderEntry* hit = ColliderOf(*other, child);
                if (!hit || hit == e) continue;
                const Pair pair = MakePair(*e, *hit);
                if (!touchingAlready(pair)) touching.push_back(pair);
            }
        }
    }
    sweeping.clear();
    if (touching.size() == found) return;
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
}

}  // namespace engine::detail
