// The World's live lists (Live<T>, Created<T>) and its per-frame passes.
#include <gmock/gmock.h>

#include "engine/scene/frame_helpers.h"

namespace {

using engine::SceneObject;
using engine::World;
using testing::ElementsAre;
using testing::IsEmpty;

// Part and Wheel override no hook. A Wheel is also a Part, so it has to turn up in the lists of
// both types.
class Part : public engine::Component {};
class Wheel : public Part {};

// Counts its frame hooks, which makes it a member of the frame pass and of no other.
class Ticker : public engine::Component {
public:
    int frames = 0;

protected:
    void OnFrame() override { ++frames; }
};
// Overrides the late-frame hook and inherits Ticker's frame hook.
class LateTicker : public Ticker {
public:
    int lateFrames = 0;

protected:
    void OnLateFrame() override { ++lateFrames; }
};

// A wheel on a child object, and what is then done to it.
struct Change {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool addInactive;  // the parent is inactive when the wheel is added
    void (*apply)(World&, SceneObject& parent, Wheel& wheel);
    // Whether the wheel is expected in the Live lists after the change: it must be created,
    // enabled and active through its parents.
    bool live;
    // Whether it is expected in the Created lists, which keep disabled and deactivated components
    // but not those whose OnCreate has yet to run or that are destroyed.
    bool created;
};

class LiveListChange : public testing::TestWithParam<Change> {};

// The lists of Part exist before the wheel does and must be kept up to date through the change,
// while those of Wheel are built afterwards from scratch. Both ways have to give the same
// membership.
TEST_P(LiveListChange, ListsAskedForBeforeAndAfterAgree) {
    const Change& change = GetParam();
    World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child");
    child.GetTransform().SetParent(&parent.GetTransform());
    world.CreateObject("Other").AddComponent<Part>();
    EXPECT_EQ(world.Live<Part>().Size(), 1u);  // built before the wheel exists
    EXPECT_EQ(world.Created<Part>().Size(), 1u);
    // Has to come before AddComponent, so that the wheel is never active when it is added.
    if (change.addInactive) parent.SetActive(false);
    auto* wheel = child.AddComponent<Wheel>();
    change.apply(world, parent, *wheel);

    // The second argument counts the members besides the wheel: 1 for Part, because of Other, and
    // 0 for Wheel. A live wheel thus gives 2 and 1, one that is not gives 1 and 0.
    const auto expect = [&](bool member, size_t members) { return member ? members + 1 : members; };
    EXPECT_EQ(world.Live<Part>().Size(), expect(change.live, 1));
    EXPECT_EQ(world.Created<Part>().Size(), expect(change.created, 1));
    // Lists of Wheel are first asked for now, and built from what exists.
    EXPECT_EQ(world.Live<Wheel>().Size(), expect(change.live, 0));
    EXPECT_EQ(world.Created<Wheel>().Size(), expect(change.created, 0));
    EXPECT_EQ(world.Validate(), "");
    // For the row that only asked for a destroy, the EndFrame in this step carries it out, so the
    // second Validate also covers the lists after that.
    sinkhole::test::StepWorld(world);
    EXPECT_EQ(world.Validate(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LiveListChange,
    testing::Values(
        Change{"Added", false, [](World&, SceneObject&, Wheel&) {}, true, true},
        Change{"Disabled", false, [](World&, SceneObject&, Wheel& w) { w.SetEnabled(false); }, false, true},
        Change{"DisabledAndEnabledAgain", false,
               [](World&, SceneObject&, Wheel& w) {
                   // Leaving and rejoining must list the wheel once; a second entry would make the
                   // count 3 instead of 2.
                   w.SetEnabled(false);
                   w.SetEnabled(true);
               },
               true, true},
        Change{"ParentDeactivated", false, [](World&, SceneObject& p, Wheel&) { p.SetActive(false); }, false,
               true},
        Change{"AddedUnderAnInactiveParent", true, [](World&, SceneObject&, Wheel&) {}, false, false},
        Change{"AddedUnderAnInactiveParentThenActivated", true,
               [](World&, SceneObject& p, Wheel&) { p.SetActive(true); }, true, true},
        Change{"DestroyAskedForButNotYetTakenEffect", false,
               [](World& w, SceneObject&, Wheel& wheel) {
                   // The frame is left open on purpose: the destroy is pending, and until the
                   // frame ends the wheel stays in both lists.
                   w.BeginFrame(1);
                   w.Destroy(wheel);
               },
               true, true},
        Change{"DestroyedAtTheEndOfTheFrame", false,
               [](World& w, SceneObject&, Wheel& wheel) {
                   w.BeginFrame(1);
                   w.Destroy(wheel);
                   // Ending the frame carries out the destroy, which takes the wheel out of both
                   // lists.
                   w.EndFrame(0);
               },
               false, false},
        Change{"DestroyedAtOnce", false, [](World& w, SceneObject&, Wheel& wheel) { w.DestroyImmediate(wheel); },
               false, false},
        Change{"ParentDestroyedAtOnce", false,
               [](World& w, SceneObject& p, Wheel&) { w.DestroyImmediate(p); }, false, false}),
    [](const testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

TEST(LiveListTest, HoldsTheComponentsOfItsOwnWorldOnly) {
    World world;
    auto* a = world.CreateObject("A").AddComponent<Part>();
    {
        // Lives only to the end of this block, so a list shared between worlds would be left
        // holding a pointer to a freed b.
        World other;
        auto* b = other.CreateObject("B").AddComponent<Part>();
        EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(a));
        EXPECT_THAT(other.Live<Part>().ToVector(), ElementsAre(b));
    }
    // The other world went without running hooks; nothing of it is left here.
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(a));
    EXPECT_EQ(world.Validate(), "");
}

TEST(LiveListTest, MembersStayInCreationOrderWhenEnabledAgain) {
    World world;
    auto* a = world.CreateObject("A").AddComponent<Part>();
    auto* b = world.CreateObject("B").AddComponent<Part>();
    auto* c = world.CreateObject("C").AddComponent<Part>();
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(a, b, c));
    a->SetEnabled(false);
    b->Owner().SetActive(false);
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(c));
    // They return in the order b, a, while c never left. Appending on return would give c, b, a,
    // so a returning member has to go back to its place by creation.
    b->Owner().SetActive(true);
    a->SetEnabled(true);
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(a, b, c));
    EXPECT_EQ(world.Live<Part>().First(), a);
}

