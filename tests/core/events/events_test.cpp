/*
 * Checks how events reach their listeners: the order of calls, changes to the list during a raise,
 * and responses bound in scene data. The fixture builds listener objects whose responses append
 * their names to a shared list, and a test compares that list with the expected sequence.
 * Listeners join the end of the event's list when enabled and leave it when disabled or destroyed,
 * while a raise runs from the end to the start. The last test goes through a whole engine with
 * assets it writes itself.
 */
#include <gmock/gmock.h>

#include <map>

#include "core/events/listeners.h"
#include "support/test_engine.h"

using namespace VantorGame::EventBroadcastSystem;
using Events::GameEvent;
using Events::IntEvent;
using Listeners::GameEventListener;
using Listeners::IntEventListener;

namespace {

class EventsTest : public testing::Test {
protected:
    EventsTest() { event = std::make_unique<GameEvent>(); }

    // A listener object named `name` that logs its name when the event is raised.
    GameEventListener* Listen(const std::string& name, std::function<void()> extra = {}) {
        auto& o = world.CreateObject(name);
        // The object stays inactive until its event is assigned, because registration happens on
        // activation and would otherwise find no event to register with.
        o.SetActive(false);
        auto* l = o.AddComponent<GameEventListener>();
        l->gameEvent = event.get();
        // The name and the extra action are captured by value, since the parameters are gone when
        // the event is raised. The name is logged before the extra action, so entries of a nested
        // raise come after it.
        l->eventResponse.AddListener([this, name, extra](Types::Void) {
            calls.push_back(name);
            if (extra) extra();
        });
        o.SetActive(true);
        return l;
    }

    engine::World world;
    std::unique_ptr<GameEvent> event;
    std::vector<std::string> calls;
};

TEST_F(EventsTest, RaiseCallsTheLastRegisteredFirst) {
    Listen("A");
    Listen("B");
    Listen("C");
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("C", "B", "A"));
}

TEST_F(EventsTest, ListenerDisablingItselfDuringARaiseLeavesTheOthersCalledOnce) {
    Listen("A");
    GameEventListener* b = nullptr;
    b = Listen("B", [&] { b->Owner().SetActive(false); });
    Listen("C");
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("C", "B", "A"));
    calls.clear();
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("C", "A"));
}

TEST_F(EventsTest, ListenerEnabledDuringARaiseWaitsForTheNextOne) {
    auto* late = Listen("Late");
    late->SetEnabled(false);
    // Disabling Late removed its entry, and enabling it here appends it after A. The raise under
    // way does not pick it up; the next one starts from the end, so Late comes before A.
    Listen("A", [&] { late->SetEnabled(true); });
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("A"));
    calls.clear();
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("Late", "A"));
}

TEST_F(EventsTest, EnableDisableCyclesLeaveOneEntryAtTheEnd) {
    auto* a = Listen("A");
    Listen("B");
    // The list goes from A, B to B, A in the first cycle and keeps that order in the second; a
    // duplicate or stale entry would show in the size.
    for (int i = 0; i < 2; ++i) {
        a->SetEnabled(false);
        a->SetEnabled(true);
    }
    ASSERT_EQ(event->Listeners().size(), 2u);
    EXPECT_EQ(event->Listeners().back(), a);
}

TEST_F(EventsTest, UnregisteringAStrangerChangesNothing) {
    Listen("A");
    GameEventListener stranger;
    event->UnregisterListener(&stranger);
    EXPECT_EQ(event->Listeners().size(), 1u);
    event->RegisterListener(event->Listeners()[0]);
    EXPECT_EQ(event->Listeners().size(), 1u);
}

TEST_F(EventsTest, NestedRaiseRunsToCompletionFirst) {
    bool nested = false;
    Listen("A");
    Listen("B", [&] {
        // The flag is set before the inner raise, otherwise B would raise again without end. The
        // outer raise logs C, B, the inner one C, B, A, and then the outer one resumes with A.
        if (!nested) {
            nested = true;
            event->Raise();
        }
    });
    Listen("C");
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAre("C", "B", "C", "B", "A", "A"));
}

TEST_F(EventsTest, RemovingOtherListenersMidRaiseNeverReadsPastTheEnd) {
    Listen("A");
    Listen("B");
    Listen("C", [&] {
        // The loop runs over a copy, because each unregistration changes the list that Listeners()
        // exposes.
        for (auto* l : std::vector<Listeners::IGameEventListener<Types::Void>*>(event->Listeners())) {
            event->UnregisterListener(l);
        }
    });
    event->Raise();  // asan watches this
    EXPECT_THAT(calls, testing::ElementsAre("C"));
}

// Listeners A, B and C (C is called first) and a late D, disabled; one response
// changes the list while the raise is under way, the first time only.
struct MidRaiseCase {
    const char* name;
    std::string actor;
    std::function<void(engine::World&, std::map<std::string, GameEventListener*>&)> act;
    std::vector<std::string> raised;  // calls of the raise under way
    std::vector<std::string> next;    // calls of the next raise
};
void PrintTo(const MidRaiseCase& c, std::ostream* os) {
    *os << c.name;
}

class MidRaiseTest : public EventsTest, public testing::WithParamInterface<MidRaiseCase> {};

// The raise walked list positions, so removing a listener that had not run yet
// shifted the one already called into the next position: C ran twice, and the
// listener below the removed one was skipped or called in its place.
TEST_P(MidRaiseTest, ListenerRemovedByAnotherDuringARaiseMadeAThirdRunTwice) {
    const MidRaiseCase& c = GetParam();
    std::map<std::string, GameEventListener*> l;
    bool acted = false;
    // Registration order decides call order. D is taken out before the others join, so the list is
    // A, B, C and is called as C, B, A.
    for (const std::string name : {"D", "A", "B", "C"}) {
        l[name] = Listen(name, [&, name] {
            // Without the flag the second raise would repeat the change, and its calls would no
            // longer show just the list the first one left.
            if (name != c.actor || acted) return;
            acted = true;
            c.act(world, l);
        });
        if (name == "D") l[name]->SetEnabled(false);
    }
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAreArray(c.raised));
    calls.clear();
    event->Raise();
    EXPECT_THAT(calls, testing::ElementsAreArray(c.next));
}

