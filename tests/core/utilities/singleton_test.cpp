/*
 * Tests how a Singleton component is found, created, kept across scene loads and protected against
 * duplicates. The fixture writes a project with two scenes and starts an engine, and the tests
 * then add managers by hand, by instantiating stored objects or by loading a scene. Instance
 * returns the known manager, else an active one it finds in the world, else a newly made one. The
 * instance is shared by the whole type, so the tests depend on destroyed managers being forgotten.
 */
#include <gmock/gmock.h>

#include "core/utilities/singleton.h"
#include "support/test_engine.h"

using VantorGame::Utilities::Singleton;

namespace {

class TestManager : public Singleton<TestManager> {
public:
    int created = 0;

protected:
    void OnCreate() override {
        // Counted before the base hook runs, because that hook may destroy this object when
        // another manager already exists.
        ++created;
        Singleton<TestManager>::OnCreate();
    }
};

// Asks for the manager from its own creation hook.
class EarlyAsker : public engine::Component {
public:
    TestManager* seen = nullptr;

protected:
    void OnCreate() override { seen = TestManager::Instance(); }
};

// Exposing dontDestroy as a field lets a scene file switch it off, which one of the tests below
// relies on.
const bool g_registered = [] {
    engine::reflect::Register<TestManager>("Tests::TestManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &TestManager::dontDestroy);
    engine::reflect::Register<EarlyAsker>("Tests::EarlyAsker").Base<engine::Component>();
    return true;
}();

class SingletonTest : public testing::Test {
protected:
    // The files are written before the project is loaded, since loading reads the scene list from
    // them.
    SingletonTest() : env(testing::UnitTest::GetInstance()->current_test_info()->name()) {
        env.Write("project", R"({"scenes": ["A", "B"]})");
        env.Write("A", R"({"scene": [{"name": "Thing"}]})");
        env.Write("B", R"({"scene": [{"name": "Other"}]})");
        env.Start();
        EXPECT_TRUE(env.Get().GetAssets().LoadProject(world()));
    }
    engine::World& world() { return env.Get().GetWorld(); }

    sinkhole::test::TestEngine env;
};

TEST_F(SingletonTest, InstanceCreatesANamedManagerThatSurvivesSceneLoads) {
    ASSERT_TRUE(env.Get().Start(0));
    TestManager* m = TestManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "TestManager");
    // Creating the manager on demand must run its hook exactly once.
    EXPECT_EQ(m->created, 1);
    EXPECT_TRUE(m->Owner().SurvivesSceneLoads());
    EXPECT_EQ(TestManager::Instance(), m);
    world().LoadScene(1);
    env.Get().RunFrames(2);
    EXPECT_EQ(TestManager::Instance(), m);
    EXPECT_NE(world().FindObject("TestManager"), nullptr);
}

TEST_F(SingletonTest, SecondManagerDestroysItsOwnObjectDuringCreation) {
    auto& first = world().CreateObject("First");
    auto* a = first.AddComponent<TestManager>();
    auto& second = world().CreateObject("Second");
    // A weak reference taken beforehand, because the object is destroyed inside the AddComponent
    // call. The plain reference to it must not be used after that.
    engine::Ref<engine::SceneObject> secondRef(&second);
    second.AddComponent<TestManager>();
    EXPECT_FALSE(secondRef);  // at once, not at the end of the frame
    EXPECT_EQ(TestManager::Instance(), a);
    env.Get().RunFrames(1);
    EXPECT_EQ(world().Validate(), "");
}

TEST_F(SingletonTest, ManagerStoredBeforeItsOwnHookRanStaysTheInstance) {
    // Both objects exist before either hook runs, as in a scene load.
    std::vector<std::unique_ptr<engine::SceneObject>> roots;
    // The asker comes first so that its hook requests the manager before the manager's own hook
    // has run.
    roots.push_back(engine::SceneObject::CreateStored("Asker"));
    roots.back()->AddComponent<EarlyAsker>();
    roots.push_back(engine::SceneObject::CreateStored("Manager"));
    roots.back()->AddComponent<TestManager>();
    auto made = world().InstantiateAll(roots);
    auto* asker = made[0]->GetComponent<EarlyAsker>();
    auto* manager = made[1]->GetComponent<TestManager>();
    EXPECT_EQ(asker->seen, manager);
    // When its hook finally runs, the manager finds itself already stored as the instance. It must
    // recognise itself and not be destroyed as a duplicate.
    EXPECT_TRUE(made[1]->IsAlive());
    EXPECT_EQ(manager->created, 1);
    EXPECT_EQ(TestManager::Instance(), manager);
}

TEST_F(SingletonTest, AfterDestructionInstanceSearchesAgainThenCreates) {
    auto* m = TestManager::Instance();
    // The stored instance now refers to a destroyed component, so the next request has to search
    // the world again.
    world().DestroyImmediate(m->Owner());
    auto& placed = world().CreateObject("Placed");
    placed.SetActive(false);
    auto* inactive = placed.AddComponent<TestManager>();
    // Inactive objects are not searched: a fresh manager is made.
    TestManager* fresh = TestManager::Instance();
    EXPECT_NE(fresh, inactive);
    EXPECT_NE(fresh, m);
    EXPECT_EQ(fresh->Name(), "TestManager");
    env.Get().RunFrames(1);
    EXPECT_EQ(world().Validate(), "");
}

TEST_F(SingletonTest, ManagerWithDontDestroyOffGoesWithItsScene) {
    env.Write(
        "C",
        R"({"scene": [{"name": "Local", "components": [{"type": "TestManager", "dontDestroy": false}]}]})");
    // The project file is replaced and loaded again, because the fixture has already loaded the
    // list with scenes A and B.
    env.Write("project", R"({"scenes": ["C", "B"]})");
    EXPECT_TRUE(env.Get().GetAssets().LoadProject(world()));
    ASSERT_TRUE(env.Get().Start(0));
    TestManager* local = TestManager::Instance();
    // The name shows that the manager placed by the scene was found; one created on demand would
    // be called TestManager.
    EXPECT_EQ(local->Name(), "Local");
    world().LoadScene(1);
    env.Get().RunFrames(1);
    TestManager* next = TestManager::Instance();
    EXPECT_NE(next, nullptr);
    // Local went away with its scene, so this name proves that a new manager was made.
    EXPECT_EQ(next->Name(), "TestManager");
}

}  // namespace
