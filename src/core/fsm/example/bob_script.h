// The worked example of the state machine: Bob starts, walks, runs, attacks for a
// second, pauses, dies and comes back, driven by keys. Every handler logs under
// the "fsm" tag, so a run shows each change.
//
// Keys, read each frame after the current state's update handler, each as a
// change request that is not forced: P pauses (unless paused already), W walks,
// A attacks, R runs, D dies; in Die, S starts again.
#pragma once

#include "core/fsm/finite_state_machine.h"
#include "engine/input/input.h"

namespace VantorGame::FiniteStateMachineSystem::Example {

enum class BobStates { Start = 0, Walk = 1, Run = 2, Attack = 3, Die = 4, Pause = 5 };

class BobScript : public FiniteStateMachine {
public:
    // Scaled seconds spent attacking.
    float timer = 0;
    // Where an attack or a pause returns to.
    BobStates previousState = BobStates::Start;

    void EnterStart(BobStates previous);
    void EnterWalk(BobStates previous);
    void UpdateWalk();
    void PhysicsUpdateWalk();
    void EnterRun(BobStates previous);
    void UpdateRun();
    void EnterAttack(BobStates previous);
    void UpdateAttack();
    void EnterPause(BobStates previous);
    void UpdatePause();
    void ExitPause(BobStates nextState);
    void EnterDie(BobStates previous);
    void UpdateDie();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    // Went down this frame; false when there is no input service.
    static bool KeyDown(engine::Key key);
};

}  // namespace VantorGame::FiniteStateMachineSystem::Example
