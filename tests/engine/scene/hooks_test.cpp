/*
 * Drives a World by hand and checks which component hooks run, in what order and in which frame.
 * Probes write each hook's name, prefixed with their label, to the journal that
 * Probe::defaultJournal points at, and the tests compare those entries after adding, disabling or
 * destroying something or after a whole StepWorld. Most tests clear the journal after their
 * set-up, so that only the hooks of the step under test are compared.
 */
#include <gmock/gmock.h>

#include "engine/scene/frame_helpers.h"
#include "support/probe.h"

using engine::World;
using testing::ElementsAre;
using sinkhole::test::Journal;
using sinkhole::test::Probe;
using sinkhole::test::StepWorld;

namespace {

class HooksTest : public testing::Test {
protected:
    HooksTest() { Probe::defaultJournal = &journal; }
    ~HooksTest() override { Probe::defaultJournal = nullptr; }

    // The label is set once AddComponent has returned. On an active object OnCreate and OnEnable
    // have then already been logged under the default "probe." prefix; on an inactive one they run
    // later and carry the label.
    Probe* AddProbe(engine::SceneObject& o, const std::string& label) {
        auto* p = o.AddComponent<Probe>();
        p->label = label;
        return p;
    }

    // Members are destroyed in reverse order, so the journal, declared first, outlives the world
    // and its probes.
    Journal journal;
    World world;
};

TEST_F(HooksTest, AddComponentRunsCreateAndEnableAtOnceThenFirstFrameNextFrame) {
    auto& o = world.CreateObject("A");
    auto* p = o.AddComponent<Probe>();
    p->label = "a";
    // The label was set after the creation hooks ran, so they carry the default.
    EXPECT_THAT(journal.Entries(), ElementsAre("probe.OnCreate", "probe.OnEnable"));
    journal.Clear();
    StepWorld(world);
    EXPECT_THAT(journal.Entries(),
                ElementsAre("a.OnFirstFrame", "a.OnPhysicsStep", "a.OnFrame", "a.OnLateFrame"));
}

TEST_F(HooksTest, ComponentOnInactiveObjectIsCreatedWhenTheObjectFirstBecomesActive) {
    auto& parent = world.CreateObject("Parent");
    parent.SetActive(false);
    auto& child = world.CreateObject("Child");
    // The child's own active flag stays set; it is inactive only through its parent, and that
    // alone must hold back OnCreate.
    child.GetTransform().SetParent(&parent.GetTransform());
    AddProbe(child, "c");
    journal.Clear();
    StepWorld(world);
    EXPECT_TRUE(journal.Entries().empty());
    parent.SetActive(true);
    EXPECT_THAT(journal.Entries(), ElementsAre("c.OnCreate", "c.OnEnable"));
}

TEST_F(HooksTest, ComponentCreatedDuringAFrameStartsInTheNextOne) {
    struct Spawner : engine::Component {
        bool spawned = false;
        void OnFrame() override {
            // Without this guard the second step would add another probe.
            if (spawned) return;
            spawned = true;
            auto* p = Owner().AddComponent<Probe>();
            p->label = "late";
        }
    };
    auto& o = world.CreateObject("S");
    o.AddComponent<Spawner>();
    StepWorld(world);  // Spawner starts and adds the probe in its first OnFrame
    // Not started yet, so no late-frame hook in the frame it was made.
    EXPECT_THAT(journal.Entries(), ElementsAre("probe.OnCreate", "probe.OnEnable"));
    journal.Clear();
    StepWorld(world);
    EXPECT_THAT(journal.With("late."),
                ElementsAre("late.OnFirstFrame", "late.OnPhysicsStep", "late.OnFrame", "late.OnLateFrame"));
}

TEST_F(HooksTest, DisabledComponentGetsNoTicksAndStartsOnlyOnceEnabled) {
    auto& o = world.CreateObject("A");
    Probe* p = AddProbe(o, "a");
    // OnCreate and OnEnable already ran inside AddProbe, so enabling the probe later gives
    // OnEnable but no second OnCreate, and the first-frame hook waits for the next step.
    p->SetEnabled(false);
    journal.Clear();
    StepWorld(world);
    EXPECT_THAT(journal.Entries(), ElementsAre());
    p->SetEnabled(true);
    StepWorld(world);
    EXPECT_THAT(journal.Entries(),
                ElementsAre("a.OnEnable", "a.OnFirstFrame", "a.OnPhysicsStep", "a.OnFrame", "a.OnLateFrame"));
}

TEST_F(HooksTest, DeactivatingAParentDisablesDescendantsAndReactivatingEnablesThem) {
    auto& parent = world.CreateObject("P");
    auto& child = world.CreateObject("C");
    child.GetTransform().SetParent(&parent.GetTransform());
    AddProbe(child, "c");
    journal.Clear();
    // Only the parent's flag changes. The child keeps ActiveSelf true, which is how it comes back
    // when the parent does.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);
    EXPECT_THAT(journal.Entries(), ElementsAre("c.OnDisable", "c.OnEnable"));
    EXPECT_EQ(world.Validate(), "");
}

TEST_F(HooksTest, DeferredDestroyTakesEffectAtTheEndOfTheFrame) {
    auto& o = world.CreateObject("A");
    Probe* p = AddProbe(o, "a");
    engine::Ref<engine::SceneObject> ref(&o);
    engine::Ref<Probe> pref(p);
    // The frame is opened and closed by hand, since StepWorld would run past the moment between
    // the request and its effect.
    world.BeginFrame(1);
    world.Destroy(o);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(pref);
    EXPECT_EQ(o.GetComponent<Probe>(), p);  // still readable this frame
    journal.Clear();
    world.EndFrame(0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_THAT(journal.Entries(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_EQ(world.FindObject("A"), nullptr);
    EXPECT_EQ(world.Validate(), "");
}

TEST_F(HooksTest, ImmediateDestroyInsideOwnHookIsSafe) {
    struct SelfDestroyer : engine::Component {
        // Runs while AddComponent is still on the stack, so the component's memory has to last
        // beyond its own destruction.
        void OnCreate() override { Owner().GetWorld()->DestroyImmediate(Owner()); }
    };
    auto& o = world.CreateObject("A");
    engine::Ref<engine::SceneObject> ref(&o);
    auto* c = o.AddComponent<SelfDestroyer>();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(engine::Ref<SelfDestroyer>(c));  // Refs read none at once
    StepWorld(world);                             // memory released here; no use after free under asan
    EXPECT_EQ(world.Validate(), "");
}

TEST_F(HooksTest, DestroyingAComponentLeavesItsObject) {
    auto& o = world.CreateObject("A");
    Probe* p = AddProbe(o, "a");
    StepWorld(world);
    journal.Clear();
    world.DestroyImmediate(*p);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    EXPECT_THAT(journal.Entries(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    StepWorld(world);
    EXPECT_TRUE(o.Components().empty());
}

TEST_F(HooksTest, TimedDestroyCountsScaledSeconds) {
    auto& o = world.CreateObject("A");
    engine::Ref<engine::SceneObject> ref(&o);
    // Two steps add up to about 0.033 s, short of 0.05 s; the third reaches it.
    world.Destroy(o, 0.05f);
    StepWorld(world);  // 1/60 s each
    StepWorld(world);
    EXPECT_TRUE(ref);
    StepWorld(world);
    EXPECT_FALSE(ref);
}

TEST_F(HooksTest, DestroyedObjectNeverCreatedRunsNoDestroyHook) {
    auto& o = world.CreateObject("A");
    // Inactive before the probe is added, so OnCreate never runs, and neither OnDisable nor
    // OnDestroy may follow.
    o.SetActive(false);
    AddProbe(o, "a");
    world.DestroyImmediate(o);
    EXPECT_THAT(journal.Entries(), ElementsAre());
}

}  // namespace

namespace {

// Regression: a component made and destroyed in the same frame used to be read
// after release by the next first-frame pass.
TEST(HooksRegressionTest, ComponentDestroyedBeforeItsFirstFrameIsSkipped) {
    Journal journal;
    Probe::defaultJournal = &journal;
    World world;
    world.BeginFrame(1);
    auto& o = world.CreateObject("Short");
    o.AddComponent<Probe>()->label = "short";
    // Asked for before any first-frame pass has run, so EndFrame destroys the probe while it is
    // still waiting for its first frame.
    world.Destroy(o);
    world.EndFrame(0);
    journal.Clear();
    StepWorld(world);
    EXPECT_TRUE(journal.Entries().empty());
    // The pointer is static and would otherwise still refer to this local journal in later tests.
    Probe::defaultJournal = nullptr;
}

}  // namespace