TEST(LiveListTest, AVisitSkipsMembersThatLeaveAndSeesThoseThatJoinOnlyNextTime) {
    World world;
    auto* a = world.CreateObject("A").AddComponent<Part>();
    auto* b = world.CreateObject("B").AddComponent<Part>();
    auto* c = world.CreateObject("C").AddComponent<Part>();
    Part* added = nullptr;
    std::vector<Part*> seen, nested;
    for (Part* p : world.Live<Part>()) {
        seen.push_back(p);
        // Changes are made only while a is visited; c just gets recorded.
        if (p != a) continue;
        a->SetEnabled(false);  // itself: fine
        b->SetEnabled(false);  // a later member: skipped
        // Joins while the outer visit is running, so neither that visit nor the nested one, which
        // starts after D exists, may reach it. The nested one therefore sees c alone.
        added = world.CreateObject("D").AddComponent<Part>();
        // A visit inside a visit keeps the same rule.
        for (Part* q : world.Live<Part>()) nested.push_back(q);
    }
    EXPECT_THAT(seen, ElementsAre(a, c));
    EXPECT_THAT(nested, ElementsAre(c));
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(c, added));
    EXPECT_EQ(world.Validate(), "");
}

TEST(LiveListTest, AMemberThatLeavesAndComesBackDuringAVisitIsListedOnce) {
    World world;
    auto* a = world.CreateObject("A").AddComponent<Part>();
    auto* b = world.CreateObject("B").AddComponent<Part>();
    for (Part* p : world.Live<Part>()) {
        if (p != a) continue;
        // Leaves and returns while the visit still stands on a. Whether b is then visited is not
        // checked, only that the list ends up as a, b with no second entry.
        b->SetEnabled(false);
        b->SetEnabled(true);
    }
    EXPECT_THAT(world.Live<Part>().ToVector(), ElementsAre(a, b));
    EXPECT_EQ(world.Validate(), "");
}

