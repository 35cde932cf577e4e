// time: the clocks, timed routines and calls scheduled by name.
//
// - Clock: scaled and real time, the time scale, the fixed physics step, the
//   frame count and the target frame rate. The frame loop advances it.
// - Timed routines: C++20 coroutines owned by a component. A routine runs at
//   once until its first wait, then resumes from the frame loop:
//
//     engine::time::Routine Blink() {
//         co_await engine::time::WaitSeconds(0.5f);   // scaled time
//         co_await engine::time::NextFrame();
//         co_await engine::time::WaitRealSeconds(1);  // runs while paused too
//     }
//     engine::time::Start(*this, Blink());
//
//   A routine ends when it returns, when stopped, or when its component is
//   destroyed or its scene object leaves the active hierarchy.
// - Scheduled calls: a component's published method called by name after a delay
//   in scaled time. They do not run while the time scale is 0.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/coroutine.h"
#include "engine/scene/scene.h"

namespace engine {

class Clock : public Installed<Clock> {
public:
    // Seconds of the current frame, scaled (the fixed step inside a physics step).
    float DeltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled seconds since the start (at the start of the current frame).
    double Time() const { return time_; }
    // Real seconds since the start (at the start of the current frame).
    double RealTime() const { return realTime_; }
    float TimeScale() const { return timeScale_; }
    // Negative values are treated as 0.
    void SetTimeScale(float scale);
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float seconds);
    // Frames begun so far; the first frame is frame 1.
    std::uint64_t FrameCount() const { return frameCount_; }
    // Frames per second the window loop paces itself to; -1 means as fast as possible.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Upper bound of the scaled time one frame may add (long stalls do not explode physics).
    float MaximumDeltaTime() const { return maximumDeltaTime_; }

    // -- Driven by the frame loop
    // Starts a frame that took `realSeconds` of wall time.
    void BeginFrame(float realSeconds);
    // Takes one fixed step from the accumulated scaled time; false when none is due.
    bool TakePhysicsStep();
    void SetInPhysicsStep(bool inside) { inPhysicsStep_ = inside; }

private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double realTime_ = 0;
    float timeScale_ = 1;
    float fixedDeltaTime_ = 0.02f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double accumulator_ = 0;
    std::uint64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool inPhysicsStep_ = false;
};

// ---------------------------------------------------------------------------
// Timed routines

class Routines;
namespace detail {
struct RoutineState;
// Sums of frame times drift below round deadlines (30 × 1/60 < 0.5); a
// microsecond of slack keeps "wait 0.5 s at 60 fps" at exactly 30 frames.
// The clock, the scheduler and the routines compare their deadlines with it.
inline constexpr double kDeadlineSlack = 1e-6;
}  // namespace detail

}  // namespace engine

namespace engine::time {

class Routine;

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        co::coroutine_handle<promise_type> continuation{};
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it to its end before the awaiting one goes on.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Resumes once this many scaled seconds have passed (never while the time scale is 0).
// (Spelled with a constructor so that WaitSeconds(0.5f) builds on compilers
// without C++20's parenthesised aggregate initialisation.)
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Resumes once this many real seconds have passed.
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Resumes in the first frame (from the next one on) where the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Names one started routine. Empty when the start was refused.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    void Stop();
    explicit operator bool() const { return id_ != 0; }

private:
    friend class engine::Routines;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

}  // namespace engine::time

namespace engine {

// Runs every started routine. One lives in the engine.
class Routines : public Installed<Routines> {
public:
    Routines();
    ~Routines();

    // Runs `routine` until its first wait. Refused (with a warning) when the owner's
    // object is not active in the hierarchy, as such a routine could never resume.
    time::RoutineHandle Start(Component& owner, time::Routine routine);
    void Stop(time::RoutineHandle handle);
    void StopAll(const Component& owner);
    bool IsRunning(time::RoutineHandle handle) const;
    size_t Count() const;

    // Resumes the routines whose waits are over. Called once a frame by the loop.
    void Update();

private:
    friend struct time::NextFrame;
    friend struct time::WaitSeconds;
    friend struct time::WaitRealSeconds;
    friend struct time::WaitUntil;
    friend class time::Routine;
    friend struct time::Routine::promise_type;

    void Resume(detail::RoutineState& state);
    bool OwnerGone(const detail::RoutineState& state) const;
    void Finish(detail::RoutineState& state);
    detail::RoutineState* Adopt(Component& owner, time::Routine::Handle h, detail::RoutineState* parent);
    void Collect();

    std::vector<std::unique_ptr<detail::RoutineState>> states_;
    std::uint64_t nextId_ = 1;
    int running_ = 0;  // depth of resumes under way
};

}  // namespace engine

namespace engine::time {

// Shorthands on the current Routines.
RoutineHandle Start(Component& owner, Routine routine);
void StopAll(const Component& owner);

}  // namespace engine::time

namespace engine {

// ---------------------------------------------------------------------------
// Calls scheduled by name

class Scheduler : public Installed<Scheduler> {
public:
    // Calls the published parameterless method `method` of `target` after `delay`
    // scaled seconds; with repeatRate > 0, again every repeatRate seconds until
    // cancelled. A positive delay, however small, never runs in the frame that
    // scheduled it; a delay of 0 runs in this frame's pass when that is still to
    // come. False (with an error naming the type and method) when the method is
    // not published.
    bool Schedule(Component& target, std::string_view method, float delay, float repeatRate = 0);
    // Cancels the pending calls of `method` on `target` (all of its calls when empty).
    void Cancel(const Component& target, std::string_view method = {});
    bool IsScheduled(const Component& target, std::string_view method = {}) const;

    // Runs the calls that are due. Called once a frame by the loop; does nothing
    // while the time scale is 0.
    void Update();

private:
    struct Call {
        Ref<Component> target;
        std::string method;
        double due;
        float repeat;
        std::uint64_t earliestFrame;  // first frame the call may run in
        std::uint64_t id;
    };
    std::vector<Call> calls_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
