// HandlerList<T>: an ordered list of handlers (callables, or listener pointers)
// that handlers may change while the list is being called. Include through base.h.
//
// The one rule, for every list of handlers in the engine:
//   * A call visits the handlers present when it starts, each at most once, in the
//     order they were added (or the reverse, with ForEachReverse).
//   * A handler removed during a call is not visited later in that call; removing
//     the handler being visited is fine.
//   * A handler added during a call is first visited by the next call.
//   * Calls may nest: a handler may call the list it sits in.
// Removed entries are dropped when the outermost call ends, so a handler's storage
// never moves while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace engine {

// Names one added handler; never reused within a list.
using HandlerId = std::uint64_t;

template <class T>
class HandlerList {
public:
    using Id = HandlerId;

    Id Add(T handler) {
        const Id id = nextId_++;
        entries_.push_back(Entry{id, std::move(handler), false});
        ++live_;
        return id;
    }

    // False when the id names no live handler of this list.
    bool Remove(Id id) {
        for (auto& e : entries_) {
            if (e.id == id && !e.removed) {
                Drop(e);
                Settle();
                return true;
            }
        }
        return false;
    }

    // Removes every handler equal to `handler` (listener pointers); how many went.
    std::size_t RemoveValue(const T& handler) {
        std::size_t n = 0;
        for (auto& e : entries_) {
            if (!e.removed && e.handler == handler) {
                Drop(e);
                ++n;
            }
        }
        Settle();
        return n;
    }

    bool Contains(const T& handler) const {
        for (const auto& e : entries_)
            if (!e.removed && e.handler == handler) return true;
        return false;
    }

    void Clear() {
        for (auto& e : entries_)
            if (!e.removed) Drop(e);
        Settle();
    }

    // A copy of the live handlers in the order they were added, for inspection.
    std::vector<T> Handlers() const {
        std::vector<T> out;
        out.reserve(live_);
        for (const auto& e : entries_)
            if (!e.removed) out.push_back(e.handler);
        return out;
    }

    std::size_t Size() const { return live_; }
    bool Empty() const { return live_ == 0; }

    // visit(T&) for each handler, by the rule above.
    template <class Visit>
    void ForEach(Visit&& visit) {
        CallScope scope(*this);
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!entries_[i].removed) visit(entries_[i].handler);
    }

    // The same, newest handler first.
    template <class Visit>
    void ForEachReverse(Visit&& visit) {
        CallScope scope(*this);
        for (std::size_t i = entries_.size(); i-- > 0;)
            if (!entries_[i].removed) visit(entries_[i].handler);
    }

    // Calls each handler with `args` (for lists of callables).
    template <class... Args>
    void Call(const Args&... args) {
        ForEach([&](T& handler) { handler(args...); });
    }

private:
    struct Entry {
        Id id;
        T handler;
        bool removed;
    };

    // Counts nested calls; the outermost one drops removed entries as it ends.
    struct CallScope {
        explicit CallScope(HandlerList& l) : list(l) { ++list.depth_; }
        ~CallScope() {
            --list.depth_;
            list.Settle();
        }
        HandlerList& list;
    };

    // Marks only: the loops that drop entries are still walking the storage.
    void Drop(Entry& e) {
        e.removed = true;
        --live_;
        dirty_ = true;
    }

    // Outside a call, removed entries go at once; inside one, when it ends.
    void Settle() {
        if (depth_ == 0 && dirty_) Compact();
    }

    void Compact() {
        std::deque<Entry> kept;
        for (auto& e : entries_)
            if (!e.removed) kept.push_back(std::move(e));
        entries_ = std::move(kept);
        dirty_ = false;
    }

    // A deque: handlers added during a call never move the one that is running.
    std::deque<Entry> entries_;
    std::size_t live_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
    Id nextId_ = 1;
};

}  // namespace engine
