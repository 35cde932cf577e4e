/*
 * Checks the object tree of a World: how transforms combine and are reparented, when watchers hear
 * of a move, how lookups treat inactive objects, how Instantiate copies a tree, and what a scene
 * load destroys or keeps. Expected placements are worked out by hand and compared with a small
 * tolerance. Several tests finish with Validate, where an empty string means the world found
 * nothing inconsistent.
 */
#include <gmock/gmock.h>

#include "engine/scene/frame_helpers.h"
#include "support/probe.h"

using engine::Quaternion;
using engine::Vector3;
using engine::World;
namespace math = engine::math;

namespace {

// Each axis is compared on its own, so a failure names the one that is off. The tolerance takes up
// float error, as the cosine of 90 degrees does not come out as exactly zero.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A component with references, registered so that it can be copied.
class Linker : public engine::Component {
public:
    // One reference each to an object, a transform and a component, since copying a tree has to
    // redirect all three kinds.
    engine::Ref<engine::SceneObject> other;
    engine::Ref<engine::Transform> where;
    engine::Ref<Linker> peer;
    int count = 0;
};
// Runs during static initialisation, so the type is registered before a test starts. The copy test
// relies on all four fields being listed here.
const bool g_registered = engine::reflect::Register<Linker>("Tests::Linker")
                              .Base<engine::Component>()
                              .Field("other", &Linker::other)
                              .Field("where", &Linker::where)
                              .Field("peer", &Linker::peer)
                              .Field("count", &Linker::count);

TEST(TransformTest, WorldPlacementComposesParentAndChild) {
    World world;
    auto& parent = world.CreateObject("P");
    auto& child = world.CreateObject("C");
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    // The parent is placed after the child is attached, so the child's world placement must follow
    // later changes. Its local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to
    // (12, 0, 0).
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +z to +x; scaled by 2.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    // A direction keeps length 1 although the parent scales by 2.
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
}

TEST(TransformTest, ReparentKeepsWorldOrLocalPlacement) {
    World world;
    auto& a = world.CreateObject("A");
    auto& b = world.CreateObject("B");
    a.GetTransform().SetPosition({5, 0, 0});
    b.GetTransform().SetPosition({1, 2, 3});
    // With true the world placement is kept and the local one recomputed: (1, 2, 3) minus (5, 0,
    // 0) is (-4, 2, 3).
    b.GetTransform().SetParent(&a.GetTransform(), true);
    ExpectNear(b.GetTransform().Position(), {1, 2, 3});
    ExpectNear(b.GetTransform().LocalPosition(), {-4, 2, 3});
    // With false the local numbers are kept, so without a parent they become the world position.
    b.GetTransform().SetParent(nullptr, false);
    ExpectNear(b.GetTransform().Position(), {-4, 2, 3});
    EXPECT_EQ(world.Validate(), "");
}

TEST(TransformTest, MovingAParentChangesTheChildsVersion) {
    World world;
    auto& a = world.CreateObject("A");
    auto& b = world.CreateObject("B");
    b.GetTransform().SetParent(&a.GetTransform());
    const auto before = b.GetTransform().Version();
    // Nothing of b itself is set; its version must rise because its world placement depends on a.
    a.GetTransform().SetPosition({0, 1, 0});
    EXPECT_GT(b.GetTransform().Version(), before);
}

// A watcher is told of the first move after the placement was last read, so a
// watcher that reads when it picks a move up hears of every move, however it
// comes (its own transform, a parent's, a reparent).
struct CountingWatcher : engine::ObjectWatcher {
    int moves = 0, layers = 0;
    void PlacementChanged(engine::SceneObject&) override { ++moves; }
    void LayerChanged(engine::SceneObject&) override { ++layers; }
};

TEST(WatcherTest, IsToldOfTheFirstMoveAfterEachReadAndOfLayerChanges) {
    World world;
    auto& parent = world.CreateObject("Parent");
    auto& child = world.CreateObject("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    CountingWatcher watcher;
    child.SetWatcher(&watcher);
    // Reading the placement is what makes the watcher hear of the next move.
    const auto read = [&] { child.GetTransform().LocalToWorld(); };
    read();
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // A second move with no read in between, so the count stays at 1.
    parent.GetTransform().SetPosition({0, 2, 0});
    EXPECT_EQ(watcher.moves, 1);
    read();
    parent.GetTransform().SetPosition({0, 3, 0});
    parent.GetTransform().SetRotation(math::FromEuler({0, 90, 0}));
    EXPECT_EQ(watcher.moves, 2);
    // Yaw 90 turns the child's local (1, 0, 0) to (0, 0, -1), and the parent adds (0, 3, 0).
    // Calling Position is also a read, and without it the reparent below would not be counted as a
    // third move.
    EXPECT_LT(glm::length(child.GetTransform().Position() - Vector3(0, 3, -1)), 1e-5f);
    auto& other = world.CreateObject("Other");
    child.GetTransform().SetParent(&other.GetTransform());
    EXPECT_EQ(watcher.moves, 3);
    child.SetLayer(3);
    // Setting the layer it already has is no change and is not reported.
    child.SetLayer(3);
    EXPECT_EQ(watcher.layers, 1);
    // Copies are not watched.
    auto& copy = world.Instantiate(child);
    EXPECT_EQ(copy.Watcher(), nullptr);
    // The read and the move would raise the count to 4 if the copy had taken over the watcher.
    copy.GetTransform().LocalToWorld();
    copy.GetTransform().SetPosition({5, 0, 0});
    EXPECT_EQ(watcher.moves, 3);
    // The watcher is declared after the world and so dies before it; detaching keeps the child
    // from holding a pointer to it.
    child.SetWatcher(nullptr);
}

TEST(TransformTest, CannotParentUnderOwnDescendant) {
    World world;
    engine::log::Capture log;
    auto& a = world.CreateObject("A");
    auto& b = world.CreateObject("B");
    b.GetTransform().SetParent(&a.GetTransform());
    // b is already below a, so this would close a loop. The call is refused with a log message and
    // a stays a root.
    a.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(log.Contains("its own descendant"));
    EXPECT_EQ(world.Validate(), "");
}

TEST(EulerTest, RoundTripsTheConvention) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 350}, {89, 10, 0}, {300, 0, 15}};
    for (const Vector3& e : cases) {
        const Quaternion q = math::FromEuler(e);
        // Rotations are compared, not angles, because several sets of Euler angles describe the
        // same rotation and ToEuler may return another set than the one given.
        const Quaternion back = math::FromEuler(math::ToEuler(q));
        EXPECT_LT(math::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    // z first, then x, then y.
    const Quaternion q = math::FromEuler({90, 90, 0});
    // Turning about x first takes +z to -y, which the turn about y leaves alone. With y first, +z
    // would go to +x and stay there, giving (1, 0, 0).
    ExpectNear(q * Vector3(0, 0, 1), {0, -1, 0});
}

TEST(LookupTest, ChildrenAndParentsSkipInactiveUnlessAsked) {
    World world;
    auto& root = world.CreateObject("Root");
    auto& hidden = world.CreateObject("Hidden");
    hidden.GetTransform().SetParent(&root.GetTransform());
    hidden.SetActive(false);
    auto* l = hidden.AddComponent<Linker>();
    EXPECT_EQ(root.GetComponentInChildren<Linker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Linker>(true), l);
    EXPECT_EQ(root.GetComponentsInChildren<Linker>(true).size(), 1u);
    auto* top = root.AddComponent<Linker>();
    EXPECT_EQ(hidden.GetComponentInParent<Linker>(true), l);  // itself first
    // The hidden Linker was added earlier, but its object is inactive, so the search must pass
    // over it.
    EXPECT_EQ(world.FindFirst<Linker>(), top);
    EXPECT_EQ(world.FindAll<Linker>(true).size(), 2u);
    // A path names the parent before the slash, and it finds the object even though it is
    // inactive.
    EXPECT_EQ(world.FindObject("Root/Hidden"), &hidden);
}

TEST(InstantiateTest, CopiesFieldsAndRemapsReferencesInsideTheTree) {
    World world;
    auto& outside = world.CreateObject("Outside");
    auto& root = world.CreateObject("Root");
    auto& child = world.CreateObject("Child");
    child.GetTransform().SetParent(&root.GetTransform());
    child.GetTransform().SetLocalPosition({0, 1, 0});
    auto* a = root.AddComponent<Linker>();
    auto* b = child.AddComponent<Linker>();
    // The references of a point inside the tree and must lead to the copied child, its transform
    // and its Linker; the one of b points outside and must stay as it is.
    a->other = &child;
    a->where = &child.GetTransform();
    a->peer = b;
    a->count = 7;
    b->other = &outside;

    // Moved before copying, so the copy must take over the placement: its child ends up at (3, 0,
    // 0) plus (0, 1, 0).
    root.GetTransform().SetPosition({3, 0, 0});
    auto& copy = world.Instantiate(root);
    auto* ca = copy.GetComponent<Linker>();
    auto* cchild = &copy.GetTransform().Child(0).Owner();
    auto* cb = cchild->GetComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->count, 7);
    EXPECT_EQ(ca->other.Get(), cchild);
    EXPECT_EQ(ca->where.Get(), &cchild->GetTransform());
    EXPECT_EQ(ca->peer.Get(), cb);
    EXPECT_EQ(cb->other.Get(), &outside);  // outside the copied tree: unchanged
    ExpectNear(copy.GetTransform().Position(), {3, 0, 0});
    ExpectNear(cchild->GetTransform().Position(), {3, 1, 0});
    EXPECT_EQ(world.Validate(), "");
}

