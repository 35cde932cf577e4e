/*
 * Checks the state machine base class through small machines defined here: transition rules,
 * handler calls, log messages and failures. Enumerations and machines are first registered by
 * name, and handlers are matched to states by names such as EnterOff for Off. A test creates a
 * machine in a running engine, initialises it, declares transitions and requests changes; handlers
 * append to a list, and ticks come from stepping the engine. A refused change returns false,
 * whereas a state unknown to the machine throws when it is forced or used as the initial one.
 */
#include <gmock/gmock.h>

#include "core/fsm/finite_state_machine.h"
#include "core/utilities/exceptions.h"
#include "support/test_engine.h"

using VantorGame::FiniteStateMachineSystem::EnumValue;
using VantorGame::FiniteStateMachineSystem::FiniteStateMachine;
using VantorGame::Utilities::KeyNotFoundException;

namespace {

enum class Light { Off = 0, On = 1, Broken = 2 };
// No machine here is initialised with this enumeration, so its value serves as a state the machine
// does not know; 7 also lies outside Light's numbers.
enum class Unrelated { Elsewhere = 7 };
// Two names for one number: the platform lists the number twice.
enum class Twin { First = 0, Alias = 0, Second = 1 };

std::string NameOf(Light l) {
    return EnumValue(l).Name();
}

// Records every handler call; Off has enter and exit, On every handler, Broken none.
class Lamp : public FiniteStateMachine {
public:
    std::vector<std::string> calls;
    // Runs inside EnterOn, while the change is still in progress, which lets a test request
    // another change from there.
    std::function<void()> duringEnterOn;

    // Takes an EnumValue rather than a Light so that a test can pass a state of another
    // enumeration.
    void Init(EnumValue initial, bool debug) { InitializeFiniteStateMachine<Light>(initial, debug); }
    bool Add(EnumValue source, std::vector<EnumValue> targets, bool force) {
        return AddTransitionsToState(source, targets, force);
    }
    bool Legal(EnumValue from, EnumValue to) { return IsLegalTransition(from, to); }

    void EnterOff(Light previous) { calls.push_back("EnterOff(" + NameOf(previous) + ")"); }
    void ExitOff(Light next) { calls.push_back("ExitOff(" + NameOf(next) + ")"); }
    void EnterOn(Light previous) {
        // Records the current state as seen from inside the handler, to show when the machine
        // switches it.
        calls.push_back("EnterOn(" + NameOf(previous) + ") current=" + CurrentState().Name());
        if (duringEnterOn) duringEnterOn();
    }
    void UpdateOn() { calls.push_back("UpdateOn"); }
    void PhysicsUpdateOn() { calls.push_back("PhysicsUpdateOn"); }
    void PostUpdateOn() { calls.push_back("PostUpdateOn"); }
    void ExitOn(Light next) { calls.push_back("ExitOn(" + NameOf(next) + ")"); }
};

// Publishes an update handler that takes an argument: a programmer error.
class WrongLamp : public FiniteStateMachine {
public:
    void Init() { InitializeFiniteStateMachine<Light>(Light::Off, false); }
    void UpdateOff(int) {}
};

class TwinMachine : public FiniteStateMachine {
public:
    void Init() { InitializeFiniteStateMachine<Twin>(Twin::First, true); }
};

// Runs during static initialisation, before the tests. Handlers are found by the names given here,
// so a new handler needs an entry as well as a method; Lamp has none for Broken, which makes that
// state silent.
const bool g_registered = [] {
    engine::reflect::RegisterEnum<Light>("Tests::Fsm::Light",
                                         {{"Off", Light::Off}, {"On", Light::On}, {"Broken", Light::Broken}});
    engine::reflect::RegisterEnum<Unrelated>("Tests::Fsm::Unrelated", {{"Elsewhere", Unrelated::Elsewhere}});
    engine::reflect::Register<Lamp>("Tests::Fsm::Lamp")
        .Base<FiniteStateMachine>()
        .Method("EnterOff", &Lamp::EnterOff)
        .Method("ExitOff", &Lamp::ExitOff)
        .Method("EnterOn", &Lamp::EnterOn)
        .Method("UpdateOn", &Lamp::UpdateOn)
        .Method("PhysicsUpdateOn", &Lamp::PhysicsUpdateOn)
        .Method("PostUpdateOn", &Lamp::PostUpdateOn)
        .Method("ExitOn", &Lamp::ExitOn);
    engine::reflect::RegisterEnum<Twin>(
        "Tests::Fsm::Twin", {{"First", Twin::First}, {"Alias", Twin::Alias}, {"Second", Twin::Second}});
    engine::reflect::Register<TwinMachine>("Tests::Fsm::TwinMachine").Base<FiniteStateMachine>();
    engine::reflect::Register<WrongLamp>("Tests::Fsm::WrongLamp")
        .Base<FiniteStateMachine>()
        .Method("UpdateOff", &WrongLamp::UpdateOff);
    return true;
}();

class FsmTest : public testing::Test {
protected:
    FsmTest() : env("core") { engine = &env.Start(); }
    Lamp& MakeLamp() { return *engine->GetWorld().CreateObject("Lamp").AddComponent<Lamp>(); }

