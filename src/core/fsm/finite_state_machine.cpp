/*
 * Runs a component as a state machine whose handlers are looked up by name and bound once.
 * Initialize builds the states through CreateNewState and GetMethodInfo, then enters the first
 * one. After that, AddTransitionsToState fills the lists that IsLegalTransition reads, and
 * ChangeCurrentState runs the exit and enter handlers and swaps the handlers that the three ticks
 * call. Declaring, testing or making a change before initialisation logs an error and returns
 * false.
 */
#include "core/fsm/finite_state_machine.h"

#include <algorithm>

#include "core/utilities/exceptions.h"
#include "core/utilities/type_name.h"

namespace VantorGame::FiniteStateMachineSystem {

namespace {
constexpr const char* kTag = "fsm";

const bool g_registered =
    engine::reflect::Register<FiniteStateMachine>("VantorGame::FiniteStateMachineSystem::FiniteStateMachine")
        .Base<engine::Component>();
}  // namespace

// typeid on the dereferenced object yields the dynamic type, so messages name the concrete
// component and not this base.
std::string FiniteStateMachine::TypeName() const {
    return Utilities::FullTypeName(typeid(*this));
}

bool FiniteStateMachine::Initialized() {
    if (_initialized) return true;
    engine::log::Error(
        kTag, "{}: FiniteStateMachine is not initialized. You need to call InitializeFiniteStateMachine().",
        TypeName());
    return false;
}

// Uses find and not operator[], so an unknown state throws and is never added to the map.
FiniteStateMachine::State& FiniteStateMachine::Registered(EnumValue state) {
    auto it = _states.find(state);
    if (it == _states.end()) {
        throw Utilities::KeyNotFoundException("The given key '" + state.Name() +
                                              "' was not present in the dictionary.");
    }
    return it->second;
}

void FiniteStateMachine::Initialize(const std::vector<EnumValue>& values, EnumValue initialState,
                                    bool debug) {
    if (_initialized) {
        engine::log::Error(kTag, "The FiniteStateMachine component on {} is already initialized.",
                           TypeName());
        return;
    }
    // Set before the states are created, because CreateNewState refuses to work while this is
    // false.
    _initialized = true;
    _states.clear();
    // A failed creation leaves the machine uninitialised; the later ones then fail
    // on the initialisation test.
    for (EnumValue value : values) _initialized = CreateNewState(value);

    State& initial = Registered(initialState);
    // The pointer stays valid because std::map does not move its elements on insertion. It is set
    // before the enter handler runs, so that handler already sees the initial state through
    // CurrentState().
    _currentState = &initial;
    _inTransition = false;
    _debugMode = debug;
    initial.enterMethod(initialState);
    _onUpdate = initial.updateMethod;
    _onPhysicsUpdate = initial.physicsUpdateMethod;
    _onPostUpdate = initial.postUpdateMethod;
    if (_debugMode) {
        engine::log::Info(kTag, "FiniteStateMachine : {} initialized with {} state.", TypeName(),
                          initialState.Name());
    }
}

// Wraps a published method in a std::function of type T, or returns defaultHandler when there is
// none. T decides the expected signature: enter and exit handlers take the state as an integer,
// the tick handlers take nothing, and all must return void.
template <class T>
T FiniteStateMachine::GetMethodInfo(engine::Object& obj, const engine::reflect::TypeInfo* type,
                                    const std::string& method, T defaultHandler) {
    const engine::reflect::MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) return defaultHandler;
    constexpr bool takesState = std::is_same_v<T, std::function<void(EnumValue)>>;
    const auto wanted = takesState ? engine::reflect::ParamKind::Int : engine::reflect::ParamKind::None;
    const bool fits = m->param == wanted && m->result == typeid(void);
    ENGINE_ASSERT(fits, "a state-machine handler is published with the wrong signature");
    // If execution continues past the assertion, the mismatch is logged and the state gets the
    // handler that does nothing.
    if (!fits) {
        engine::log::Error(kTag, "{}: {} is published with the wrong signature for a state handler",
                           TypeName(), method);
        return defaultHandler;
    }
    // The lambdas keep a reference to the component and a pointer to its method record, so both
    // must outlive the stored handler. The state travels as its number: entering Walk from Start
    // (0) invokes EnterWalk with 0.
    if constexpr (takesState) {
        return [&obj, m](EnumValue state) { m->invoke(obj, state.Value()); };
    } else {
        return [&obj, m] { m->invoke(obj, {}); };
    }
}

