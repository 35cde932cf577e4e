// The clock of every tween (delay, loops, completion, kill, restart) and the
// manager that steps them.
#include <algorithm>
#include <cmath>

#include "engine/tween/clock.h"
#include "engine/tween/tween.h"

namespace engine::tween {

using detail::kFinish;
using detail::Reached;

// ---------------------------------------------------------------------------
// Tween

Tween::Tween(float duration) : duration_(duration) {
    // Infinity is refused because Step subtracts the duration from a time that may itself be
    // infinite, which would give NaN.
    ENGINE_ASSERT(duration >= 0 && std::isfinite(duration),
                  "a tween's duration is a finite number of seconds >= 0");
}

Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) {
    ENGINE_ASSERT(!IsSequence(), "a sequence's time runs linearly; ease its parts instead");
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    ENGINE_ASSERT(seconds >= 0 && std::isfinite(seconds), "a delay is a finite number of seconds >= 0");
    ENGINE_ASSERT(!started_, "the delay of a tween that has started cannot change");
    delay_ = seconds;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    ENGINE_ASSERT(count >= -1, "loop count is -1 (forever) or a number of plays");
    ENGINE_ASSERT(!(IsSequence() && type == LoopType::Yoyo), "a sequence loops by Restart or Incremental");
    // Step treats a negative count as endless and compares any other with the loops completed.
    loops_ = count == 0 ? 1 : count;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
    realTime_ = realTime;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    // The raw pointer serves for comparison, the anchor for telling whether the object still
    // lives.
    target_ = target;
    targetAnchor_ = target ? target->Anchor() : nullptr;
    return *this;
}

Tween& Tween::SetLink(const Object& object) {
    link_ = object.Anchor();
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    // KillNow has already dropped the callbacks; one stored afterwards could not run and would
    // only keep its captures alive.
    if (!killed_) onComplete_ = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (!killed_) onUpdate_ = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (!killed_) onKill_ = std::move(fn);
    return *this;
}

float Tween::Elapsed() const {
    return static_cast<float>(completedLoops_ * duration_ + position_);
}

const Object* Tween::Target() const {
    return targetAnchor_ && targetAnchor_->target ? target_ : nullptr;
}

bool Tween::HasTarget(const Object* target) const {
    // The anchor tells a live target from a new object that took a dead one's address.
    return target && target_ == target && targetAnchor_ == target->Anchor();
}

bool Tween::LinksAlive() const {
    return !link_ || link_->target != nullptr;
}

float Tween::EasedFraction() const {
    const float t = duration_ > 0 ? static_cast<float>(position_ / duration_) : 1.0f;
    // Render runs before completedLoops_ is raised, so the count is the index of the current loop.
    // In the second loop of a yoyo it is 1, and a quarter of the way in the curve is read at 0.75.
    const bool backward = loopType_ == LoopType::Yoyo && completedLoops_ % 2 == 1;
    return Evaluate(ease_, backward ? 1.0f - t : t);
}

double Tween::Span() const {
    ENGINE_ASSERT(loops_ >= 0, "a tween that loops forever cannot be part of a sequence");
    // The delay counts once, not per loop.
    return delay_ + duration_ * loops_;
}

void Tween::Run(std::function<void()>& fn, const Tween& owner) {
    if (!fn) return;
    // Moved out while it runs, so it may replace itself or kill its tween safely.
    std::function<void()> running = std::move(fn);
    running();
    // Put back for a later loop or Restart, unless the callback installed a successor or the tween
    // was killed meanwhile.
    if (!owner.killed_ && !fn) fn = std::move(running);
}