TEST(InstantiateTest, StoredTemplateRunsHooksOnlyWhenInstantiated) {
    sinkhole::test::Journal journal;
    sinkhole::test::Probe::defaultJournal = &journal;
    World world;
    // A stored object belongs to no running world, so adding a component to it runs no hooks.
    auto stored = engine::SceneObject::CreateStored("Tpl");
    auto* p = stored->AddComponent<sinkhole::test::Probe>();
    p->label = "tpl";
    EXPECT_TRUE(journal.Entries().empty());
    auto& parent = world.CreateObject("Parent");
    parent.GetTransform().SetPosition({0, 5, 0});
    stored->GetTransform().SetLocalPosition({1, 0, 0});
    // The local position is kept under the new parent: (1, 0, 0) below (0, 5, 0) gives (1, 5, 0).
    // The label is copied before the hooks run, so their entries read "tpl".
    auto& copy = world.Instantiate(*stored, &parent.GetTransform());
    EXPECT_THAT(journal.Entries(), testing::ElementsAre("tpl.OnCreate", "tpl.OnEnable"));
    ExpectNear(copy.GetTransform().Position(), {1, 5, 0});
    EXPECT_EQ(copy.GetComponent<sinkhole::test::Probe>()->label, "tpl");
    sinkhole::test::Probe::defaultJournal = nullptr;
}

