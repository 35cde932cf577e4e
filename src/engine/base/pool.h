// pool: small blocks for what the engine makes and frees by the thousand (scene
// objects, components, the anchors behind their Refs). A whole tree of objects
// freed at once leaves the general heap thousands of small free blocks to merge
// and sort again, just before the next tree asks for as many; blocks of the
// pool go back to a list of their size and come out of it again unchanged.
//
// Blocks are kept for reuse, never handed back to the system. Call from the
// engine's thread only (the engine has one). Sanitizer builds take every block
// from the general heap instead, so that a use after free is still caught there.
#pragma once

#include <cstddef>
#include <new>

namespace engine::pool {

// Memory for `bytes` aligned for any ordinary type; Free takes the same size back.
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;

// For std::allocate_shared and containers: the pool as a standard allocator.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::pool

namespace engine::pool {

// A base whose derived classes' objects come from the pool. Over-aligned types
// take the general heap.
struct Pooled {
    static void* operator new(std::size_t bytes) { return Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { Free(p, bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
    static void operator delete(void* p, std::size_t bytes, std::align_val_t a) noexcept {
        ::operator delete(p, bytes, a);
    }
};

}  // namespace engine::pool
