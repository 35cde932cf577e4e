// tween: values animated over time — moves, local moves, scales, rotations,
// look-ats and any value reached through a getter and a setter (fill amounts,
// colour alphas) — with easing, delay, loops, completion callbacks, sequences,
// kill (with or without completing), kill by target, restart, and scaled or real
// time.
//
// Ownership: a Tweens manager (one lives in the engine; tests make their own)
// holds every running tween through a shared handle; game code may keep a
// TweenHandle too, to kill or restart it later. A finished or killed tween is
// dropped by the manager; a handle kept by the game then reads !IsActive().
// The manager takes its time from the caller: the frame loop calls Update once
// per frame with the scaled and the real frame time.
//
// Semantics every tween follows:
//   * A tween starts when its delay has passed; its start value is read then,
//     not when it is created. Restart goes back to that same start value.
//   * Tweens created during an Update start advancing on the next Update; a
//     duration of 0 completes on the next Update.
//   * The final step writes the end value exactly, then OnUpdate, then OnComplete,
//     then OnKill run. A finished tween is killed right after its OnComplete
//     returns, unless OnComplete restarted it.
//   * A tween linked to an object (SetLink; move, scale and rotation tweens link
//     their transform's object by themselves) ends quietly once that object is
//     destroyed: no more writes, no OnComplete; only OnKill runs.
//   * Callbacks may kill or restart any tween (their own included), create new
//     tweens and destroy objects.
//   * The default easing is Ease::OutQuad.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/base.h"

namespace engine {
class Transform;
class Tweens;
}

namespace engine::tween {

// ---------------------------------------------------------------------------
// Easing

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a time fraction t. Exactly 0 at t <= 0 and 1 at t >= 1;
// back and elastic curves leave [0, 1] in between.
float Evaluate(Ease ease, float t);
// "OutQuad" and so on; the same names data files use.
std::string_view EaseName(Ease ease);

// How a tween with several loops plays each one after the first.
enum class LoopType {
    Restart,      // from the start value again
    Yoyo,         // back and forth: every second loop plays from the end to the start
    Incremental,  // from where the last loop ended, by the same change (0→360, 360→720, ...)
};

// How a rotation tween reaches its target.
enum class RotateMode {
    Shortest,   // spherical interpolation from the start rotation, the short way
    Beyond360,  // the Euler angles interpolated one by one, so (0, 360, 0) is a full turn
};

// ---------------------------------------------------------------------------
// A tween

class Tween;
class Sequence;
using TweenHandle = std::shared_ptr<Tween>;
using SequenceHandle = std::shared_ptr<Sequence>;

class Tween {
  public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // -- Settings. Call them before the tween starts (right after creating it).
    Tween& SetEase(Ease ease);
    // Seconds (of the tween's clock) before it starts; >= 0.
    Tween& SetDelay(float seconds);
    // count plays in all (-1: forever; 0 and 1 both play once). The delay is
    // waited only once. Sequences loop by Restart or Incremental only.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Runs on real time, so it moves while the time scale is 0.
    Tween& SetRealTime(bool realTime = true);
    // The object Tweens::KillAll(target) finds it by. Not owned; move, scale and
    // rotation tweens take their transform's object.
    Tween& SetTarget(const Object* target);
    // Ends the tween quietly once `object` is destroyed (see the top of the file).
    Tween& SetLink(const Object& object);
    // After the final value is written. Runs once per play (again after a Restart).
    Tween& OnComplete(std::function<void()> fn);
    // After every step that wrote a value.
    Tween& OnUpdate(std::function<void()> fn);
    // Once, when the tween ends for any reason: finished, killed, its link
    // destroyed (a part of a sequence: when its sequence ends). Not run when the
    // manager itself is destroyed.
    Tween& OnKill(std::function<void()> fn);

    // -- Controls. Not for tweens inside a sequence: control the sequence.
    // Stops the tween. With complete, it first jumps to its end value (for endless
    // loops, the end of the current loop) and runs OnComplete. No-op once inactive.
    void Kill(bool complete = false);
    // Writes the start value again (if it had started) and plays from the
    // beginning, delay included. No-op once inactive; allowed inside OnComplete,
    // which keeps the tween alive.
    void Restart();
    void Pause();
    void Play();