// Binds the five handlers of one state before storing it, so a state in the map is fully bound. A
// duplicate value returns false and leaves the existing state as it was.
bool FiniteStateMachine::CreateNewState(EnumValue newState) {
    if (!Initialized()) return false;
    if (_states.count(newState)) {
        engine::log::Info(kTag, "State {} is already registered in {}.", newState.Name(), TypeName());
        return false;
    }
    const engine::reflect::TypeInfo* type = engine::reflect::Registry::Get().TypeOf(*this);
    ENGINE_ASSERT(type, "a state machine's concrete type must be registered to publish its handlers");
    // The value's name completes each method name: Walk gives EnterWalk, UpdateWalk,
    // PhysicsUpdateWalk, PostUpdateWalk and ExitWalk.
    const std::string n = newState.Name();
    State state(newState);
    state.enterMethod =
        GetMethodInfo<std::function<void(EnumValue)>>(*this, type, "Enter" + n, DoNothingEnterExit);
    state.updateMethod = GetMethodInfo<std::function<void()>>(*this, type, "Update" + n, DoNothingUpdate);
    state.physicsUpdateMethod =
        GetMethodInfo<std::function<void()>>(*this, type, "PhysicsUpdate" + n, DoNothingUpdate);
    state.postUpdateMethod =
        GetMethodInfo<std::function<void()>>(*this, type, "PostUpdate" + n, DoNothingUpdate);
    state.exitMethod =
        GetMethodInfo<std::function<void(EnumValue)>>(*this, type, "Exit" + n, DoNothingEnterExit);
    _states.emplace(newState, std::move(state));
    return true;
}

bool FiniteStateMachine::AddTransitionsToState(EnumValue sourceState,
                                               const std::vector<EnumValue>& transitions,
                                               bool forceTransition) {
    if (!Initialized()) return false;
    auto it = _states.find(sourceState);
    if (it == _states.end()) return false;
    State& source = it->second;
    source.forceTransition = forceTransition;
    // Repeated calls add to the list. A target already listed is logged and skipped, the rest are
    // still added, and the result remains true.
    for (EnumValue target : transitions) {
        if (std::find(source.transitions.begin(), source.transitions.end(), target) ==
            source.transitions.end()) {
            source.transitions.push_back(target);
        } else {
            engine::log::Error(kTag, "State: {} already contains a transition for {} in {}.",
                               sourceState.Name(), target.Name(), TypeName());
        }
    }
    return true;
}

// Both states must be registered, even when the source forces its transitions. A change from a
// state to itself gets no exception: it too must be listed or forced.
bool FiniteStateMachine::IsLegalTransition(EnumValue fromState, EnumValue toState) {
    if (!Initialized()) return false;
    auto from = _states.find(fromState);
    if (from == _states.end() || !_states.count(toState)) return false;
    const State& s = from->second;
    return s.forceTransition ||
           std::find(s.transitions.begin(), s.transitions.end(), toState) != s.transitions.end();
}

bool FiniteStateMachine::ChangeCurrentState(EnumValue newState, bool forceTransition) {
    if (!Initialized()) return false;
    if (_inTransition) {
        if (_debugMode) {
            engine::log::Warning(kTag, "{} requests transition to state {} when still transitioning.",
                                 TypeName(), newState.Name());
        }
        return false;
    }
    const EnumValue current = _currentState->name;
    // An unregistered target is refused here with an error when the request is not forced; a
    // forced request skips this test and makes Registered throw below.
    if (!forceTransition && !IsLegalTransition(current, newState)) {
        engine::log::Error(kTag, "{} requests transition: {} -> {} is not a defined transition.", TypeName(),
                           current.Name(), newState.Name());
        return false;
    }
    if (_debugMode) {
        engine::log::Info(kTag, "{} transition: {} -> {}.", TypeName(), current.Name(), newState.Name());
    }
    // Both look-ups come before the flag is set, so a throw for an unknown state leaves the
    // machine able to change again.
    State& previous = *_currentState;
    State& next = Registered(newState);
    _inTransition = true;
    // While both handlers run, CurrentState() still reports the old state and a nested change
    // request returns false.
    previous.exitMethod(next.name);
    next.enterMethod(previous.name);
    _currentState = &next;
    _inTransition = false;
    // The ticks call these copies, so they must be replaced on each change or the old state's
    // handlers would go on running.
    _onUpdate = next.updateMethod;
    _onPhysicsUpdate = next.physicsUpdateMethod;
    _onPostUpdate = next.postUpdateMethod;
    return true;
}

void FiniteStateMachine::OnFrame() {
    // The slot is empty until initialisation, and calling an empty std::function would throw.
    if (_onUpdate) _onUpdate();
}
void FiniteStateMachine::OnPhysicsStep() {
    if (_onPhysicsUpdate) _onPhysicsUpdate();
}
void FiniteStateMachine::OnLateFrame() {
    if (_onPostUpdate) _onPostUpdate();
}

}  // namespace VantorGame::FiniteStateMachineSystem
