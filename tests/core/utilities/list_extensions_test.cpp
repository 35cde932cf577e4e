/*
 * Tests helpers for lists: shuffling, random picks with and without exclusions, filtering, and the
 * smallest or largest element by a key. Tests that draw random numbers seed the shared generator
 * first, so a run can be repeated, and check contents, order or frequency instead of one exact
 * draw. The minimum and maximum tests use chosen keys for ties, NaN and empty input, and end with
 * a range that can be read only once.
 */
#include <gmock/gmock.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <string>

#include "core/utilities/list_extensions.h"

using VantorGame::Utilities::InvalidOperationException;
using VantorGame::Utilities::Extensions::ListExtensions;

namespace {

// The fallback text equals none of the expected messages, so a call that returns normally fails
// the comparison.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(ListExtensions, ShuffleOfZeroOrOneElementDrawsNothing) {
    for (std::vector<int> list : {std::vector<int>{}, std::vector<int>{42}}) {
        engine::random::Seed(7);
        const std::vector<int> before = list;
        ListExtensions::Shuffle(list);
        EXPECT_EQ(list, before);
        // The next draw is compared with the first draw after the same seed. Had Shuffle used a
        // number, this would be the second of the sequence.
        const int next = engine::random::Range(0, 1000000);
        engine::random::Seed(7);
        EXPECT_EQ(next, engine::random::Range(0, 1000000)) << "a draw was used up";
    }
}

TEST(ListExtensions, ShuffleKeepsTheElementsAndReachesEveryPermutation) {
    engine::random::Seed(3);
    std::map<std::vector<int>, int> seen;
    // Three elements have 3! = 6 orders, so 6000 rounds should give about 1000 of each. The
    // standard deviation is sqrt(6000 * 1/6 * 5/6), about 29, which makes the allowed 150 roughly
    // five deviations. The list is rebuilt each round so that one result does not feed the next.
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> list{1, 2, 3};
        ListExtensions::Shuffle(list);
        ++seen[list];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [permutation, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST(ListExtensions, RandomElementSkipsTheExcluded) {
    engine::random::Seed(11);
    const std::vector<std::string> list{"A", "B", "C"};
    const std::array<std::string, 2> excludedArray{"A", "B"};
    // "C" is the only element left. A pick that ignored the exclusions would return it about one
    // time in three, so 50 rounds of both overloads would expose it.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ListExtensions::RandomElement(list, std::vector<std::string>{"A", "B"}), "C");
        EXPECT_EQ(ListExtensions::RandomElement(list, std::span<const std::string>(excludedArray)), "C");
    }
}

TEST(ListExtensions, EmptyListsFailWithTheirMessages) {
    const std::vector<int> empty;
    std::vector<int> mutableEmpty;
    const std::vector<int> abc{1, 2, 3};
    const std::array<int, 3> all{1, 2, 3};
    // Excluding every element must fail exactly like an empty list, with the same message. Each
    // call is run twice by the loop below, once for the exception type and once for its text.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"plain", [&] { ListExtensions::RandomElement(empty); },
         "Cannot get a random element from an empty list"},
        {"list exclusions", [&] { ListExtensions::RandomElement(empty, abc); },
         "Cannot get a random element from an empty list"},
        {"all excluded", [&] { ListExtensions::RandomElement(abc, abc); },
         "Cannot get a random element from an empty list"},
        {"all excluded, array", [&] { ListExtensions::RandomElement(abc, std::span<const int>(all)); },
         "Cannot get a random element from an empty list"},
        {"remove", [&] { ListExtensions::RemoveRandomElement(mutableEmpty); },
         "Cannot remove a random element from an empty list"},
        {"collect", [&] { ListExtensions::CollectAllowedElements(empty, abc); },
         "Cannot collect from an empty list"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.call(), std::out_of_range) << c.what;
        EXPECT_EQ(MessageOf(c.call), c.message) << c.what;
    }
}

TEST(ListExtensions, RemoveRandomElementTakesOneOutAndKeepsTheOrder) {
    engine::random::Seed(5);
    std::vector<int> list{10, 20, 30, 40};
    const int removed = ListExtensions::RemoveRandomElement(list);
    std::vector<int> expected{10, 20, 30, 40};
    // The values are distinct, so the one returned marks exactly which element must be gone. The
    // lists match only if the others kept their order.
    expected.erase(std::find(expected.begin(), expected.end(), removed));
    EXPECT_EQ(list, expected);
}

TEST(ListExtensions, CollectAllowedElementsKeepsOrderAndDuplicates) {
    // Both 2s are dropped, while the repeated 1 stays twice and in place.
    EXPECT_THAT(ListExtensions::CollectAllowedElements(std::vector<int>{1, 2, 1, 3, 2}, std::vector<int>{2}),
                testing::ElementsAre(1, 1, 3));
}

