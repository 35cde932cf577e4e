/*
 * A sample state machine that logs what its character is doing and changes state on key presses.
 * OnCreate sets the start state and lists which states may follow each one. Every frame the base
 * class ticks first, then OnFrame turns keys into change requests. The attack ends by itself and
 * goes back to the state stored in previousState, a field the pause writes too.
 */
#include "core/fsm/example/bob_script.h"

#include "engine/time/time.h"

namespace VantorGame::FiniteStateMachineSystem::Example {

namespace {

constexpr const char* kTag = "fsm";

const bool g_registered = [] {
    engine::reflect::RegisterEnum<BobStates>("VantorGame::FiniteStateMachineSystem::Example::BobStates",
                                             {{"Start", BobStates::Start},
                                              {"Walk", BobStates::Walk},
                                              {"Run", BobStates::Run},
                                              {"Attack", BobStates::Attack},
                                              {"Die", BobStates::Die},
                                              {"Pause", BobStates::Pause}});
    // The handlers are published as Enter, Update, PhysicsUpdate or Exit followed by a name from
    // the enum above, so renaming a state means renaming its handlers as well.
    engine::reflect::Register<BobScript>("VantorGame::FiniteStateMachineSystem::Example::BobScript")
        .Base<FiniteStateMachine>()
        .Field("timer", &BobScript::timer)
        .Field("previousState", &BobScript::previousState)
        .Method("EnterStart", &BobScript::EnterStart)
        .Method("EnterWalk", &BobScript::EnterWalk)
        .Method("UpdateWalk", &BobScript::UpdateWalk)
        .Method("PhysicsUpdateWalk", &BobScript::PhysicsUpdateWalk)
        .Method("EnterRun", &BobScript::EnterRun)
        .Method("UpdateRun", &BobScript::UpdateRun)
        .Method("EnterAttack", &BobScript::EnterAttack)
        .Method("UpdateAttack", &BobScript::UpdateAttack)
        .Method("EnterPause", &BobScript::EnterPause)
        .Method("UpdatePause", &BobScript::UpdatePause)
        .Method("ExitPause", &BobScript::ExitPause)
        .Method("EnterDie", &BobScript::EnterDie)
        .Method("UpdateDie", &BobScript::UpdateDie);
    return true;
}();

}  // namespace

// Without a current input this reports no key as pressed.
bool BobScript::KeyDown(engine::Key key) {
    const engine::Input* input = engine::Input::TryCurrent();
    return input && input->GetKeyDown(key);
}

void BobScript::OnCreate() {
    // The machine is set up before any transitions are added to its states.
    InitializeFiniteStateMachine<BobStates>(BobStates::Start, false);
    AddTransitionsToState(BobStates::Start, {BobStates::Walk}, false);
    AddTransitionsToState(BobStates::Walk,
                          {BobStates::Run, BobStates::Attack, BobStates::Pause, BobStates::Die}, false);
    AddTransitionsToState(BobStates::Run,
                          {BobStates::Walk, BobStates::Attack, BobStates::Pause, BobStates::Die}, false);
    AddTransitionsToState(BobStates::Attack,
                          {BobStates::Walk, BobStates::Run, BobStates::Pause, BobStates::Die}, false);
    // Die is not listed here, unlike for Walk, Run and Attack; Die itself leads only to Start.
    AddTransitionsToState(BobStates::Pause, {BobStates::Walk, BobStates::Attack, BobStates::Run}, false);
    AddTransitionsToState(BobStates::Die, {BobStates::Start}, false);
}

void BobScript::OnFrame() {
    FiniteStateMachine::OnFrame();
    // The state test keeps P from entering the pause again, which would overwrite previousState
    // with Pause.
    if (KeyDown(SDL_SCANCODE_P) && CurrentState() != BobStates::Pause)
        ChangeCurrentState(BobStates::Pause, false);
    // These tests are independent, so keys pressed in the same frame each make a request, in this
    // order, with D last.
    if (KeyDown(SDL_SCANCODE_W)) ChangeCurrentState(BobStates::Walk, false);
    if (KeyDown(SDL_SCANCODE_A)) ChangeCurrentState(BobStates::Attack, false);
    if (KeyDown(SDL_SCANCODE_R)) ChangeCurrentState(BobStates::Run, false);
    if (KeyDown(SDL_SCANCODE_D)) ChangeCurrentState(BobStates::Die, false);
}

void BobScript::EnterStart(BobStates previous) {
    // Coming from Die logs two lines, any other entry only the second.
    if (previous == BobStates::Die) engine::log::Info(kTag, "I am back from the dead");
    engine::log::Info(kTag, "Starting Bob");
}

void BobScript::EnterWalk(BobStates) {
    engine::log::Info(kTag, "Setting walk");
}
void BobScript::UpdateWalk() {
    engine::log::Info(kTag, "I am walking");
}
void BobScript::PhysicsUpdateWalk() {
    engine::log::Info(kTag, "Physics calculations also");
}

void BobScript::EnterRun(BobStates) {
    engine::log::Info(kTag, "EnterRun");
}
void BobScript::UpdateRun() {
    engine::log::Info(kTag, "I am running");
}

void BobScript::EnterAttack(BobStates previous) {
    // Whichever state led here, Pause included, is the one UpdateAttack returns to.
    previousState = previous;
    // Without the reset a second attack would start with the old total and end on its first
    // update.
    timer = 0;
}

void BobScript::UpdateAttack() {
    engine::log::Info(kTag, "I am attacking");
    timer += engine::Clock::Current().DeltaTime();
    // With frames of 0.4 the timer reads 0.4, 0.8, then 1.2, so the third update ends the attack.
    if (timer >= 1) ChangeCurrentState(previousState, false);
}

void BobScript::EnterPause(BobStates previous) {
    // Pausing during an attack replaces the state that attack would have returned to.
    previousState = previous;
}

// P does not leave the pause: the frame tick's own P rule would enter it again in
// the same frame. W, A and R leave it.
void BobScript::UpdatePause() {}

void BobScript::ExitPause(BobStates) {}

void BobScript::EnterDie(BobStates) {
    engine::log::Info(kTag, "I am so dead right now");
}

void BobScript::UpdateDie() {
    // S is read here and not in OnFrame, so it has an effect only while dead.
    if (KeyDown(SDL_SCANCODE_S)) ChangeCurrentState(BobStates::Start, false);
}

}  // namespace VantorGame::FiniteStateMachineSystem::Example
