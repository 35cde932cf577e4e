// Sequences: a timeline of parts (tweens and callbacks) driven by one clock.
#include <algorithm>
#include <cmath>

#include "engine/tween/clock.h"
#include "engine/tween/tween.h"

namespace engine::tween {

using detail::kFinish;
using detail::Reached;

// The duration starts at 0 and Grow raises it as parts are placed.
Sequence::Sequence() : Tween(0) {}

Sequence& Sequence::Append(TweenHandle tween) {
    Place(end_, std::move(tween));
    return *this;
}

Sequence& Sequence::Join(TweenHandle tween) {
    // lastPlaced_ is 0 until a tween is placed, and callbacks and intervals leave it alone: after
    // Append(a), AppendInterval(1), Join(b), b starts together with a.
    Place(lastPlaced_, std::move(tween));
    return *this;
}

Sequence& Sequence::Insert(float atTime, TweenHandle tween) {
    ENGINE_ASSERT(atTime >= 0 && std::isfinite(atTime), "a sequence time is a finite number of seconds >= 0");
    Place(atTime, std::move(tween));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    ENGINE_ASSERT(seconds >= 0 && std::isfinite(seconds), "an interval is a finite number of seconds >= 0");
    ENGINE_ASSERT(!started_ && !parent_, "build a sequence before it starts or joins another");
    Grow(end_ + seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    PlaceCallback(end_, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    ENGINE_ASSERT(atTime >= 0 && std::isfinite(atTime), "a sequence time is a finite number of seconds >= 0");
    PlaceCallback(atTime, std::move(fn));
    return *this;
}

void Sequence::Place(double atTime, TweenHandle tween) {
    ENGINE_ASSERT(tween, "a sequence part needs a tween");
    ENGINE_ASSERT(tween.get() != this, "a sequence cannot hold itself");
    ENGINE_ASSERT(!started_ && !parent_ && !killed_, "build a sequence before it starts or joins another");
    ENGINE_ASSERT(!tween->parent_, "a tween belongs to one sequence");
    // captured_ outlives a Restart while started_ does not, so testing both also rejects a tween
    // that has run and was then restarted.
    ENGINE_ASSERT(!tween->killed_ && !tween->started_ && !tween->captured_,
                  "only a tween that has not started can join a sequence");
    Part part;
    part.start = atTime;
    // Delay and loops are read once, here, so set them before placing the tween: delay 0.5,
    // duration 1 and 2 loops give a span of 2.5.
    part.span = tween->Span();
    part.tween = std::move(tween);
    // From now on the manager skips the tween and drops its handle; the one in the part keeps it
    // alive.
    part.tween->parent_ = this;
    const double end = part.start + part.span;
    // upper_bound lands behind equal starts: with starts 0, 1, 1 a new part at 1 goes to index 3.
    // Render relies on this order.
    auto at = std::upper_bound(parts_.begin(), parts_.end(), atTime,
                               [](double t, const Part& p) { return t < p.start; });
    parts_.insert(at, std::move(part));
    lastPlaced_ = atTime;
    Grow(end);
}

void Sequence::PlaceCallback(double atTime, std::function<void()> fn) {
    ENGINE_ASSERT(fn, "a sequence callback needs a function");
    ENGINE_ASSERT(!started_ && !parent_ && !killed_, "build a sequence before it starts or joins another");
    Part part;
    part.start = atTime;
    part.fn = std::move(fn);
    auto at = std::upper_bound(parts_.begin(), parts_.end(), atTime,
                               [](double t, const Part& p) { return t < p.start; });
    parts_.insert(at, std::move(part));
    // A callback placed past the end lengthens the sequence, as Render could not reach it
    // otherwise.
    Grow(atTime);
}

void Sequence::Grow(double end) {
    end_ = std::max(end_, end);
    duration_ = end_;
}

void Sequence::Render() {
    // A callback that kills or restarts the sequence changes epoch_; the walk must then stop, as
    // its parts were killed or reset under it.
    const std::uint64_t epoch = epoch_;
    const double now = position_;
    // parts_ does not change once the sequence has started, so Part references
    // stay valid while callbacks run.
    for (Part& part : parts_) {
        if (!Reached(now, part.start)) break;
        if (part.done) continue;
        if (!part.tween) {
            // Marked before the call, so that a Restart from inside the callback, which clears
            // done, is not overwritten.
            part.done = true;
            Run(part.fn, *this);
            if (epoch_ != epoch) return;
            continue;
        }
        TweenHandle tween = part.tween;
        const double local = now - part.start;
        double step;
        if (Reached(local, part.span)) {
            // Whatever rounding left over, the part ends exactly with its span.
            step = kFinish;
            part.played = part.span;
        } else {
            // The part gets the time it has not played yet: start 1, played 0.5 and now 1.75 give
            // a local time of 0.75 and a step of 0.25. Reached accepts a now slightly before
            // start, hence the clamp at 0.
            step = std::max(0.0, local - part.played);
            part.played = std::max(part.played, local);
        }
        tween->Step(step);
        if (epoch_ != epoch) return;
        if (tween->killed_) return KillNow();  // its link was destroyed
        // Step does not kill a completed tween that has a parent, so the next loop can rewind this
        // one.
        if (tween->complete_) part.done = true;
    }
}

void Sequence::BeginNextLoop() {
    if (loopType_ == LoopType::Incremental) {
        for (Part& part : parts_) {
            if (part.tween) part.tween->ContinueFromEnd();
        }
    } else {
        // Latest first, so a value several parts animate ends at the first one's start.
        for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
            if (it->tween) it->tween->Rewind();
        }
    }
    ResetPlay();
}

// Writes values only; the timers are left to ResetTimers. With x moved 0 to 5 by one part and 5 to
// 9 by the next, going backwards writes 5, then 0.
void Sequence::Rewind() {
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        if (it->tween) it->tween->Rewind();
    }
}

void Sequence::ResetPlay() {
    for (Part& part : parts_) {
        part.played = 0;
        part.done = false;
        // For a nested sequence this resets its own parts in turn. Captured start values are kept.
        if (part.tween) part.tween->ResetTimers();
    }
}

void Sequence::ContinueFromEnd() {
    for (Part& part : parts_) {
        if (part.tween) part.tween->ContinueFromEnd();
    }
}

bool Sequence::LinksAlive() const {
    // A sequence is linked to everything it animates: one part losing its object
    // ends the whole sequence, callbacks included.
    if (!Tween::LinksAlive()) return false;
    // Parts already done or not yet begun count too.
    for (const Part& part : parts_) {
        if (part.tween && !part.tween->LinksAlive()) return false;
    }
    return true;
}

bool Sequence::HoldsTarget(const Object* target) const {
    for (const Part& part : parts_) {
        if (part.tween && (part.tween->HasTarget(target) || part.tween->HoldsTarget(target))) return true;
    }
    return false;
}

void Sequence::KillParts() {
    for (Part& part : parts_) {
        if (part.tween) part.tween->KillNow();
        // parts_ itself stays intact because Render may be walking it. A callback under way was
        // moved out by Run, so this does not destroy it while it runs.
        part.fn = nullptr;
    }
}

void Sequence::AbandonParts() {
    for (Part& part : parts_) {
        if (part.tween) part.tween->Abandon();
        part.fn = nullptr;
    }
}

SequenceHandle NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    // The sequence waits in the manager's pending list until the next Update, which leaves the
    // caller time to build it.
    Tweens::Current().Add(sequence);
    return sequence;
}

}  // namespace engine::tween
