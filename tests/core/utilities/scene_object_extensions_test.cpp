/*
 * Exercises the helpers that fire a response list on behalf of a scene object and look up
 * components with callbacks. Each test gets a new world with one car and a log capture, and checks
 * both what the helper returned or called and what it logged. The split in severity matters: a
 * null response list is a warning, a missing required component is an error, and a plain lookup
 * that misses logs nothing.
 */
#include <gmock/gmock.h>

#include "core/utilities/scene_object_extensions.h"

using VantorGame::EventBroadcastSystem::Types::IntResponse;
using VantorGame::EventBroadcastSystem::Types::Void;
using VantorGame::EventBroadcastSystem::Types::VoidResponse;
using VantorGame::Utilities::Extensions::SceneObjectExtensions;

namespace {

class Wheel : public engine::Component {};
class Engine : public engine::Component {};

// Registration runs while statics are initialised, before any test starts. The registered names
// are also the ones that appear in the log text for a missing component.
const bool g_registered = [] {
    engine::reflect::Register<Wheel>("Tests::Cars::Wheel").Base<engine::Component>();
    engine::reflect::Register<Engine>("Tests::Cars::Engine").Base<engine::Component>();
    return true;
}();

// The members depend on their order: the car is created from the world, so the world must be
// declared first and is destroyed last.
class SceneObjectExtensionsTest : public testing::Test {
protected:
    engine::World world;
    engine::SceneObject& car = world.CreateObject("Car");
    engine::log::Capture log;
};

TEST_F(SceneObjectExtensionsTest, TriggerInvokesOrWarns) {
    VoidResponse response;
    int calls = 0;
    response.AddListener([&](Void) { ++calls; });
    SceneObjectExtensions::Trigger(car, &response);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Lines().empty());

    // A null list must not throw or crash; it leaves one warning behind.
    SceneObjectExtensions::Trigger(car, static_cast<const VoidResponse*>(nullptr));
    // A fatal check, because indexing an empty list of lines on the next statement would be
    // undefined behaviour.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::log::Level::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Tried to invoke a null response list");
}

TEST_F(SceneObjectExtensionsTest, TriggerWithPayload) {
    IntResponse response;
    int got = 0;
    response.AddListener([&](int v) { got = v; });
    SceneObjectExtensions::Trigger<int>(car, &response, 5);
    EXPECT_EQ(got, 5);

    // With a payload the warning also names the object, the payload type and the value, so it can
    // be traced to its source.
    SceneObjectExtensions::Trigger<int>(car, nullptr, 12);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text,
              "Tried to invoke a null response list on Car with type 'int' with the follwing payload: 12");
}

TEST_F(SceneObjectExtensionsTest, GetComponentRequiredLogsTheMiss) {
    Wheel* wheel = car.AddComponent<Wheel>();
    int seen = 0;
    // The counter goes up only when the callback receives the very component that was added, so 1
    // proves both the call and its argument.
    EXPECT_EQ(SceneObjectExtensions::GetComponentRequired<Wheel>(car, [&](Wheel& w) { seen += &w == wheel; }),
              wheel);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(SceneObjectExtensions::GetComponentRequired<Engine>(car, [&](Engine&) { ++seen; }), nullptr);
    EXPECT_EQ(seen, 1) << "no callback without a component";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, "Could not find Tests::Cars::Engine on Car");
}

TEST_F(SceneObjectExtensionsTest, GetComponentCallbacks) {
    // One list collects the calls of all the lookups, so the final comparison checks their order
    // and that no lookup ran both callbacks.
    std::vector<std::string> calls;
    EXPECT_EQ(SceneObjectExtensions::GetComponent<Wheel>(
                  car, [&](Wheel&) { calls.push_back("success"); }, [&] { calls.push_back("failure"); }),
              nullptr);
    Wheel* wheel = car.AddComponent<Wheel>();
    EXPECT_EQ(SceneObjectExtensions::GetComponent<Wheel>(
                  car, [&](Wheel&) { calls.push_back("success"); }, [&] { calls.push_back("failure"); }),
              wheel);
    EXPECT_EQ(SceneObjectExtensions::GetComponent<Wheel>(car, [&](Wheel&) { calls.push_back("found"); }),
              wheel);
    EXPECT_THAT(calls, testing::ElementsAre("failure", "success", "found"));
    EXPECT_TRUE(log.Lines().empty());

    // A destroyed component counts as none; children are not searched.
    world.DestroyImmediate(*wheel);
    // The car's own wheel is gone by now, so the child's wheel is the only one left in the
    // hierarchy. A search that went down into children would find it and call back.
    engine::SceneObject& child = world.CreateObject("Child");
    child.GetTransform().SetParent(&car.GetTransform());
    child.AddComponent<Wheel>();
    EXPECT_EQ(SceneObjectExtensions::GetComponent<Wheel>(car, [&](Wheel&) { calls.push_back("stale"); }),
              nullptr);
    // Three calls were recorded earlier; a fourth would mean that the callback ran for a stale or
    // a child component.
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
