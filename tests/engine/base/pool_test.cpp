#include <cstdint>
#include <cstring>
#include <vector>

#include <gmock/gmock.h>

#include "engine/base/pool.h"

namespace {

// Blocks of every size class and beyond the largest pooled size, freed in an
// order unlike the one they came in and taken again: each block is aligned, and
// none overlaps another still in use (each keeps the bytes written to it).
class PoolTest : public testing::TestWithParam<std::size_t> {};

TEST_P(PoolTest, BlocksAreAlignedAndKeepTheirBytesAcrossReuse) {
    const std::size_t size = GetParam();
    struct Block {
        unsigned char* p;
        unsigned char mark;
    };
    std::vector<Block> live;
    const auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto* p = static_cast<unsigned char*>(engine::pool::Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            const auto mark = static_cast<unsigned char>(live.size() * 7 + 1);
            std::memset(p, mark, size);
            live.push_back({p, mark});
        }
    };
    const auto check = [&] {
        for (const Block& b : live) {
            for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(b.p[i], b.mark) << "a block shares its bytes";
        }
    };
    take(300);  // more than one slab's worth of the larger sizes
    check();
    // Every other block goes back, then as many come out again.
    std::vector<Block> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2)
            engine::pool::Free(live[i].p, size);
        else
            kept.push_back(live[i]);
    }
    live = kept;
    take(150);
    check();
    for (const Block& b : live) engine::pool::Free(b.p, size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PoolTest, testing::Values(1, 16, 17, 200, 1000, 1024, 1025, 5000));

// Objects of classes derived from Pooled, the over-aligned ones included.
struct alignas(64) Wide : engine::pool::Pooled {
    unsigned char bytes[64];
};
struct Small : engine::pool::Pooled {
    virtual ~Small() = default;
    int value = 0;
};
struct Larger : Small {
    double more[40] = {};
};

TEST(PooledTest, DerivedAndOverAlignedObjectsComeAndGo) {
    std::vector<std::unique_ptr<Small>> objects;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(i % 2 ? std::unique_ptr<Small>(new Larger) : std::make_unique<Small>());
        objects.back()->value = i;
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(objects[static_cast<std::size_t>(i)]->value, i);
    objects.clear();  // each is freed with its own size, through the virtual destructor
    auto wide = std::make_unique<Wide>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
}

}  // namespace