    // -- State
    // Not yet finished or killed.
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && !paused_ && !complete_; }
    // Reached its end (stays true after the tween is dropped).
    bool IsComplete() const { return complete_; }
    // Seconds of one loop (a sequence: all its parts), without the delay.
    float Duration() const { return static_cast<float>(duration_); }
    // Seconds played since the delay ended, completed loops included.
    float Elapsed() const;
    float Delay() const { return static_cast<float>(delay_); }
    int Loops() const { return loops_; }
    int CompletedLoops() const { return completedLoops_; }
    LoopType GetLoopType() const { return loopType_; }
    Ease GetEase() const { return ease_; }
    bool IsRealTime() const { return realTime_; }
    // The target, or nullptr when there is none or it has been destroyed.
    const Object* Target() const;
    bool HasTarget(const Object* target) const;

  protected:
    explicit Tween(float duration);

    // The kinds of tween (values, sequences) fill these in.
    // Reads the start value; called once, when the tween first starts.
    virtual void Capture() = 0;
    // Writes the value for the current loop and position.
    virtual void Render() = 0;
    // A loop after the first begins.
    virtual void BeginNextLoop() {}
    // Back to the values of the first start, written out (only if captured).
    virtual void Rewind() = 0;
    // The timers were reset for another play.
    virtual void ResetPlay() {}
    // The sequence around this tween begins an incremental loop: continue from
    // where this tween ended.
    virtual void ContinueFromEnd() {}
    virtual bool LinksAlive() const;
    // Whether a part (of a sequence) has this target.
    virtual bool HoldsTarget(const Object* target) const { return false; }
    virtual void KillParts() {}
    virtual void AbandonParts() {}
    virtual bool IsSequence() const { return false; }

    // For Render: the position in the current loop as an eased fraction, played
    // backwards on the odd loops of a yoyo.
    float EasedFraction() const;
    bool Captured() const { return captured_; }

  private:
    friend class engine::Tweens;
    friend class Sequence;

    // Advances by dt seconds of the tween's clock. Infinity finishes it.
    void Step(double dt);
    void ResetTimers();
    void KillNow();
    // The manager is going away: inactive at once, no callbacks.
    void Abandon();
    // The time this tween takes inside a sequence: delay and every loop.
    double Span() const;
    static void Run(std::function<void()>& fn, const Tween& owner);

    double duration_;
    double delay_ = 0;
    double delayElapsed_ = 0;
    double position_ = 0;  // seconds into the current loop
    int loops_ = 1;
    int completedLoops_ = 0;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = kDefaultEase;
    bool realTime_ = false;
    bool paused_ = false;
    bool started_ = false;   // delay over
    bool captured_ = false;  // start value read
    bool complete_ = false;
    bool killed_ = false;
    bool killing_ = false;
    bool registered_ = false;
    // Grows on every kill and restart, so a step can tell that a callback
    // changed the tween under it.
    std::uint64_t epoch_ = 0;
    Sequence* parent_ = nullptr;
    const Object* target_ = nullptr;
    std::shared_ptr<engine::detail::Anchor> targetAnchor_;
    std::shared_ptr<engine::detail::Anchor> link_;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    std::function<void()> onKill_;
};

// Tweens played one after another (or together, with Join and Insert), itself a
// tween: it can be delayed, looped, killed, targeted and restarted. Parts put in
// a sequence leave independent running and are driven by it; build the whole
// sequence before it starts (in the code that creates it). The parts' own
// real-time settings are ignored: the sequence's clock drives them. The
// sequence's own time runs linearly (no easing).
class Sequence final : public Tween {
  public:
    Sequence();

    // After everything appended so far.
    Sequence& Append(TweenHandle tween);
    // At the same time as the last appended or inserted tween.
    Sequence& Join(TweenHandle tween);
    // At `atTime` seconds from the sequence's start, alongside the rest.
    Sequence& Insert(float atTime, TweenHandle tween);
    // A pause after everything appended so far.
    Sequence& AppendInterval(float seconds);
    // Runs when the sequence reaches the end of everything appended so far.
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    size_t PartCount() const { return parts_.size(); }

  private:
    struct Part {
        double start = 0;
        double span = 0;
        TweenHandle tween;         // or
        std::function<void()> fn;  // a callback at `start`
        double played = 0;         // seconds of the part played in this loop
        bool done = false;
    };

