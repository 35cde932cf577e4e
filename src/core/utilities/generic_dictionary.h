// A dictionary whose stored form is an ordered list of key-value pairs, for data
// files and inspectors that handle lists but not maps. Look-ups go through a hash
// map rebuilt from the list after every load; every change keeps the list in step,
// so what is stored again is what the program holds. A key that occurs twice in
// the stored list, or an empty key (a reference that is none), sets keyCollision
// instead of failing the load: the first occurrence wins, the others stay in the
// list (so an inspector can still show them) but not in the map.
//
// In data the field is written as its list:
//   "prices": [ { "key": "Sword", "value": 30 }, { "key": "Shield", "value": 12 } ]
//
// Removing after a load with collisions: the list then holds entries that are not
// in the map. Remove renumbers only the entries that are the recorded position of
// their key; duplicates and empty keys are skipped and left in the list, still
// flagged. A duplicate of a removed key therefore comes back on the next load, as
// the first occurrence the list then holds.
//
// Errors (thrown to the caller; a failed call leaves the dictionary unchanged):
//   KeyNotFoundException      "The given key '<key>' was not present in the dictionary."
//   std::invalid_argument     "An item with the same key has already been added. Key: <key>"
//                             "Value cannot be null. (Parameter 'key')"   (Add or set of an empty key)
//                             "The array cannot be null."                       (CopyTo)
//                             "The destination array has fewer elements than the collection."
//   std::out_of_range         "The starting array index cannot be negative."   (CopyTo)
// Number keys are written as the framework writes numbers ("1.5", not "1.500000").
// Keys that cannot be written as text leave out the "'<key>'" and "Key: <key>" parts.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/utilities/exceptions.h"
#include "core/utilities/number_format.h"
#include "core/utilities/type_extensions.h"
#include "engine/reflect/reflect.h"

namespace VantorGame::Utilities::CustomSerializable {

namespace detail {

template <class K>
struct KeyTraits {
    static bool IsEmpty(const K&) { return false; }
    static size_t Hash(const K& k) { return std::hash<K>{}(k); }
};
template <class T>
struct KeyTraits<engine::Ref<T>> {
    static bool IsEmpty(const engine::Ref<T>& k) { return !k; }
    static size_t Hash(const engine::Ref<T>& k) { return std::hash<const T*>{}(k.Get()); }
};
template <class T>
struct KeyTraits<T*> {
    static bool IsEmpty(T* k) { return k == nullptr; }
    static size_t Hash(T* k) { return std::hash<T*>{}(k); }
};

template <class K>
struct KeyHash {
    size_t operator()(const K& k) const { return KeyTraits<K>::Hash(k); }
};

// The key as text for messages, or empty when it has none.
template <class K>
std::string KeyText(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else if constexpr (std::is_same_v<K, bool>) {
        return key ? "True" : "False";
    } else if constexpr (std::is_same_v<K, float> || std::is_same_v<K, double>) {
        return NumberFormat::Format(key, "");
    } else if constexpr (std::is_arithmetic_v<K>) {
        return std::to_string(key);
    } else if constexpr (std::is_enum_v<K>) {
        return EnumValue(key).Name();
    } else {
        return {};
    }
}

}  // namespace detail

template <class TKey, class TValue>
class GenericDictionary {
public:
    struct KeyValuePair {
        TKey key{};
        TValue value{};
        KeyValuePair() = default;
        KeyValuePair(TKey k, TValue v) : key(std::move(k)), value(std::move(v)) {}
    };
    using Map = std::unordered_map<TKey, TValue, detail::KeyHash<TKey>>;
    using Pair = std::pair<TKey, TValue>;

    // The stored form, in the order entries were added.
    std::vector<KeyValuePair> list;
    // True when the last load met a duplicate or an empty key.
    bool keyCollision = false;
    // A flag callers may set and read; no operation consults it.
    bool IsReadOnly = false;

    // [key] reads (throwing KeyNotFoundException for a missing key) or, assigned
    // to, sets: an existing key's list entry is replaced in place, a new key is
    // appended.
    class Indexer {
    public:
        operator const TValue&() const { return dictionary_.Get(key_); }
        Indexer& operator=(const TValue& value) {
            dictionary_.Set(key_, value);
            return *this;
        }

    private:
        friend class GenericDictionary;
        Indexer(GenericDictionary& d, const TKey& key) : dictionary_(d), key_(key) {}
        GenericDictionary& dictionary_;
        TKey key_;
    };
    Indexer operator[](const TKey& key) { return Indexer(*this, key); }
    const TValue& operator[](const TKey& key) const { return Get(key); }

    const TValue& Get(const TKey& key) const {
        auto it = _dict.find(key);
        if (it == _dict.end()) {
            const std::string text = detail::KeyText(key);
            throw KeyNotFoundException(text.empty() ? "The given key was not present in the dictionary."
                                                    : "The given key '" + text +
                                                          "' was not present in the dictionary.");
        }
        return it->second;
    }
    void Set(const TKey& key, const TValue& value) {
        RefuseEmpty(key);
        _dict[key] = value;
        auto index = _indexByKey.find(key);
        if (index != _indexByKey.end()) {
            list[static_cast<size_t>(index->second)] = KeyValuePair(key, value);
        } else {
            list.emplace_back(key, value);
            _indexByKey[key] = static_cast<int>(list.size()) - 1;
        }
    }

    // The map's keys and values, in its enumeration order.
    std::vector<TKey> Keys() const {
        std::vector<TKey> out;
        for (const auto& [k, v] : _dict) out.push_back(k);
        return out;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> out;
        for (const auto& [k, v] : _dict) out.push_back(v);
        return out;
    }