class Counter : public engine::Component {
public:
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

TEST(SceneTest, SurvivorsOutliveSceneLoadsAndOthersGo) {
    struct Source : engine::SceneSource {
        int SceneCount() const override { return 2; }
        std::string SceneName(int i) const override { return i == 0 ? "First" : "Second"; }
        engine::Result<void> Populate(World& w, engine::Scene&, int i) override {
            w.CreateObject(i == 0 ? "FromFirst" : "FromSecond");
            return {};
        }
    } source;
    World world;
    world.SetSceneSource(&source);
    int loadedCalls = 0;
    world.AddSceneLoadedListener([&](engine::Scene& s) {
        // Counted before the name is compared, so call 1 expects "First" and call 2 "Second". It
        // also shows that the new scene has its name by the time listeners run.
        ++loadedCalls;
        EXPECT_EQ(s.Name(), loadedCalls == 1 ? "First" : "Second");
    });
    ASSERT_TRUE(world.LoadScene(0));
    auto& keep = world.CreateObject("Keep");
    world.DontDestroyOnLoad(keep);
    // A Ref reads as none once its object is destroyed, so it can be tested safely after the load.
    engine::Ref<engine::SceneObject> first(world.FindObject("FromFirst"));
    ASSERT_TRUE(first);

    // Spread over three frames: progress reads 1/3, 2/3 and 1 after the steps, and the load is
    // done after the third.
    auto load = world.LoadSceneAsync(1, 3);
    std::vector<float> progress;
    for (int i = 0; i < 3; ++i) {
        sinkhole::test::StepWorld(world);
        progress.push_back(load->Progress());
    }
    EXPECT_TRUE(load->IsDone());
    EXPECT_THAT(progress, testing::ElementsAre(testing::FloatNear(1.0f / 3, 1e-5f),
                                               testing::FloatNear(2.0f / 3, 1e-5f), 1.0f));
    EXPECT_FALSE(first);
    EXPECT_NE(world.FindObject("FromSecond"), nullptr);
    EXPECT_NE(world.FindObject("Keep"), nullptr);
    EXPECT_TRUE(keep.SurvivesSceneLoads());
    EXPECT_EQ(world.ActiveScene().Name(), "Second");
    EXPECT_EQ(loadedCalls, 2);
    // The source has two scenes, so index 5 is out of range and yields no load.
    EXPECT_EQ(world.LoadScene(5), nullptr);
    EXPECT_EQ(world.Validate(), "");
}

// Regression: unloading a scene skipped every second root, which was freed with
// the scene without its disable and destroy hooks and stayed on the live lists.
TEST(SceneTest, ASceneLoadTakesEveryRootOfTheOldSceneThroughItsHooks) {
    struct Source : engine::SceneSource {
        int SceneCount() const override { return 2; }
        std::string SceneName(int i) const override { return i == 0 ? "First" : "Second"; }
        engine::Result<void> Populate(World& w, engine::Scene&, int i) override {
            // Four roots, so that a walk which loses its place while removing them would miss
            // some.
            if (i == 0)
                for (const char* name : {"A", "B", "C", "D"}) w.CreateObject(name).AddComponent<sinkhole::test::Probe>()->label = name;
            return {};
        }
    } source;
    World world;
    world.SetSceneSource(&source);
    ASSERT_TRUE(world.LoadScene(0));
    sinkhole::test::Journal journal;
    // Attached only now, so the hooks of the first load are not in the journal.
    for (auto* probe : world.Live<sinkhole::test::Probe>()) probe->journal = &journal;
    // Populate creates nothing for index 1, so a probe still live afterwards could only come from
    // the old scene.
    ASSERT_TRUE(world.LoadScene(1));
    // A superset is enough, as the disable hooks are logged too and the order of the roots is not
    // under test.
    EXPECT_THAT(journal.Entries(), testing::IsSupersetOf({"A.OnDestroy", "B.OnDestroy", "C.OnDestroy", "D.OnDestroy"}));
    int live = 0;
    for (auto* probe : world.Live<sinkhole::test::Probe>()) live += probe ? 1 : 0;
    EXPECT_EQ(live, 0);
    sinkhole::test::StepWorld(world);
    EXPECT_EQ(world.Validate(), "");
}

}  // namespace
