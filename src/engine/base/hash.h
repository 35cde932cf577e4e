// Fnv1a: a 64-bit FNV-1a hash of bytes, for telling within a process or
// between runs of one build whether what something was made from has changed
// (not for tables facing outside input, nor anything secret).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace engine {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    // The bytes of a value of a type without pointers to follow (padding
    // included: give types whose padding is always the same).
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    // The length, then the characters: "ab" + "c" differs from "a" + "bc".
    void Add(std::string_view text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

}  // namespace engine
