// Contact reporting: the step's manifolds become touching pairs, compared with
// the last step's into exits and enters, delivered to the components. The
// Bullet facts this relies on are listed in world.cpp.
#include <algorithm>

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

}  // namespace engine::detail
