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
// Removed entries are dropped, and handlers added during a call join the others,
// when the outermost call ends: a handler's storage never moves while it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
        // During a call the main store must not grow (that would move the running
        // handler): the addition waits aside, each in storage of its own.
        if (depth_ > 0) {
            added_.push_back(std::make_unique<Entry>(Entry{id, std::move(handler), false}));
        } else {
            entries_.push_back(Entry{id, std::move(handler), false});
        }
        ++live_;
        return id;
    }

    // False when the id names no live handler of this list.
    bool Remove(Id id) {
        Entry* found = nullptr;
        VisitAll([&](Entry& e) {
            if (!found && e.id == id && !e.removed) found = &e;
        });
        if (!found) return false;
        Drop(*found);
        Settle();
        return true;
    }

    // Removes every handler equal to `handler` (listener pointers); how many went.
    std::size_t RemoveValue(const T& handler) {
        std::size_t n = 0;
        VisitAll([&](Entry& e) {
            if (!e.removed && e.handler == handler) {
                Drop(e);
                ++n;
            }
        });
        Settle();
        return n;
    }

    bool Contains(const T& handler) const {
        bool found = false;
        VisitAll([&](const Entry& e) { found = found || (!e.removed && e.handler == handler); });
        return found;
    }

    void Clear() {
        VisitAll([&](Entry& e) {
            if (!e.removed) Drop(e);
        });
        Settle();
    }

    // A copy of the live handlers in the order they were added, for inspection.
    std::vector<T> Handlers() const {
        std::vector<T> out;
        out.reserve(live_);
        VisitAll([&](const Entry& e) {
            if (!e.removed) out.push_back(e.handler);
        });
        return out;
    }

    std::size_t Size() const { return live_; }
    bool Empty() const { return live_ == 0; }

    // visit(T&) for each handler, by the rule above.
    template <class Visit>
    void ForEach(Visit&& visit) {
        CallScope scope(*this);
        // The main store keeps its size and place during a call: a plain walk.
        Entry* const main = entries_.data();
        const std::size_t n = entries_.size();
        const std::size_t aside = added_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!main[i].removed) visit(main[i].handler);
        for (std::size_t i = 0; i < aside; ++i)
            if (!added_[i]->removed) visit(added_[i]->handler);
    }

    // The same, newest handler first.
    template <class Visit>
    void ForEachReverse(Visit&& visit) {
        CallScope scope(*this);
        Entry* const main = entries_.data();
        for (std::size_t i = added_.size(); i-- > 0;)
            if (!added_[i]->removed) visit(added_[i]->handler);
        for (std::size_t i = entries_.size(); i-- > 0;)
            if (!main[i].removed) visit(main[i].handler);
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

    // Counts nested calls; the outermost one settles the list as it ends.
    struct CallScope {
        explicit CallScope(HandlerList& l) : list(l) { ++list.depth_; }
        ~CallScope() {
            --list.depth_;
            list.Settle();
        }
        HandlerList& list;
    };

    // Every entry, in the order added: the main store, then those added aside.
    template <class Visit>
    void VisitAll(Visit&& visit) {
        for (auto& e : entries_) visit(e);
        for (auto& e : added_) visit(*e);
    }
    template <class Visit>
    void VisitAll(Visit&& visit) const {
        for (const auto& e : entries_) visit(e);
        for (const auto& e : added_) visit(*e);
    }

    // Marks only: the loops that drop entries are still walking the storage.
    void Drop(Entry& e) {
        e.removed = true;
        --live_;
        dirty_ = true;
    }

    // Outside a call, removed entries go and added ones join the main store at
    // once; inside one, when it ends.
    void Settle() {
        if (depth_ == 0 && (dirty_ || !added_.empty())) Compact();
    }

    void Compact() {
        if (dirty_) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        for (auto& e : added_)
            if (!e->removed) entries_.push_back(std::move(*e));
        added_.clear();
        dirty_ = false;
    }

    std::vector<Entry> entries_;
    // Handlers added during a call, until the outermost call ends.
    std::vector<std::unique_ptr<Entry>> added_;
    std::size_t live_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
    Id nextId_ = 1;
};

}  // namespace engine
