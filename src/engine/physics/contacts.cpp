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
    std::size_t order;  // as found, so that sorting keeps it within a pair
    bool operator<(const Record& o) const {
        return a != o.a ? a < o.a : b != o.b ? b < o.b : order < o.order;
    }
};

struct Event {
    enum Kind { Exit, Enter, Collide } kind;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    Collision forA, forB;
};

// A convex shape at two poses and everything between, as one convex shape in the
// frame of the first pose: its support is the farther of the two poses' supports,
// and its margin the shape's own plus how far the motion strays from straight.
class SweptHull final : public btConvexInternalShape {
public:
    SweptHull(const btConvexShape& shape, const btTransform& from, const btTransform& to, btScalar stray)
        : shape_(&shape), toSecond_(from.inverse() * to) {
        m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
        setMargin(shape.getMargin() + stray);
    }
    btVector3 localGetSupportingVertexWithoutMargin(const btVector3& d) const override {
        const btVector3 first = shape_->localGetSupportVertexWithoutMarginNonVirtual(d);
        const btVector3 second =
            toSecond_(shape_->localGetSupportVertexWithoutMarginNonVirtual(d * toSecond_.getBasis()));
        return d.dot(first) >= d.dot(second) ? first : second;
    }
    void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* d, btVector3* out,
                                                           int count) const override {
        for (int i = 0; i < count; ++i) out[i] = localGetSupportingVertexWithoutMargin(d[i]);
    }
    void getAabb(const btTransform& t, btVector3& min, btVector3& max) const override {
        btVector3 min2, max2;
        shape_->getAabb(t, min, max);
        shape_->getAabb(t * toSecond_, min2, max2);
        const btScalar grow = getMargin() - shape_->getMargin();
        min.setMin(min2);
        max.setMax(max2);
        min -= btVector3(grow, grow, grow);
        max += btVector3(grow, grow, grow);
    }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
    const char* getName() const override { return "SweptHull"; }

private:
    const btConvexShape* shape_;
    btTransform toSecond_;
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

struct PhysicsImpl::ReportScratch {
    std::vector<Record> records;
    std::vector<Pair> triggerNow, solidNow;
    std::vector<Event> events;
    std::vector<std::pair<std::size_t, std::size_t>> solidEnters;  // record ranges of new solid pairs
    std::vector<Ref<Component>> targets;
    std::vector<std::pair<ColliderEntry*, const btCollisionObject*>> met;  // by Sweep
};

void PhysicsImpl::ScratchDeleter::operator()(ReportScratch* s) const {
    delete s;
}

void PhysicsImpl::Report() {
    if (!scratch) scratch.reset(new ReportScratch());
    auto& records = scratch->records;
    records.clear();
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
                r.order = records.size();
                records.push_back(r);
            }
        }
    }
    std::sort(records.begin(), records.end());

    auto& triggerNow = scratch->triggerNow;
    auto& solidNow = scratch->solidNow;
    auto& events = scratch->events;
    auto& solidEnters = scratch->solidEnters;
    triggerNow.clear();
    solidNow.clear();
    events.clear();
    solidEnters.clear();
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
    triggerPairs.swap(triggerNow);
    solidPairs.swap(solidNow);

    // Delivery. Hooks may disable or destroy colliders, add bodies or move things;
    // what they change is picked up at the next step, and a collider that has left
    // the world meanwhile receives and causes no further reports.
    auto registered = [](const Ref<Collider>& c) { return c && c->entry_ != nullptr; };
    auto deliver = [&](const Ref<Collider>& self, const Ref<Rigidbody>& body, const Ref<Collider>& other,
                       auto&& call) {
        if (!registered(self) || !registered(other)) return;
        auto& targets = scratch->targets;
        targets.clear();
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
    // The lists keep their memory, not their references.
    events.clear();
    scratch->targets.clear();
}

// ---------------------------------------------------------------------------
// Fast triggers