TEST(FramePassTest, APassHoldsOnlyComponentsWhoseTypeOverridesItsHook) {
    World world;
    // With no hook overridden, these three must not count in any pass once the world has stepped.
    for (int i = 0; i < 3; ++i) world.CreateObject("Part").AddComponent<Part>();
    auto* ticker = world.CreateObject("Ticker").AddComponent<Ticker>();
    // Belongs to two passes: frame through the inherited hook and late frame through its own.
    auto* late = world.CreateObject("Late").AddComponent<LateTicker>();
    sinkhole::test::StepWorld(world);
    sinkhole::test::StepWorld(world);
    EXPECT_EQ(ticker->frames, 2);
    EXPECT_EQ(late->frames, 2);
    EXPECT_EQ(late->lateFrames, 2);
    // Physics-step: nobody; frame: both tickers; late frame: the late ticker.
    EXPECT_EQ(world.PassSizes(), (std::array<size_t, 3>{0, 2, 1}));
    EXPECT_EQ(world.Validate(), "");

    // What a world learnt of a type holds in every world, from the first add.
    World other;
    other.CreateObject("Part").AddComponent<Part>();
    auto* again = other.CreateObject("Ticker").AddComponent<Ticker>();
    // Checked before this world has taken a step: Part is in no pass and Ticker only in the frame
    // pass, because the first world already learnt both types.
    EXPECT_EQ(other.PassSizes(), (std::array<size_t, 3>{0, 1, 0}));
    sinkhole::test::StepWorld(other);
    EXPECT_EQ(again->frames, 1);
    EXPECT_EQ(other.Validate(), "");
}

TEST(FramePassTest, AWorldThatListedATypeBeforeAnotherLearntItDropsItToo) {
    // Declared locally so that no other test can have stepped it. What is learnt of a type is
    // shared by all worlds, and a type already known would start with empty passes.
    class Quiet : public engine::Component {};
    World first, second;
    first.CreateObject("Q").AddComponent<Quiet>();
    // Both worlds list their components before either steps, so second puts its two into all three
    // passes.
    second.CreateObject("Q").AddComponent<Quiet>();
    second.CreateObject("Q").AddComponent<Quiet>();
    sinkhole::test::StepWorld(first);
    EXPECT_EQ(second.PassSizes(), (std::array<size_t, 3>{2, 2, 2}));  // not learnt here yet
    EXPECT_EQ(second.Validate(), "");
    // The second world drops its two entries in its own step, not when the first one learns the
    // type.
    sinkhole::test::StepWorld(second);
    EXPECT_EQ(second.PassSizes(), (std::array<size_t, 3>{0, 0, 0}));
    EXPECT_EQ(second.Validate(), "");
}

TEST(FramePassTest, AComponentDestroyedBesideOthersLeavesItsObjectAtTheEndOfTheFrame) {
    World world;
    SceneObject& o = world.CreateObject("O");
    auto* kept = o.AddComponent<Ticker>();
    // Same type on the same object, so the removal has to go by the component itself and not by
    // its type.
    auto* gone = o.AddComponent<Ticker>();
    sinkhole::test::StepWorld(world);
    world.BeginFrame(2);
    world.Destroy(*gone);
    world.EndFrame(0);
    ASSERT_EQ(o.Components().size(), 1u);
    EXPECT_EQ(o.Components()[0].get(), kept);
    sinkhole::test::StepWorld(world);
    // The frame closed by hand ran no frame hooks, so only the two StepWorld calls count.
    EXPECT_EQ(kept->frames, 2);
    EXPECT_EQ(world.PassSizes()[1], 1u);
    EXPECT_EQ(world.Validate(), "");
}

}  // namespace
