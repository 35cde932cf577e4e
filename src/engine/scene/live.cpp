// Live lists: the World's lists of its components by type and by per-frame hook.
#include <unordered_map>

#include "engine/scene/scene.h"

namespace engine {

namespace detail {

std::vector<MemberList::Entry>::iterator MemberList::Find(ObjectId id) {
    return std::lower_bound(slots_.begin(), slots_.end(), id,
                            [](const Entry& e, ObjectId wanted) { return e.id < wanted; });
}

void MemberList::Join(Component& c) {
    ++size_;
    if (visits_ > 0) {
        joining_.push_back(&c);
        return;
    }
    const ObjectId id = c.Id();
    // Components mostly join in creation order: the end is the usual place.
    if (slots_.empty() || slots_.back().id < id) {
        slots_.push_back({id, &c});
        return;
    }
    const auto it = Find(id);
    if (it != slots_.end() && it->id == id) {
        ENGINE_ASSERT(!it->c, "a component joined a list it is in");
        it->c = &c;
        --holes_;
        return;
    }
    slots_.insert(it, {id, &c});
}

void MemberList::Leave(const Component& c) {
    const auto it = Find(c.Id());
    if (it != slots_.end() && it->c == &c) {
        it->c = nullptr;
        ++holes_;
        --size_;
        // Holes are cheap to skip; drop them once they are half the list.
        if (visits_ == 0 && holes_ * 2 > slots_.size()) Settle();
        return;
    }
    const auto waiting = std::find(joining_.begin(), joining_.end(), &c);
    if (waiting != joining_.end()) {
        joining_.erase(waiting);
        --size_;
    }
}

bool MemberList::Contains(const Component& c) const {
    const auto it = std::lower_bound(slots_.begin(), slots_.end(), c.Id(),
                                     [](const Entry& e, ObjectId wanted) { return e.id < wanted; });
    if (it != slots_.end() && it->c == &c) return true;
    return std::find(joining_.begin(), joining_.end(), &c) != joining_.end();
}

void MemberList::EndVisit() {
    ENGINE_ASSERT(visits_ > 0, "a visit ended twice");
    if (--visits_ > 0) return;
    if (!joining_.empty() || holes_ * 2 > slots_.size()) Settle();
}

void MemberList::Settle() {
    std::erase_if(slots_, [](const Entry& e) { return e.c == nullptr; });
    holes_ = 0;
    if (joining_.empty()) return;
    const auto mid = static_cast<std::ptrdiff_t>(slots_.size());
    for (Component* c : joining_) slots_.push_back({c->Id(), c});
    joining_.clear();
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    std::sort(slots_.begin() + mid, slots_.end(), byId);
    std::inplace_merge(slots_.begin(), slots_.begin() + mid, slots_.end(), byId);
}

}  // namespace detail

// What is known of component types, shared by every world: one kind per
// most-derived type, and one key per (listed type, scope) pair.
struct World::Types {
    struct ListType {
        IsAFn isA;
        Scope scope;
    };
    std::unordered_map<std::type_index, std::unique_ptr<detail::ComponentKind>> kinds;
    std::unordered_map<std::type_index, std::size_t> keys[2];
    std::vector<ListType> lists;

    static Types& Get() {
        static Types types;
        return types;
    }

    detail::ComponentKind& KindOf(const Component& c) {
        if (!c.kind_) {
            auto& kind = kinds[std::type_index(typeid(c))];
            if (!kind) kind = std::make_unique<detail::ComponentKind>();
            c.kind_ = kind.get();
        }
        return *c.kind_;
    }

    std::size_t KeyOf(const std::type_info& type, IsAFn isA, Scope scope) {
        auto [it, added] = keys[static_cast<int>(scope)].try_emplace(std::type_index(type), lists.size());
        if (added) lists.push_back({isA, scope});
        return it->second;
    }

    // Whether c's type belongs on the list of `key`; worked out once per type.
    bool Is(const Component& c, std::size_t key) {
        detail::ComponentKind& kind = KindOf(c);
        if (kind.isList.size() <= key) kind.isList.resize(key + 1, -1);
        if (kind.isList[key] < 0) kind.isList[key] = lists[key].isA(c) ? 1 : 0;
        return kind.isList[key] == 1;
    }

