// FiniteStateMachine: a component base for behaviour that is in exactly one state
// at a time. The states are the values of one enumeration chosen by the concrete
// component. For a state named N the machine finds the concrete component's
// handlers by name in its published-method table (engine::reflect):
//
//   "Enter" + N          void(E previous)   when the state is entered
//   "Update" + N         void()             every frame tick while current
//   "PhysicsUpdate" + N  void()             every physics tick while current
//   "PostUpdate" + N     void()             every late tick while current
//   "Exit" + N           void(E next)       when the state is left
//
// A handler that is not published does nothing; one published under a handler's
// name with another signature is a programmer error (assert). Each state lists the
// states it may change to; other changes are refused with an error, unless the
// state or the request forces them.
//
//   class Door : public FiniteStateMachine {
//       void OnCreate() override {
//           InitializeFiniteStateMachine<DoorStates>(DoorStates::Shut, false);
//           AddTransitionsToState(DoorStates::Shut, {DoorStates::Open}, false);
//       }
//       void EnterOpen(DoorStates previous);
//   };
//   Register<Door>("Game::Door").Base<FiniteStateMachine>().Method("EnterOpen", &Door::EnterOpen);
//
// The enumeration must be registered (engine::reflect::RegisterEnum) and the
// concrete component type too. Messages go to the log under the "fsm" tag and name
// the concrete type by its registered full name. A tick before initialisation does
// nothing. Errors: changing to, or initialising with, a state that was never
// registered throws KeyNotFoundException before anything changes; an exception
// from a handler propagates to whoever asked for the change (and the machine then
// stays in transition, refusing further changes).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/utilities/type_extensions.h"
#include "engine/scene/scene.h"

namespace VantorGame::FiniteStateMachineSystem {

using Utilities::EnumValue;

class FiniteStateMachine : public engine::Component {
public:
    class State {
    public:
        explicit State(EnumValue stateName) : name(stateName) {}

        EnumValue name;
        std::function<void()> updateMethod = DoNothingUpdate;
        std::function<void()> physicsUpdateMethod = DoNothingUpdate;
        std::function<void()> postUpdateMethod = DoNothingUpdate;
        // Receives the state that was current before.
        std::function<void(EnumValue)> enterMethod = DoNothingEnterExit;
        // Receives the state that comes next.
        std::function<void(EnumValue)> exitMethod = DoNothingEnterExit;
        // When true, a change from this state to any registered state is legal.
        bool forceTransition = false;
        std::vector<EnumValue> transitions;
    };

    // The current state's name; a value of no enumeration before initialisation.
    EnumValue CurrentState() const { return _currentState ? _currentState->name : EnumValue(); }

    // Changes the state: the current state's exit handler runs with the new state,
    // then the new state's enter handler with the old one. Refused (false) while a
    // change is running, and, unless forced, when the change is not legal.
    bool ChangeCurrentState(EnumValue newState, bool forceTransition);

protected:
    FiniteStateMachine() = default;

    // Registers one state per value of T (ascending by number) and enters
    // initialState, whose enter handler receives initialState itself.
    template <class T>
    void InitializeFiniteStateMachine(EnumValue initialState, bool debug) {
        std::vector<EnumValue> values;
        for (int v : Utilities::Extensions::TypeExtensions::SortedValues(engine::reflect::EnumOf<T>())) {
            values.push_back(static_cast<T>(v));
        }
        Initialize(values, initialState, debug);
    }

    // Declares the legal targets of a state, in order; sets its forceTransition
    // (the last call wins). False when the machine is not initialised or the source
    // was never registered. Targets are not checked against the registered states.
    bool AddTransitionsToState(EnumValue sourceState, const std::vector<EnumValue>& transitions,
                               bool forceTransition);
    bool IsLegalTransition(EnumValue fromState, EnumValue toState);

    // The ticks run the current state's handlers; an override calls these first.
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

private:
    void Initialize(const std::vector<EnumValue>& values, EnumValue initialState, bool debug);
    bool Initialized();
    bool CreateNewState(EnumValue newState);
    template <class T>
    T GetMethodInfo(engine::Object& obj, const engine::reflect::TypeInfo* type, const std::string& method,
                    T defaultHandler);
    State& Registered(EnumValue state);
    std::string TypeName() const;

    static void DoNothingUpdate() {}
    static void DoNothingEnterExit(EnumValue) {}

    std::map<EnumValue, State> _states;
    State* _currentState = nullptr;
    bool _inTransition = false;
    bool _initialized = false;
    bool _debugMode = false;
    std::function<void()> _onUpdate;
    std::function<void()> _onPhysicsUpdate;
    std::function<void()> _onPostUpdate;
};

}  // namespace VantorGame::FiniteStateMachineSystem
