// A world with a physics world, stepped by hand, and a component that writes
// every contact report it receives into a shared journal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"

namespace sinkhole::test {

// Writes "<object>.enter(<other object>)", ".exit(...)" and ".collide(...)".
class ContactRecorder : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::vector<engine::Collision> collisions;

protected:
    void OnTriggerEnter(engine::Collider& other) override { Add("enter", other); }
    void OnTriggerExit(engine::Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(const engine::Collision& c) override {
        collisions.push_back(c);
        Add("collide", *c.collider);
    }

private:
    void Add(const char* what, engine::Collider& other) {
        if (journal) journal->push_back(Owner().Name() + "." + what + "(" + other.Owner().Name() + ")");
    }
};

// Names parameterised cases after their `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& i) const {
        return i.param.name;
    }
};

class PhysicsTest : public testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    engine::SceneObject& Object(const std::string& name, engine::Vector3 position = {0, 0, 0}) {
        auto& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o;
    }
    engine::BoxCollider& Box(engine::SceneObject& o, engine::Vector3 size = {1, 1, 1}, bool trigger = false) {
        auto* b = o.AddComponent<engine::BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return *b;
    }
    engine::SphereCollider& Sphere(engine::SceneObject& o, float radius, bool trigger = false) {
        auto* s = o.AddComponent<engine::SphereCollider>();
        s->SetRadius(radius);
        s->SetTrigger(trigger);
        return *s;
    }
    engine::Rigidbody& Body(engine::SceneObject& o, bool kinematic = false) {
        auto* rb = o.AddComponent<engine::Rigidbody>();
        rb->SetKinematic(kinematic);
        return *rb;
    }
    ContactRecorder& Record(engine::SceneObject& o) {
        auto* r = o.AddComponent<ContactRecorder>();
        r->journal = &journal;
        return *r;
    }
    // A static floor whose top is at y = 0.
    engine::SceneObject& Floor(const std::string& name = "Floor") {
        auto& f = Object(name, {0, -0.5f, 0});
        Box(f, {20, 1, 20});
        return f;
    }

    // Frames of one physics step each, with deferred destroys at their end;
    // `beforeEach` runs at the start of every frame. The world is validated once,
    // after the last.
    void Step(int steps = 1, const std::function<void()>& beforeEach = {}) {
        for (int i = 0; i < steps; ++i) {
            world.BeginFrame(world.Frame() + 1);
            if (beforeEach) beforeEach();
            physics.Step(kStep);
            world.EndFrame(kStep);
        }
        const std::string problem = physics.Validate();
        EXPECT_EQ(problem, "") << "after step " << physics.StepCount();
    }
    void Seconds(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : journal) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }

    engine::World world;
    engine::PhysicsWorld physics;
    std::vector<std::string> journal;
};

}  // namespace sinkhole::test