    sinkhole::test::TestEngine env;
    engine::Engine* engine = nullptr;
    // Members are constructed before the constructor body starts the engine, so tests that expect
    // an empty log also cover messages from its start.
    engine::log::Capture log;
};

TEST_F(FsmTest, InitialEnterRunsOnceWithTheInitialStateItself) {
    Lamp& lamp = MakeLamp();
    // There is no earlier state at this point, so the enter handler gets the initial state as its
    // previous one.
    lamp.Init(Light::Off, false);
    EXPECT_THAT(lamp.calls, testing::ElementsAre("EnterOff(Off)"));
    EXPECT_EQ(lamp.CurrentState(), Light::Off);
    EXPECT_TRUE(log.Lines().empty()) << "nothing logged outside debug mode";
}

TEST_F(FsmTest, DebugModeLogsInitialisationAndChanges) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, true);
    lamp.Add(Light::Off, {Light::On}, false);
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false));
    EXPECT_THAT(log.Texts("fsm"),
                testing::ElementsAre("FiniteStateMachine : Tests::Fsm::Lamp initialized with Off state.",
                                     "Tests::Fsm::Lamp transition: Off -> On."));
    EXPECT_EQ(log.Lines()[0].level, engine::log::Level::Info);
}

TEST_F(FsmTest, ChangeRunsExitThenEnterAndSwitchesTheTicks) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, false);
    lamp.Add(Light::Off, {Light::On}, false);
    engine->Step(0.02f);
    EXPECT_THAT(lamp.calls, testing::ElementsAre("EnterOff(Off)")) << "Off has no tick handlers";
    lamp.calls.clear();
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false));
    // While the handlers run, the current state is still the old one.
    EXPECT_THAT(lamp.calls, testing::ElementsAre("ExitOff(On)", "EnterOn(Off) current=Off"));
    EXPECT_EQ(lamp.CurrentState(), Light::On);
    lamp.calls.clear();
    // One step of 0.02 s gives one call of each tick, physics first, and now reaches the handlers
    // of On.
    engine->Step(0.02f);
    EXPECT_THAT(lamp.calls, testing::ElementsAre("PhysicsUpdateOn", "UpdateOn", "PostUpdateOn"));
}

TEST_F(FsmTest, RefusedChangesLogAndChangeNothing) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, false);
    lamp.Add(Light::Off, {Light::On}, false);
    lamp.calls.clear();
    EXPECT_FALSE(lamp.ChangeCurrentState(Light::Broken, false));
    EXPECT_EQ(lamp.CurrentState(), Light::Off);
    EXPECT_TRUE(lamp.calls.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    // The refusal is logged as an error even though debug mode is off.
    EXPECT_EQ(log.Lines()[0].level, engine::log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text,
              "Tests::Fsm::Lamp requests transition: Off -> Broken is not a defined transition.");
}

TEST_F(FsmTest, ForcedChanges) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, false);
    // Forced by the request.
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::Broken, true));
    EXPECT_EQ(lamp.CurrentState(), Light::Broken);
    // Forced by the state: any registered target is legal.
    lamp.Add(Light::Broken, {}, true);
    EXPECT_TRUE(lamp.Legal(Light::Broken, Light::On));
    EXPECT_FALSE(lamp.Legal(Light::Broken, Unrelated::Elsewhere)) << "the target must be registered";
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false));
    // The last call wins.
    lamp.Add(Light::Broken, {}, false);
    // The question concerns Broken although the machine is now in On; with force off and no
    // targets listed, On is no longer legal from there.
    EXPECT_FALSE(lamp.Legal(Light::Broken, Light::On));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FsmTest, ForcedChangeToAnUnregisteredStateThrowsBeforeAnythingChanges) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, false);
    lamp.calls.clear();
    // Force skips the transition table but not the lookup of the target, which fails before
    // ExitOff is called.
    EXPECT_THROW(lamp.ChangeCurrentState(Unrelated::Elsewhere, true), KeyNotFoundException);
    EXPECT_EQ(lamp.CurrentState(), Light::Off);
    EXPECT_TRUE(lamp.calls.empty());
    lamp.Add(Light::Off, {Light::On}, false);
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false)) << "the machine is not left in transition";
}

TEST_F(FsmTest, ChangeFromAnEnterHandlerIsRefused) {
    for (bool debug : {false, true}) {
        log.Clear();
        Lamp& lamp = MakeLamp();
        lamp.Init(Light::Off, debug);
        lamp.Add(Light::Off, {Light::On}, false);
        lamp.Add(Light::On, {Light::Off}, false);
        // Starts true so that the later false can only come from the refused request.
        bool nested = true;
        lamp.duringEnterOn = [&] { nested = lamp.ChangeCurrentState(Light::Off, false); };
        EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false));
        EXPECT_FALSE(nested);
        EXPECT_EQ(lamp.CurrentState(), Light::On);
        const bool warned =
            log.Contains("Tests::Fsm::Lamp requests transition to state Off when still transitioning.");
        // The request is refused in both modes, but this warning is logged in debug mode only.
        EXPECT_EQ(warned, debug);
    }
}

