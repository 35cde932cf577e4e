/*
 * Runs coroutines as timed routines that belong to a component. Starting one runs it at once up to
 * its first wait, where the awaitable records in the routine's state what it is waiting for.
 * Update then resumes the routines whose wait is over, and a routine that awaits another is
 * resumed when that one finishes. States are freed in Collect, which holds off while any routine
 * is executing, so stopping one from inside a routine just marks it.
 */
#include <algorithm>

#include "engine/time/time.h"

namespace engine {

using time::NextFrame;
using time::Routine;
using time::RoutineHandle;
using time::WaitRealSeconds;
using time::WaitSeconds;
using time::WaitUntil;

namespace detail {
struct RoutineState {
    enum class Wait { None, Frame, Scaled, Real, Until, Child };
    std::uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    Ref<SceneObject> object;
    // The object's deactivation count at the start; OwnerGone compares it with the current one.
    std::uint64_t deactivations = 0;
    Wait wait = Wait::None;
    double deadline = 0;
    // The frame in which the current wait began; Update does not end a wait in that same frame.
    std::uint64_t frame = 0;
    std::function<bool()> until;
    RoutineState* parent = nullptr;
    RoutineState* child = nullptr;
    bool resuming = false;
    bool done = false;
    bool stopped = false;
};
}  // namespace detail

using detail::RoutineState;

namespace {

RoutineState& StateOf(Routine::Handle h) {
    ENGINE_ASSERT(h.promise().state, "a routine waited before it was started with time::Start");
    return *h.promise().state;
}

std::uint64_t Frame() {
    // Without a clock the frame is 0, so Update sees every wait as begun in the current frame and
    // resumes nothing.
    return Clock::TryCurrent() ? Clock::Current().FrameCount() : 0;
}
double Now() {
    return Clock::TryCurrent() ? Clock::Current().Time() : 0;
}
double RealNow() {
    return Clock::TryCurrent() ? Clock::Current().RealTime() : 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Routine and awaitables

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown to learn its type. Going no further than this function, the exception does not
        // reach the code that resumed the routine.
        throw;
    } catch (const std::exception& e) {
        log::Error("time", "a timed routine stopped on an exception: {}", e.what());
    } catch (...) {
        log::Error("time", "a timed routine stopped on an unknown exception");
    }
}

bool Routine::await_suspend(Handle awaiting) {
    RoutineState& parent = StateOf(awaiting);
    Component* owner = parent.owner.Get();
    ENGINE_ASSERT(owner, "awaiting routine has no owner");
    Routines& routines = Routines::Current();
    RoutineState* child = routines.Adopt(*owner, Release(), &parent);
    // Set before the child runs, because a child that ends at once goes through Finish, which
    // looks for exactly this wait.
    parent.wait = RoutineState::Wait::Child;
    parent.child = child;
    routines.Resume(*child);
    // A child that ended at once lets the parent go straight on.
    return !child->done;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState& s = StateOf(h);
    s.wait = RoutineState::Wait::Frame;
    s.frame = Frame();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineState& s = StateOf(h);
    s.wait = RoutineState::Wait::Scaled;
    s.frame = Frame();
    // At time 2, a wait of 0.5 ends at 2.5. A wait of 0 still lasts until a later frame, because
    // of the frame check in Update.
    s.deadline = Now() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    RoutineState& s = StateOf(h);
    s.wait = RoutineState::Wait::Real;
    s.frame = Frame();
    s.deadline = RealNow() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState& s = StateOf(h);
    s.wait = RoutineState::Wait::Until;
    s.frame = Frame();
    // The condition is kept in the state and first tested in a later frame, not here, even if it
    // already holds.
    s.until = condition;
}

// ---------------------------------------------------------------------------
// Routines

Routines::Routines() = default;

Routines::~Routines() {
    for (auto& s : states_) {
        if (s->handle) s->handle.destroy();
    }
}

RoutineState* Routines::Adopt(Component& owner, Routine::Handle h, RoutineState* parent) {
    auto state = std::make_unique<RoutineState>();
    state->id = nextId_++;
    state->handle = h;
    state->owner = Ref<Component>(&owner);
    state->object = Ref<SceneObject>(&owner.Owner());
    state->deactivations = owner.Owner().DeactivationCount();
    state->parent = parent;
    // The awaitables find their state through the promise, so this must be in place before the
    // first resume.
    h.promise().state = state.get();
    RoutineState* raw = state.get();
    // States are held by pointer so that they stay put when the vector grows; promises, parents
    // and children keep raw pointers to them.
    states_.push_back(std::move(state));
    return raw;
}

RoutineHandle Routines::Start(Component& owner, Routine routine) {
    // Refused before Release, so the Routine still owns the coroutine and destroys it on return.
    if (!owner.IsAlive() || !owner.Owner().ActiveInHierarchy()) {
        log::Warning("time", "a routine of '{}' was not started: its object is inactive", owner.Name());
        return {};
    }
    Routine::Handle h = routine.Release();
    if (!h) return {};
    RoutineState* state = Adopt(owner, h, nullptr);
    const std::uint64_t id = state->id;
    Resume(*state);
    // The handle carries an id, not a pointer, so it may outlive the state; IsRunning then finds
    // no match and answers false.
    return RoutineHandle(id);
}

void Routines::Resume(RoutineState& state) {
    if (state.done || state.stopped) return;
    state.wait = RoutineState::Wait::None;
    state.resuming = true;
    // A count rather than a flag, since a resumed routine may start or await another and nest this
    // call. While it is above zero Collect frees nothing, so no coroutine is destroyed in the
    // middle of its own execution.
    ++running_;
    state.handle.resume();
    --running_;
    state.resuming = false;
    if (state.handle.done()) Finish(state);
}

void Routines::Finish(RoutineState& state) {
    state.done = true;
    RoutineState* parent = state.parent;
    if (!parent || parent->done || parent->stopped || parent->wait != RoutineState::Wait::Child) return;
    parent->child = nullptr;
    if (parent->resuming) {
        // The parent is still inside its co_await; it goes on by itself.
        parent->wait = RoutineState::Wait::None;
    } else {
        // The parent was suspended earlier, so it is continued here, in the same pass in which its
        // child ended.
        Resume(*parent);
    }
}

// The count catches an object switched off and on again between two passes: started at 3 and now
// at 4, the routine is over although the object is active.
bool Routines::OwnerGone(const RoutineState& s) const {
    const SceneObject* o = s.object.Get();
    return !s.owner || !o || o->DeactivationCount() != s.deactivations || !o->ActiveInHierarchy();
}

void Routines::Update() {
    const std::uint64_t frame = Frame();
    const double now = Now();
    const double realNow = RealNow();
    // The pass walks a copy because a resumed routine may start others and grow states_; those
    // newcomers wait for a later pass.
    std::vector<RoutineState*> batch;
    batch.reserve(states_.size());
    for (auto& s : states_) batch.push_back(s.get());
    for (RoutineState* s : batch) {
        if (s->done || s->stopped) continue;
        if (OwnerGone(*s)) {
            s->stopped = true;
            continue;
        }
        if (s->frame >= frame && s->wait != RoutineState::Wait::None) continue;
        bool ready = false;
        switch (s->wait) {
            case RoutineState::Wait::None:
                ready = false;
                break;
            case RoutineState::Wait::Frame:
                ready = true;
                break;
            case RoutineState::Wait::Scaled:
                // The slack lets a wait end on the frame whose summed time falls short of the
                // deadline by rounding alone.
                ready = now + detail::kDeadlineSlack >= s->deadline;
                break;
            case RoutineState::Wait::Real:
                ready = realNow + detail::kDeadlineSlack >= s->deadline;
                break;
            case RoutineState::Wait::Until:
                ready = s->until && s->until();
                break;
            case RoutineState::Wait::Child:
                // Finish resumes the parent, so there is nothing to poll here.
                ready = false;
                break;
        }
        if (ready) Resume(*s);
    }
    Collect();
}

void Routines::Collect() {
    if (running_ > 0) return;
    // Stopping a routine stops the routine it is waiting for.
    for (auto& s : states_) {
        if (s->stopped) {
            // Follows the whole chain: if A awaits B and B awaits C, stopping A marks B and C too.
            for (RoutineState* c = s->child; c; c = c->child) c->stopped = true;
        }
    }
    std::erase_if(states_, [](const std::unique_ptr<RoutineState>& s) {
        if (!(s->done || s->stopped)) return false;
        // The state's handle does not own the coroutine, so its frame is destroyed explicitly
        // before the state goes.
        s->handle.destroy();
        return true;
    });
}

void Routines::Stop(RoutineHandle handle) {
    for (auto& s : states_) {
        if (s->id == handle.id_) {
            s->stopped = true;
            for (RoutineState* c = s->child; c; c = c->child) c->stopped = true;
        }
    }
    Collect();
}

void Routines::StopAll(const Component& owner) {
    for (auto& s : states_) {
        // Routines whose owner no longer exists are swept up as well, whichever owner was asked
        // for.
        if (s->owner.Get() == &owner || !s->owner) s->stopped = true;
    }
    Collect();
}

bool Routines::IsRunning(RoutineHandle handle) const {
    for (const auto& s : states_) {
        // Asks OwnerGone directly, so the answer is already false between a deactivation and the
        // Update that marks the routine stopped.
        if (s->id == handle.id_) return !s->done && !s->stopped && !OwnerGone(*s);
    }
    return false;
}

size_t Routines::Count() const {
    size_t n = 0;
    for (const auto& s : states_) {
        // A child is part of the routine awaiting it, so a parent and its child count as one.
        if (!s->done && !s->stopped && !s->parent) ++n;
    }
    return n;
}

bool RoutineHandle::IsRunning() const {
    // An empty handle, or one left over after the Routines object is gone, simply reports false.
    return id_ && Routines::TryCurrent() && Routines::Current().IsRunning(*this);
}

void RoutineHandle::Stop() {
    if (id_ && Routines::TryCurrent()) Routines::Current().Stop(*this);
}

RoutineHandle time::Start(Component& owner, Routine routine) {
    return Routines::Current().Start(owner, std::move(routine));
}
void time::StopAll(const Component& owner) {
    Routines::Current().StopAll(owner);
}

}  // namespace engine