using Named = std::map<std::string, GameEventListener*>;
// Each case starts from the list A, B, C. A listener removed before its turn is not called, while
// the remaining ones are called once: with A gone after C ran, B still gets its call.
INSTANTIATE_TEST_SUITE_P(
    Changes, MidRaiseTest,
    testing::Values(
        MidRaiseCase{"DeactivatesOneNotYetCalled", "C",
                     [](engine::World&, Named& l) { l["A"]->Owner().SetActive(false); },
                     {"C", "B"}, {"C", "B"}},
        MidRaiseCase{"DestroysOneNotYetCalledAtOnce", "C",
                     [](engine::World& w, Named& l) { w.DestroyImmediate(l["B"]->Owner()); },
                     {"C", "A"}, {"C", "A"}},
        MidRaiseCase{"DisablesItselfAndOneNotYetCalled", "C",
                     [](engine::World&, Named& l) {
                         // C's own removal does not disturb the raise: B is still in the list and
                         // is called, and it is the sole listener next time.
                         l["C"]->SetEnabled(false);
                         l["A"]->SetEnabled(false);
                     },
                     {"C", "B"}, {"B"}},
        MidRaiseCase{"DisablesOneAlreadyCalled", "B",
                     [](engine::World&, Named& l) { l["C"]->SetEnabled(false); },
                     {"C", "B", "A"}, {"B", "A"}},
        MidRaiseCase{"DisablesOneNotYetCalledAndEnablesAnother", "C",
                     [](engine::World&, Named& l) {
                         l["B"]->SetEnabled(false);
                         l["D"]->SetEnabled(true);
                     },
                     {"C", "A"}, {"D", "C", "A"}},
        // Registering again during a raise is a registration like any other.
        MidRaiseCase{"ReenablesOneNotYetCalled", "C",
                     [](engine::World&, Named& l) {
                         // A moves from the front to the end, giving B, C, A. Its new entry counts
                         // as a late one, so it misses this raise and leads the next.
                         l["A"]->SetEnabled(false);
                         l["A"]->SetEnabled(true);
                     },
                     {"C", "B"}, {"A", "C", "B"}}),
    [](const testing::TestParamInfo<MidRaiseCase>& p) { return std::string(p.param.name); });

TEST_F(EventsTest, DestroyedListenerLeavesTheList) {
    auto* a = Listen("A");
    world.DestroyImmediate(a->Owner());
    EXPECT_TRUE(event->Listeners().empty());
    event->Raise();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, ListenerWithoutEventOrResponseDoesNothing) {
    auto& o = world.CreateObject("Empty");
    auto* l = o.AddComponent<GameEventListener>();
    // Called directly with no response bound; the toggling below then runs the enable and disable
    // paths with no event assigned.
    l->OnEventRaised({});
    o.SetActive(false);
    o.SetActive(true);
    event->Raise();
    EXPECT_TRUE(calls.empty());
}

// Response bound in data passes an int payload to a method taking one.
class Scorer : public engine::Component {
public:
    std::vector<int> got;
    int plain = 0;
    void Add(int v) { got.push_back(v); }
    void Bump() { ++plain; }
};
// Scene data names components and methods as text, so both have to be registered before the scene
// is loaded.
const bool g_registered = engine::reflect::Register<Scorer>("Tests::Scorer")
                              .Base<engine::Component>()
                              .Method("Add", &Scorer::Add)
                              .Method("Bump", &Scorer::Bump);

TEST(EventDataTest, IntResponseBoundInDataPassesThePayloadOrAFixedArgument) {
    sinkhole::test::TestEngine env("EventData");
    env.Write("Events/Score", R"({"type": "IntEvent"})");
    env.Write("project", R"({"scenes": ["S"]})");
    env.Write("S",
              R"({"scene": [{"name": "Board", "components": [{"type": "Scorer"}, {"type": "IntEventListener",
        "gameEvent": "Events/Score", "eventResponse": [
          {"target": "Board", "method": "Scorer.Add"},
          {"target": "Board", "method": "Scorer.Add", "argument": 100},
          {"target": "Board", "method": "Scorer.Bump"}]}]}]})");
    engine::Engine& e = env.Start();
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    ASSERT_TRUE(e.Start(0));
    auto* score = e.GetAssets().Load<IntEvent>("Events/Score").ValueOr(nullptr);
    // The binding without an argument gets the payload 7, the one with an argument gets 100
    // instead, and Bump, which takes no parameter, is called without either.
    score->Raise(7);
    auto* scorer = e.GetWorld().FindObject("Board")->GetComponent<Scorer>();
    EXPECT_THAT(scorer->got, testing::ElementsAre(7, 100));
    EXPECT_EQ(scorer->plain, 1);
    // Instantiated copies point at their own components.
    auto& copy = e.GetWorld().Instantiate(*e.GetWorld().FindObject("Board"));
    // Both boards' listeners hear this raise. Had the copy's bindings kept the original as target,
    // the copy would have received nothing and the original 1, 100 twice.
    score->Raise(1);
    EXPECT_THAT(copy.GetComponent<Scorer>()->got, testing::ElementsAre(1, 100));
    EXPECT_THAT(scorer->got, testing::ElementsAre(7, 100, 1, 100));
}

}  // namespace