TEST_F(FsmTest, ChangeToItselfNeedsToBeListed) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::On, false);
    lamp.calls.clear();
    EXPECT_FALSE(lamp.ChangeCurrentState(Light::On, false));
    lamp.Add(Light::On, {Light::On}, false);
    // A listed self-transition is a full change: exit and enter both run, with On as the previous,
    // next and current state.
    EXPECT_TRUE(lamp.ChangeCurrentState(Light::On, false));
    EXPECT_THAT(lamp.calls, testing::ElementsAre("ExitOn(On)", "EnterOn(On) current=On"));
}

TEST_F(FsmTest, TransitionDeclaredTwiceIsStoredOnce) {
    Lamp& lamp = MakeLamp();
    lamp.Init(Light::Off, false);
    // The second On is skipped with a message, yet the call returns true and goes on to store
    // Broken.
    EXPECT_TRUE(lamp.Add(Light::Off, {Light::On, Light::On, Light::Broken}, false));
    EXPECT_THAT(log.Texts("fsm"),
                testing::ElementsAre("State: Off already contains a transition for On in Tests::Fsm::Lamp."));
    EXPECT_TRUE(lamp.Legal(Light::Off, Light::Broken));
    EXPECT_FALSE(lamp.Add(Unrelated::Elsewhere, {Light::On}, false)) << "unregistered source, no message";
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(FsmTest, EverythingNeedsInitialisationFirst) {
    Lamp& lamp = MakeLamp();
    engine->Step(0.02f);  // ticks before initialisation do nothing
    EXPECT_EQ(lamp.CurrentState(), EnumValue());
    const std::string notInitialised =
        "Tests::Fsm::Lamp: FiniteStateMachine is not initialized. You need to call "
        "InitializeFiniteStateMachine().";
    // Forcing does not make up for the missing initialisation. Each of these three calls returns
    // false and logs one message.
    EXPECT_FALSE(lamp.ChangeCurrentState(Light::On, true));
    EXPECT_FALSE(lamp.Add(Light::Off, {Light::On}, false));
    EXPECT_FALSE(lamp.Legal(Light::Off, Light::On));
    EXPECT_THAT(log.Texts("fsm"), testing::ElementsAre(notInitialised, notInitialised, notInitialised));

    log.Clear();
    lamp.Init(Light::Off, false);
    // The second call is refused with a message even outside debug mode: the state stays Off and
    // EnterOn does not run.
    lamp.Init(Light::On, false);
    EXPECT_THAT(
        log.Texts("fsm"),
        testing::ElementsAre("The FiniteStateMachine component on Tests::Fsm::Lamp is already initialized."));
    EXPECT_EQ(lamp.CurrentState(), Light::Off);
    EXPECT_THAT(lamp.calls, testing::ElementsAre("EnterOff(Off)"));
}

TEST_F(FsmTest, InitialisingWithAStateOfAnotherEnumerationThrows) {
    Lamp& lamp = MakeLamp();
    EXPECT_THROW(lamp.Init(Unrelated::Elsewhere, false), KeyNotFoundException);
}

// A state registered twice fails its creation, which leaves the machine
// uninitialised: the later creations and every operation then fail the test.
TEST_F(FsmTest, AStateRegisteredTwiceLeavesTheMachineUninitialised) {
    auto* machine = engine->GetWorld().CreateObject("Twin").AddComponent<TwinMachine>();
    machine->Init();
    const std::string notInitialised =
        "Tests::Fsm::TwinMachine: FiniteStateMachine is not initialized. You need to call "
        "InitializeFiniteStateMachine().";
    // First and Alias share the number 0, so creating the second of them logs the duplicate under
    // the name First. Creating Second then finds the machine uninitialised and logs that, and the
    // closing debug line is still written.
    EXPECT_THAT(
        log.Texts("fsm"),
        testing::ElementsAre("State First is already registered in Tests::Fsm::TwinMachine.", notInitialised,
                             "FiniteStateMachine : Tests::Fsm::TwinMachine initialized with First state."));
    // The initial state is set all the same, but the change below is refused even though it is
    // forced.
    EXPECT_EQ(machine->CurrentState(), Twin::First);
    log.Clear();
    EXPECT_FALSE(machine->ChangeCurrentState(Twin::Second, true));
    EXPECT_THAT(log.Texts("fsm"), testing::ElementsAre(notInitialised));
}

#ifndef NDEBUG
TEST_F(FsmTest, HandlerWithTheWrongSignatureIsAProgrammerError) {
    // This style runs the test binary again for the child process instead of carrying on after a
    // bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* lamp = engine->GetWorld().CreateObject("Wrong").AddComponent<WrongLamp>();
    // Initialising meets an UpdateOff that takes an int and aborts; the pattern is matched against
    // what the child process writes to stderr. Builds with NDEBUG leave this test out.
    EXPECT_DEATH(lamp->Init(), "wrong signature");
}
#endif

}  // namespace