void Tween::Step(double dt) {
    // A finished part of a sequence is complete but not killed, and further steps must not move
    // it.
    if (killed_ || complete_) return;
    // Kill and restart raise epoch_. After each call that can reach user code the step compares it
    // and returns on a change, since the state it was working on is no longer valid.
    const std::uint64_t epoch = epoch_;
    if (!LinksAlive()) return KillNow();

    if (!started_) {
        delayElapsed_ += dt;
        if (!Reached(delayElapsed_, delay_)) return;
        // Time beyond the delay goes into playing: with a delay of 0.5 and 0.4 already waited, a
        // step of 0.25 leaves 0.15. The clamp covers a delay that Reached accepted slightly early.
        dt = std::max(0.0, delayElapsed_ - delay_);
        delayElapsed_ = delay_;
        started_ = true;
        // ResetTimers leaves captured_ set, so a replay keeps the first start value.
        if (!captured_) {
            captured_ = true;
            Capture();
        }
    }

    // One step may finish several loops. With duration 1, position 0.9 and dt 2.3, an endless
    // tween ends three loops and stops at 0.2 in the fourth.
    for (;;) {
        if (!Reached(position_ + dt, duration_)) {
            position_ += dt;
            Render();
            if (epoch_ != epoch) return;
            break;
        }
        // Must come before position_ is overwritten. An infinite dt stays infinite, so kFinish
        // runs through all remaining loops.
        dt = std::max(0.0, position_ + dt - duration_);
        // Set exactly, so the last Render of a loop sees a time fraction of 1 without rounding.
        position_ = duration_;
        Render();
        if (epoch_ != epoch) return;
        ++completedLoops_;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            complete_ = true;
            break;
        }
        BeginNextLoop();
        if (epoch_ != epoch) return;
        position_ = 0;
        // A zero-length loop repeating forever would never let the step end.
        if (duration_ <= 0) break;
    }

    // Runs once per step, however many loops the step finished.
    Run(onUpdate_, *this);
    if (epoch_ != epoch || !complete_) return;
    Run(onComplete_, *this);
    // OnComplete restarted or killed the tween, so it must not be killed here.
    if (epoch_ != epoch) return;
    // A part stays alive for the next loop of its sequence and is killed by KillParts.
    if (!parent_) KillNow();
}

void Tween::ResetTimers() {
    delayElapsed_ = 0;
    position_ = 0;
    completedLoops_ = 0;
    started_ = false;
    complete_ = false;
    // Stops a step of this tween that is under way. A sequence starting its next loop calls
    // ResetPlay directly, so its own step carries on.
    ++epoch_;
    ResetPlay();
}

void Tween::Kill(bool complete) {
    ENGINE_ASSERT(!parent_, "a tween inside a sequence is killed with its sequence");
    // killing_ turns a Kill made from a callback of the completing step below into a no-op.
    if (killed_ || killing_) return;
    if (complete && !complete_) {
        killing_ = true;
        // Ends an outer Step that this call came from; the Step below takes the new value as its
        // own.
        ++epoch_;
        // Endless loops complete at the end of the loop under way.
        if (loops_ < 0) loops_ = completedLoops_ + 1;
        // Goes through any remaining delay and capture as well, and works on a paused tween, since
        // Step does not look at paused_.
        Step(kFinish);
        killing_ = false;
    }
    KillNow();
}

void Tween::KillNow() {
    if (killed_) return;
    // Set before any callback runs, so a nested kill returns at once and the tween already reads
    // inactive.
    killed_ = true;
    ++epoch_;
    // The parts' OnKill callbacks run before the one of the sequence.
    KillParts();
    std::function<void()> onKill = std::move(onKill_);
    // Dropping the callbacks breaks cycles of callbacks that hold their own handle.
    onComplete_ = nullptr;
    onUpdate_ = nullptr;
    onKill_ = nullptr;
    if (onKill) onKill();
}

void Tween::Abandon() {
    if (killed_) return;
    killed_ = true;
    ++epoch_;
    AbandonParts();
    onComplete_ = nullptr;
    onUpdate_ = nullptr;
    onKill_ = nullptr;
}

void Tween::Restart() {
    ENGINE_ASSERT(!parent_, "a tween inside a sequence is restarted with its sequence");
    if (killed_) return;
    ++epoch_;
    // Without this the value would stay where it was until the delay had passed again.
    Rewind();
    ResetTimers();
    paused_ = false;
}

