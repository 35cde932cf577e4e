// Random choice, removal and shuffling over lists, and the minimum or maximum of a
// sequence by a key. Randomness comes from engine::random, so a seeded run makes
// the same choices.
//
// These helpers throw (messages fixed, compared by callers and tests):
//   std::out_of_range   "Cannot get a random element from an empty list"
//                       "Cannot remove a random element from an empty list"
//                       "Cannot collect from an empty list"
//   InvalidOperationException  "Sequence contains no elements" (MinElement, MaxElement)
// Membership tests use the element type's operator==; for Refs and pointers that is
// identity, so a copy made from a template is not equal to the template.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/utilities/exceptions.h"
#include "engine/base/base.h"

namespace VantorGame::Utilities::Extensions {

class ListExtensions {
public:
    // Forward Fisher-Yates: every permutation is equally likely. Lists of 0 or 1
    // elements are left alone and draw nothing.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i + 1 < n; ++i) {
            const int j = engine::random::Range(i, n);
            if (j != i) std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    template <class T>
    static T RandomElement(const std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot get a random element from an empty list");
        return list[static_cast<size_t>(engine::random::Range(0, static_cast<int>(list.size())))];
    }

    // One element drawn uniformly among those not in `excludedElements`; throws the
    // empty-list error when every element is excluded.
    template <class T>
    static T RandomElement(const std::vector<T>& list, const std::vector<T>& excludedElements) {
        if (list.empty()) throw std::out_of_range("Cannot get a random element from an empty list");
        return RandomElement(CollectAllowedElements(list, excludedElements));
    }

    // The same, with the exclusions given as an array.
    template <class T>
    static T RandomElement(const std::vector<T>& list,
                           std::span<const std::type_identity_t<T>> excludeElements) {
        if (list.empty()) throw std::out_of_range("Cannot get a random element from an empty list");
        return RandomElement(Allowed(list, excludeElements));
    }

    // Removes the element at a uniformly drawn index (later ones move down) and returns it.
    template <class T>
    static T RemoveRandomElement(std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("Cannot remove a random element from an empty list");
        const auto index = static_cast<size_t>(engine::random::Range(0, static_cast<int>(list.size())));
        T element = std::move(list[index]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return element;
    }

    // The elements of `list`, in order and as often as they occur, that
    // `excludedElements` does not contain.
    template <class T>
    static std::vector<T> CollectAllowedElements(const std::vector<T>& list,
                                                 const std::vector<T>& excludedElements) {
        if (list.empty()) throw std::out_of_range("Cannot collect from an empty list");
        return Allowed(list, std::span<const T>(excludedElements));
    }

    // The element with the smallest key; on ties the earliest. `evaluate` runs once
    // per element, in sequence order; the sequence is walked once. Keys compare
    // with <, except that a floating-point NaN sorts below every number and equals
    // another NaN (so a NaN key is the minimum and never the maximum of numbers).
    template <std::ranges::input_range Sequence, class Evaluate>
    static std::ranges::range_value_t<Sequence> MinElement(Sequence&& en, Evaluate evaluate) {
        return Best(std::forward<Sequence>(en), evaluate,
                    [](const auto& key, const auto& best) { return KeyLess(key, best); });
    }

    // The element with the largest key; on ties the earliest.
    template <std::ranges::input_range Sequence, class Evaluate>
    static std::ranges::range_value_t<Sequence> MaxElement(Sequence&& en, Evaluate evaluate) {
        return Best(std::forward<Sequence>(en), evaluate,
                    [](const auto& key, const auto& best) { return KeyLess(best, key); });
    }

private:
    template <class T>
    static std::vector<T> Allowed(const std::vector<T>& list, std::span<const T> excluded) {
        std::vector<T> out;
        for (const T& element : list) {
            if (std::find(excluded.begin(), excluded.end(), element) == excluded.end())
                out.push_back(element);
        }
        return out;
    }

    // < alone leaves NaN unordered, and a NaN held as the best would never be replaced.
    template <class Key>
    static bool KeyLess(const Key& a, const Key& b) {
        if constexpr (std::is_floating_point_v<Key>) {
            if (std::isnan(a)) return !std::isnan(b);
            if (std::isnan(b)) return false;
        }
        return a < b;
    }

    template <class Sequence, class Evaluate, class Better>
    static std::ranges::range_value_t<Sequence> Best(Sequence&& en, Evaluate& evaluate, Better better) {
        using T = std::ranges::range_value_t<Sequence>;
        using Key = std::decay_t<std::invoke_result_t<Evaluate&, const T&>>;
        std::optional<std::pair<T, Key>> best;
        for (auto&& element : en) {
            Key key = evaluate(element);
            // Replaced only when strictly better, so the earliest of equal keys stays.
            if (!best || better(key, best->second)) best.emplace(element, std::move(key));
        }
        if (!best) throw InvalidOperationException("Sequence contains no elements");
        return std::move(best->first);
    }
};

}  // namespace VantorGame::Utilities::Extensions