TEST(ListExtensions, TiesGoToTheEarliestElement) {
    struct Item {
        std::string name;
        int key;
    };
    // A later element has to be strictly better to replace the best so far: the second 7 is not
    // greater than the first, so "first7" stays.
    const std::vector<Item> forMax{{"a", 3}, {"first7", 7}, {"second7", 7}, {"d", 1}};
    const std::vector<Item> forMin{{"a", 2}, {"first1", 1}, {"second1", 1}};
    int calls = 0;
    auto key = [&](const Item& i) {
        ++calls;
        return i.key;
    };
    EXPECT_EQ(ListExtensions::MaxElement(forMax, key).name, "first7");
    // Four elements and four calls mean the best key is remembered and not computed again for each
    // comparison. The count is read before MinElement, which adds to the same counter.
    EXPECT_EQ(calls, 4) << "the key runs once per element";
    EXPECT_EQ(ListExtensions::MinElement(forMin, key).name, "first1");
}

// NaN sorts below every number (and equals another NaN), as the platform orders
// floats; a NaN first in the list compared false with everything and stayed the best.
TEST(ListExtensions, NaNKeyFirstBlockedMaxAndMin) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row gives the keys and the expected positions. For {nan, 1, 2} the maximum is at 2 and
    // the minimum is the NaN at 0. For {0, nan, 0} the tied zeros give the earlier position 0 as
    // maximum, and the NaN at 1 is the minimum.
    const struct {
        std::vector<float> keys;
        size_t max;
        size_t min;
    } cases[] = {
        {{nan, 1, 2}, 2, 0}, {{1, nan, 2}, 2, 1}, {{2, -1, nan}, 0, 2},
        {{nan, nan}, 0, 0},  {{0, nan, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        std::vector<size_t> indices(c.keys.size());
        // The elements are positions and not the keys themselves, because a NaN result could not
        // be checked with an equality test.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
        auto key = [&](size_t i) { return c.keys[i]; };
        // The same keys widened to double must give the same answers, so the NaN rule covers both
        // types.
        auto keyAsDouble = [&](size_t i) { return static_cast<double>(c.keys[i]); };
        EXPECT_EQ(ListExtensions::MaxElement(indices, key), c.max) << testing::PrintToString(c.keys);
        EXPECT_EQ(ListExtensions::MinElement(indices, key), c.min) << testing::PrintToString(c.keys);
        EXPECT_EQ(ListExtensions::MaxElement(indices, keyAsDouble), c.max);
        EXPECT_EQ(ListExtensions::MinElement(indices, keyAsDouble), c.min);
    }
}

TEST(ListExtensions, MinAndMaxOfNothingFail) {
    const std::vector<int> empty;
    auto identity = [](int v) { return v; };
    EXPECT_EQ(MessageOf([&] { ListExtensions::MinElement(empty, identity); }),
              "Sequence contains no elements");
    EXPECT_THROW(ListExtensions::MaxElement(empty, identity), InvalidOperationException);
}

// v * v - v for v in [first, end), computed as it is read: an input range that
// can be walked only once. (Hand-made: clang 14 cannot compile the standard
// library's views of GCC 12.)
class OneShotSquares {
public:
    // The position lives in the range and not in its iterators, so copies of an iterator advance
    // together and a second walk would begin at the end. The end is found by equality, so first
    // must not be greater than end.
    OneShotSquares(int first, int end) : next_(first), end_(end) {}
    struct Sentinel {};
    class Iterator {
    public:
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(OneShotSquares* range) : range_(range) {}
        int operator*() const { return range_->next_ * range_->next_ - range_->next_; }
        Iterator& operator++() {
            ++range_->next_;
            return *this;
        }
        // Returns nothing, as an input iterator may, because the old position cannot be kept once
        // the range has moved on.
        void operator++(int) { ++*this; }
        bool operator==(Sentinel) const { return range_->next_ == range_->end_; }

    private:
        OneShotSquares* range_ = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    Sentinel end() { return {}; }

private:
    int next_;
    int end_;
};
// Guards the test below: if the type ever counted as a forward range, walking it twice would be
// allowed and the test would prove nothing.
static_assert(std::ranges::input_range<OneShotSquares> && !std::ranges::forward_range<OneShotSquares>);

TEST(ListExtensions, MinElementWalksAOneShotSequence) {
    // The values are 12, 6, 2, 0, 0, 2 and 6. A helper that walked the range once to check or
    // count it and again to compare would find nothing left the second time.
    OneShotSquares squares(-3, 4);
    EXPECT_EQ(ListExtensions::MinElement(squares, [](int v) { return v; }), 0);
}

}  // namespace