// Between two steps a kinematic body is taken to move evenly (see Motion), and a
// trigger it carries likewise relative to it. The trigger's path is cut into
// spans short enough that no point strays from its chord by more than
// kSweepStray; what a span covers lies within the hull of the trigger at the
// span's two ends, widened by that stray, and is tested against each collider
// that the path's box met in the broadphase (QueueSweep widened the trigger's
// box to it), standing where the step left it.
void PhysicsImpl::Sweep(std::vector<Pair>& touching) {
    if (sweeping.empty()) return;
    // What the paths' boxes met, by trigger.
    auto& met = scratch->met;
    met.clear();
    const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        for (auto [self, other] : {std::pair{o0, o1}, std::pair{o1, o0}}) {
            const Proxy* p = ProxyOf(*self);
            if (!p || !p->collider || !p->collider->swept) continue;
            // Static, or on a dynamic body (two moving things are tested where the
            // step ends); meshes are left out.
            const Proxy& q = *ProxyOf(*other);
            if (q.thickness > 0 && (!q.body || q.dynamic)) met.emplace_back(p->collider, other);
        }
    }
    std::sort(met.begin(), met.end());

    const std::size_t found = touching.size();
    auto touchingAlready = [&](const Pair& p) {
        return std::binary_search(touching.begin(), touching.begin() + static_cast<std::ptrdiff_t>(found),
                                  p) ||
               std::binary_search(triggerPairs.begin(), triggerPairs.end(), p);
    };
    // A single collider that touches already has nothing to report.
    auto onlyOf = [](const Proxy& p) -> ColliderEntry* {
        if (p.collider) return p.collider;
        return p.body && p.body->solids.size() == 1 ? p.body->solids[0] : nullptr;
    };
    struct Span {
        btTransform from;
        SweptHull hull;
        btVector3 min, max;
    };
    std::vector<Span> spans;
    std::vector<int> children;  // of a collider's shape that a path touched (-1: the whole)
    for (std::size_t i = 0; i < met.size();) {
        ColliderEntry& e = *met[i].first;
        std::size_t end = i;
        while (end < met.size() && met[end].first == &e) ++end;
        const auto& s = e.sweep;
        const auto& convex = static_cast<const btConvexShape&>(*e.shape);
        spans.clear();
        for (; i < end; ++i) {
            if (i > 0 && met[i] == met[i - 1]) continue;
            const btCollisionObject& other = *met[i].second;
            ColliderEntry* only = onlyOf(*ProxyOf(other));
            if (only && touchingAlready(MakePair(e, *only))) continue;
            if (spans.empty()) {
                // Cut the path only once something may need it.
                const btTransform& bodyTo = e.body->body->getWorldTransform();
                const Motion body(s.bodyFrom, bodyTo);
                const Motion local(s.bodyFrom.inverse() * s.from, bodyTo.inverse() * s.to);
                const int count = std::clamp(
                    static_cast<int>(std::ceil((body.angle + local.angle) / s.spanTurn)), 1, kSweepSpans);
                const btScalar stray = s.reach * (1 - std::cos(body.angle / btScalar(2 * count))) +
                                       e.radius * (1 - std::cos(local.angle / btScalar(2 * count)));
                btTransform a = s.from;
                for (int k = 1; k <= count; ++k) {
                    const btScalar t = btScalar(k) / btScalar(count);
                    const btTransform b = k == count ? s.to : body.At(t) * local.At(t);
                    Span span{a, SweptHull(convex, a, b, stray), {}, {}};
                    span.hull.getAabb(a, span.min, span.max);
                    spans.push_back(span);
                    a = b;
                }
            }
            const btBroadphaseProxy& bounds = *other.getBroadphaseHandle();
            const btCollisionShape& otherShape = *other.getCollisionShape();
            const btTransform& otherPose = other.getWorldTransform();
            children.clear();
            for (const Span& span : spans) {
                if (only && !children.empty()) break;
                if (!TestAabbAgainstAabb2(span.min, span.max, bounds.m_aabbMin, bounds.m_aabbMax)) continue;
                if (!otherShape.isCompound()) {
                    if (Touches(span.hull, span.from, static_cast<const btConvexShape&>(otherShape),
                                otherPose))
                        children.push_back(-1);
                    continue;
                }
                const auto& compound = static_cast<const btCompoundShape&>(otherShape);
                for (int k = 0; k < compound.getNumChildShapes(); ++k) {
                    if (std::find(children.begin(), children.end(), k) != children.end()) continue;
                    if (Touches(span.hull, span.from,
                                static_cast<const btConvexShape&>(*compound.getChildShape(k)),
                                otherPose * compound.getChildTransform(k)))
                        children.push_back(k);
                }
            }
            for (int child : children) {
                ColliderEntry* hit = ColliderOf(other, child);
                if (!hit || hit == &e) continue;
                const Pair pair = MakePair(e, *hit);
                if (!touchingAlready(pair)) touching.push_back(pair);
            }
        }
    }
    for (ColliderEntry* e : sweeping) e->swept = false;
    sweeping.clear();
    if (touching.size() == found) return;
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
}

}  // namespace engine::detail