    // The keys of the lists of `scope` that c's type belongs on, up to date with every key made.
    const std::vector<std::size_t>& MemberOf(const Component& c, Scope scope) {
        detail::ComponentKind& kind = KindOf(c);
        for (; kind.keysSeen < lists.size(); ++kind.keysSeen) {
            const std::size_t key = kind.keysSeen;
            if (Is(c, key)) kind.memberOf[static_cast<int>(lists[key].scope)].push_back(key);
        }
        return kind.memberOf[static_cast<int>(scope)];
    }
};

detail::MemberList& World::List(const std::type_info& type, IsAFn isA, Scope scope) const {
    Types& types = Types::Get();
    const std::size_t key = types.KeyOf(type, isA, scope);
    if (key >= lists_.size()) lists_.resize(key + 1);
    std::unique_ptr<detail::MemberList>& list = lists_[key];
    if (!list) {
        list = std::make_unique<detail::MemberList>();
        keys_[static_cast<int>(scope)].push_back(key);
        for (std::size_t i = 0; i < all_.SlotCount(); ++i) {
            Component* c = all_.Slot(i);
            if (!c) continue;
            const bool in = scope == Scope::Live ? c->live_ : c->created_;
            if (in && types.Is(*c, key)) list->Join(*c);
        }
    }
    return *list;
}

detail::ComponentKind& World::KindOf(const Component& c) {
    return Types::Get().KindOf(c);
}

bool World::IsOnList(const Component& c, std::size_t key) {
    return Types::Get().Is(c, key);
}

void World::Enter(Component& c) {
    Types::Get().KindOf(c);
    all_.Join(c);
}

void World::JoinLists(Component& c, Scope scope) {
    Types& types = Types::Get();
    // The type's lists that this world keeps (a key made for another world has none here).
    for (std::size_t key : types.MemberOf(c, scope)) {
        if (key < lists_.size() && lists_[key]) lists_[key]->Join(c);
    }
    if (scope != Scope::Live) return;
    const std::uint8_t lacks = types.KindOf(c).lacks;
    for (int h = 0; h < kHooks; ++h) {
        if (!(lacks & (1 << h))) {
            hooks_[h].Join(c);
            c.passes_ |= static_cast<std::uint8_t>(1 << h);
        }
    }
}

void World::LeaveLists(Component& c, Scope scope) {
    Types& types = Types::Get();
    for (std::size_t key : types.MemberOf(c, scope)) {
        if (key < lists_.size() && lists_[key]) lists_[key]->Leave(c);
    }
    if (scope != Scope::Live) return;
    for (int h = 0; h < kHooks; ++h) {
        if (c.passes_ & (1 << h)) hooks_[h].Leave(c);
    }
    c.passes_ = 0;
}

void World::GoLive(Component& c) {
    c.live_ = true;
    JoinLists(c, Scope::Live);
}

void World::GoDormant(Component& c) {
    c.live_ = false;
    LeaveLists(c, Scope::Live);
}

void World::Lacks(Component& c, Hook hook) {
    detail::ComponentKind& kind = Types::Get().KindOf(c);
    kind.lacks |= hook;
    // Take every component of the kind off this world's pass now. Worlds that
    // listed some before the type was learnt drop theirs the same way, at the
    // first call they make.
    const int index = hook == kPhysicsStep ? 0 : hook == kFrame ? 1 : 2;
    detail::MemberList& list = hooks_[index];
    list.BeginVisit();
    for (std::size_t i = 0; i < list.SlotCount(); ++i) {
        Component* member = list.Slot(i);
        if (member && member->kind_ == &kind) {
            list.Leave(*member);
            member->passes_ &= static_cast<std::uint8_t>(~hook);
        }
    }
    list.EndVisit();
}

void World::DispatchHook(int hook, void (*call)(Component&)) {
    for (Component* c : LiveView<Component>(hooks_[hook])) {
        if (c->started_) call(*c);
    }
}

std::vector<Component*> World::AllComponents() const {
    std::vector<Component*> out;
    out.reserve(all_.Size());
    for (std::size_t i = 0; i < all_.SlotCount(); ++i) {
        if (Component* c = all_.Slot(i)) out.push_back(c);
    }
    return out;
}

// Component's own per-frame hooks: reached only for types that do not override them.
void Component::OnPhysicsStep() {
    if (owner_ && owner_->world_) owner_->world_->Lacks(*this, World::kPhysicsStep);
}
void Component::OnFrame() {
    if (owner_ && owner_->world_) owner_->world_->Lacks(*this, World::kFrame);
}
void Component::OnLateFrame() {
    if (owner_ && owner_->world_) owner_->world_->Lacks(*this, World::kLateFrame);
}

}  // namespace engine