void Tween::Pause() {
    ENGINE_ASSERT(!parent_, "a tween inside a sequence is paused with its sequence");
    // Update skips a paused tween altogether, so its delay stands still too.
    paused_ = true;
}

void Tween::Play() {
    ENGINE_ASSERT(!parent_, "a tween inside a sequence is played with its sequence");
    paused_ = false;
}

}  // namespace engine::tween

namespace engine {

using tween::Tween;
using tween::TweenHandle;

// ---------------------------------------------------------------------------
// Tweens

Tweens::~Tweens() {
    // Callbacks may point into a world that is going away too: none runs now.
    for (auto& t : running_) t->Abandon();
    for (auto& t : pending_) t->Abandon();
}

void Tweens::Add(TweenHandle tween) {
    ENGINE_ASSERT(tween, "Tweens::Add needs a tween");
    ENGINE_ASSERT(!tween->registered_, "a tween is added to a manager once");
    // Stays set for good, so a dropped tween cannot be added again.
    tween->registered_ = true;
    pending_.push_back(std::move(tween));
}

void Tweens::Update(float scaledDelta, float realDelta) {
    ENGINE_ASSERT(busy_ == 0, "Tweens::Update called from inside a tween callback");
    ENGINE_ASSERT(scaledDelta >= 0 && realDelta >= 0, "frame times are >= 0");
    // Done before the count is taken, so tweens added since the last Update take part in this one.
    for (auto& t : pending_) running_.push_back(std::move(t));
    pending_.clear();

    ++busy_;
    // Tweens added from callbacks land in pending_ and wait for the next Update.
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenHandle t = running_[i];  // a callback may drop the last other handle
        // A part is stepped by its sequence; stepping it here too would advance it twice.
        if (t->killed_ || t->parent_ || t->paused_) continue;
        t->Step(t->realTime_ ? realDelta : scaledDelta);
    }
    --busy_;
    Compact();
}

void Tweens::Compact() {
    // A KillAll made from a callback gets here while Update is still indexing running_; erasing
    // then would shift the entries under it. The outermost call cleans up.
    if (busy_ > 0) return;
    auto gone = [](const TweenHandle& t) { return t->killed_ || t->parent_; };
    std::erase_if(running_, gone);
    std::erase_if(pending_, gone);
}

template <class F>
int Tweens::KillMatching(F&& matches, bool complete) {
    ++busy_;
    // Snapshots: tweens created by completion callbacks are not killed by this call.
    std::vector<TweenHandle> victims;
    for (const auto* list : {&running_, &pending_}) {
        for (const auto& t : *list) {
            // Parts are passed over because Kill refuses them; they end with their sequence.
            if (!t->killed_ && !t->parent_ && matches(*t)) victims.push_back(t);
        }
    }
    int killed = 0;
    for (const auto& t : victims) {
        // A callback of an earlier victim may have killed this one already; it is not counted
        // again.
        if (t->killed_) continue;
        t->Kill(complete);
        ++killed;
    }
    --busy_;
    Compact();
    return killed;
}

int Tweens::KillAll(const Object* target, bool complete) {
    if (!target) return 0;
    return KillMatching([&](const Tween& t) { return t.HasTarget(target) || t.HoldsTarget(target); },
                        complete);
}

int Tweens::KillAll(bool complete) {
    return KillMatching([](const Tween&) { return true; }, complete);
}

bool Tweens::IsTweening(const Object* target) const {
    if (!target) return false;
    for (const auto* list : {&running_, &pending_}) {
        for (const auto& t : *list) {
            // Paused tweens and those still pending count as well.
            if (!t->killed_ && !t->parent_ && (t->HasTarget(target) || t->HoldsTarget(target))) return true;
        }
    }
    return false;
}

size_t Tweens::Count() const {
    size_t n = 0;
    for (const auto* list : {&running_, &pending_}) {
        // Killed tweens and adopted parts can linger until the next Compact, so the list sizes
        // would be too high.
        for (const auto& t : *list) n += !t->killed_ && !t->parent_;
    }
    return n;
}

}  // namespace engine