    void Add(const TKey& key, const TValue& value) {
        RefuseEmpty(key);
        if (!_dict.emplace(key, value).second) {
            const std::string text = detail::KeyText(key);
            throw std::invalid_argument(
                text.empty() ? "An item with the same key has already been added."
                             : "An item with the same key has already been added. Key: " + text);
        }
        list.emplace_back(key, value);
        _indexByKey[key] = static_cast<int>(list.size()) - 1;
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }

    bool ContainsKey(const TKey& key) const { return _dict.count(key) != 0; }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = _dict.find(key);
        if (it == _dict.end()) return false;
        value = it->second;
        return true;
    }
    // Entries of the map; after a load with collisions the list holds more.
    int Count() const { return static_cast<int>(_dict.size()); }

    bool Remove(const TKey& key) {
        if (_dict.erase(key) == 0) return false;
        const int i = _indexByKey.at(key);
        list.erase(list.begin() + i);
        UpdateIndexes(i);
        _indexByKey.erase(key);
        return true;
    }
    bool Remove(const Pair& pair) { return Contains(pair) ? Remove(pair.first) : false; }
    bool Contains(const Pair& pair) const {
        auto it = _dict.find(pair.first);
        return it != _dict.end() && it->second == pair.second;
    }

    void Clear() {
        _dict.clear();
        list.clear();
        _indexByKey.clear();
    }

    // Writes the map's pairs, in enumeration order, into (*array)[arrayIndex...].
    void CopyTo(std::vector<Pair>* array, int arrayIndex) const {
        if (!array) throw std::invalid_argument("The array cannot be null.");
        if (arrayIndex < 0) throw std::out_of_range("The starting array index cannot be negative.");
        if (static_cast<long long>(array->size()) - arrayIndex < Count()) {
            throw std::invalid_argument("The destination array has fewer elements than the collection.");
        }
        auto out = array->begin() + arrayIndex;
        for (const auto& [k, v] : _dict) *out++ = Pair(k, v);
    }

    typename Map::const_iterator begin() const { return _dict.begin(); }
    typename Map::const_iterator end() const { return _dict.end(); }

    // Nothing to prepare before storing: the list is always current.
    void OnBeforeSerialize() {}
    // Rebuilds the map from the list (after a load, or after a copy's references
    // were redirected).
    void OnAfterDeserialize() {
        _dict.clear();
        _indexByKey.clear();
        keyCollision = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const TKey& k = list[i].key;
            if (detail::KeyTraits<TKey>::IsEmpty(k) || _dict.count(k)) {
                keyCollision = true;
                continue;
            }
            _dict.emplace(k, list[i].value);
            _indexByKey.emplace(k, static_cast<int>(i));
        }
    }

    // The recorded list position of a key in the map, or -1 (for tests and inspectors).
    int IndexOf(const TKey& key) const {
        auto it = _indexByKey.find(key);
        return it == _indexByKey.end() ? -1 : it->second;
    }

private:
    static void RefuseEmpty(const TKey& key) {
        if (detail::KeyTraits<TKey>::IsEmpty(key))
            throw std::invalid_argument("Value cannot be null. (Parameter 'key')");
    }

    // Entries from position i on moved down by one. Only an entry that is the
    // recorded occurrence of its key is renumbered: duplicates and empty keys left
    // by a load with collisions are not in the index.
    void UpdateIndexes(int i) {
        for (size_t j = static_cast<size_t>(i); j < list.size(); ++j) {
            const TKey& k = list[j].key;
            if (detail::KeyTraits<TKey>::IsEmpty(k)) continue;
            auto it = _indexByKey.find(k);
            if (it != _indexByKey.end() && it->second == static_cast<int>(j) + 1) it->second -= 1;
        }
    }

    std::unordered_map<TKey, int, detail::KeyHash<TKey>> _indexByKey;
    Map _dict;
};

}  // namespace VantorGame::Utilities::CustomSerializable

namespace engine::reflect {
template <class K, class V>
struct FieldCodec<VantorGame::Utilities::CustomSerializable::GenericDictionary<K, V>> {
    using D = VantorGame::Utilities::CustomSerializable::GenericDictionary<K, V>;
    static std::string Name() {
        return "dictionary of " + FieldCodec<K>::Name() + " to " + FieldCodec<V>::Name();
    }
    static void Read(const Json& j, D& v, ReadContext& ctx) {
        if (!j.is_array()) ctx.Expected("a list of {\"key\": ..., \"value\": ...} pairs", j);
        std::vector<typename D::KeyValuePair> list(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ContextKey index(ctx, std::to_string(i));
            const Json& pair = j[i];
            if (!pair.is_object() || !pair.contains("key") || !pair.contains("value") || pair.size() != 2) {
                ctx.Expected("a pair {\"key\": ..., \"value\": ...}", pair);
            }
            {
                ContextKey key(ctx, "key");
                FieldCodec<K>::Read(pair["key"], list[i].key, ctx);
            }
            ContextKey value(ctx, "value");
            FieldCodec<V>::Read(pair["value"], list[i].value, ctx);
        }
        v.list = std::move(list);
        v.OnAfterDeserialize();
    }
    static Json Write(const D& v) {
        Json out = Json::array();
        for (const auto& e : v.list)
            out.push_back({{"key", FieldCodec<K>::Write(e.key)}, {"value", FieldCodec<V>::Write(e.value)}});
        return out;
    }
    static void RemapValue(D& v, const Remap& r) {
        for (auto& e : v.list) {
            FieldCodec<K>::RemapValue(e.key, r);
            FieldCodec<V>::RemapValue(e.value, r);
        }
        v.OnAfterDeserialize();
    }
};
}  // namespace engine::reflect
