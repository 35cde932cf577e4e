// Lists the ui module keeps of its live components (not part of its public face).
#pragma once

#include <algorithm>
#include <vector>

#include "engine/base/base.h"

namespace engine::detail::ui {

// Components of type T between OnEnable and OnDisable (or, for Created, between
// OnCreate and OnDestroy), in the order they joined. Held by Ref, since a world
// that goes away takes its objects with it without running their hooks.
template <class T>
std::vector<Ref<T>>& Live() {
    static std::vector<Ref<T>> list;
    return list;
}
template <class T>
std::vector<Ref<T>>& Created() {
    static std::vector<Ref<T>> list;
    return list;
}

template <class T>
void Enlist(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    if (std::find(list.begin(), list.end(), Ref<T>(item)) == list.end()) list.push_back(Ref<T>(item));
}
template <class T>
void Delist(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}
// The members still alive, in order (dropping the rest from the list).
template <class T>
std::vector<T*> Alive(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    std::vector<T*> out;
    out.reserve(list.size());
    for (const Ref<T>& r : list) out.push_back(r.Get());
    return out;
}

}  // namespace engine::detail::ui