    void Capture() override {}
    void Render() override;
    void BeginNextLoop() override;
    void Rewind() override;
    void ResetPlay() override;
    void ContinueFromEnd() override;
    bool LinksAlive() const override;
    bool HoldsTarget(const Object* target) const override;
    void KillParts() override;
    void AbandonParts() override;
    bool IsSequence() const override { return true; }

    void Place(double atTime, TweenHandle tween);
    void PlaceCallback(double atTime, std::function<void()> fn);
    void Grow(double end);

    std::vector<Part> parts_;  // by start time; equal starts keep the order they were added in
    double end_ = 0;
    double lastPlaced_ = 0;
};

}  // namespace engine::tween

namespace engine {

// ---------------------------------------------------------------------------
// The manager

// The factories below register with Tweens::Current(): the newest one alive.
class Tweens : public Installed<Tweens> {
  public:
    Tweens() = default;
    ~Tweens();

    // Advances every playing tween by its clock: scaledDelta, or realDelta for
    // real-time tweens. Seconds, >= 0. Not reentrant.
    void Update(float scaledDelta, float realDelta);
    // Starts running a tween (the factories do it). Each tween once.
    void Add(tween::TweenHandle tween);

    // Kills every tween and sequence whose target is `target`, and every sequence
    // holding one such part. Returns how many were killed; nullptr kills none.
    int KillAll(const Object* target, bool complete = false);
    // Kills everything.
    int KillAll(bool complete = false);
    // Whether a running tween (or a part of a running sequence) has this target.
    bool IsTweening(const Object* target) const;
    // Tweens and sequences running on their own (parts of sequences not counted).
    size_t Count() const;

  private:
    template <class F>
    int KillMatching(F&& matches, bool complete);
    void Compact();

    std::vector<tween::TweenHandle> running_;
    std::vector<tween::TweenHandle> pending_;  // added since the last Update began
    int busy_ = 0;                      // inside Update or KillAll: lists may not shrink
};

}  // namespace engine

namespace engine::tween {

// ---------------------------------------------------------------------------
// Factories. Each makes a tween of `duration` seconds, registers it with
// Tweens::Current() and returns its handle; chain settings on it:
//   tween::Move(t, to, 0.7f)->SetEase(Ease::Linear).OnComplete([] { ... });

// Any value with a getter and a setter; the start value is read by `get` when the
// tween starts. Use SetTarget and SetLink to tie it to the object it animates.
TweenHandle To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
TweenHandle To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
// Colours are Vector4 (r, g, b, a).
TweenHandle To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration);

// Transform tweens: the transform's object is their target and their link.
// World position.
TweenHandle Move(Transform& transform, Vector3 to, float duration);
TweenHandle MoveX(Transform& transform, float to, float duration);
TweenHandle MoveY(Transform& transform, float to, float duration);
TweenHandle MoveZ(Transform& transform, float to, float duration);
// Position in the parent's space.
TweenHandle LocalMove(Transform& transform, Vector3 to, float duration);
TweenHandle LocalMoveX(Transform& transform, float to, float duration);
TweenHandle LocalMoveY(Transform& transform, float to, float duration);
TweenHandle LocalMoveZ(Transform& transform, float to, float duration);
// Local scale.
TweenHandle Scale(Transform& transform, Vector3 to, float duration);
TweenHandle Scale(Transform& transform, float uniform, float duration);
// World rotation to Euler angles (degrees).
TweenHandle Rotate(Transform& transform, Vector3 eulerTo, float duration,
                   RotateMode mode = RotateMode::Shortest);
// Local rotation to Euler angles (degrees).
TweenHandle LocalRotate(Transform& transform, Vector3 eulerTo, float duration,
                        RotateMode mode = RotateMode::Shortest);
// Turns by Euler angles (degrees) added to those at the start, one by one (so
// (0, 360, 0) is a full turn); with incremental loops it keeps turning.
TweenHandle RotateBy(Transform& transform, Vector3 eulerDelta, float duration);
TweenHandle LocalRotateBy(Transform& transform, Vector3 eulerDelta, float duration);
// Turns the world rotation until +z points at worldPoint (as seen from the
// position at the start), with +y as close to `up` as possible.
TweenHandle LookAt(Transform& transform, Vector3 worldPoint, float duration, Vector3 up = math::Up);

// An empty sequence, registered like the tweens above.
SequenceHandle NewSequence();

}  // namespace engine::tween
