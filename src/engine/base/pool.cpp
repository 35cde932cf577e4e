#include "engine/base/pool.h"

#include <array>

namespace engine::pool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Blocks come in steps of kStep bytes up to kLargest; larger ones go to the
// general heap. New blocks are cut from slabs of kSlab bytes.
constexpr std::size_t kStep = alignof(std::max_align_t);
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlab = 64 * 1024;

// A free block holds the link to the next free block of its size.
struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    std::array<FreeBlock*, kLargest / kStep> free{};
    char* cut = nullptr;  // the unused rest of the newest slab
    std::size_t left = 0;
};

Lists& Get() {
    // Never destroyed: objects freed during the program's exit still give their blocks back.
    static auto* lists = new Lists();
    return *lists;
}

std::size_t ClassOf(std::size_t bytes) {
    return (bytes + kStep - 1) / kStep - 1;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    if (!kPooled || bytes > kLargest) return ::operator new(bytes);
    if (bytes == 0) bytes = 1;
    Lists& l = Get();
    const std::size_t c = ClassOf(bytes);
    if (FreeBlock* b = l.free[c]) {
        l.free[c] = b->next;
        return b;
    }
    const std::size_t size = (c + 1) * kStep;
    if (l.left < size) {
        // What is left of the old slab stays unused: at most one block's worth.
        l.cut = static_cast<char*>(::operator new(kSlab));
        l.left = kSlab;
    }
    void* block = l.cut;
    l.cut += size;
    l.left -= size;
    return block;
}

void Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kPooled || bytes > kLargest) return ::operator delete(block);
    if (bytes == 0) bytes = 1;
    Lists& l = Get();
    const std::size_t c = ClassOf(bytes);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = l.free[c];
    l.free[c] = b;
}

}  // namespace engine::pool
