#include <gmock/gmock.h>

#include <cctype>
#include <functional>
#include <string>

#include "engine/base/base.h"

namespace {

using Handlers = engine::HandlerList<std::function<void()>>;

// Three handlers A, B, C; while the list is called, `act` runs inside the named one.
struct Change {
    const char* name;
    char actor;                               // the handler that changes the list
    std::function<void(Handlers&, engine::HandlerList<std::function<void()>>::Id ids[3])> act;
    std::string firstCall;                    // handlers visited by the call that changed it
    std::string secondCall;                   // and by the next one
};

class HandlerListChangeTest : public ::testing::TestWithParam<Change> {};

TEST_P(HandlerListChangeTest, EveryPresentHandlerRunsOnceAndChangesTakeEffectByTheRule) {
    const Change& c = GetParam();
    Handlers list;
    std::string calls;
    Handlers::Id ids[3];
    for (int i = 0; i < 3; ++i) {
        const char name = static_cast<char>('A' + i);
        ids[i] = list.Add([&, name] {
            calls += name;
            if (name == c.actor && calls.size() <= 3) c.act(list, ids);
        });
    }
    list.Call();
    EXPECT_EQ(calls, c.firstCall) << c.name;
    calls.clear();
    list.Call();
    // The second call must not act again: the actor's guard holds after 3 visits.
    EXPECT_EQ(calls.substr(0, c.secondCall.size()), c.secondCall) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, HandlerListChangeTest,
    ::testing::Values(
        Change{"self-removal", 'B', [](Handlers& l, Handlers::Id* ids) { l.Remove(ids[1]); }, "ABC", "AC"},
        Change{"removal of a later handler", 'A', [](Handlers& l, Handlers::Id* ids) { l.Remove(ids[2]); }, "AB",
               "AB"},
        Change{"removal of an earlier handler", 'C', [](Handlers& l, Handlers::Id* ids) { l.Remove(ids[0]); },
               "ABC", "BC"},
        Change{"clear", 'A', [](Handlers& l, Handlers::Id*) { l.Clear(); }, "A", ""}),
    [](const ::testing::TestParamInfo<Change>& param) {
        std::string n = param.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Walks of both directions, over handlers A B C where B adds many: the walk that
// keeps its place by iterator must find it again after the storage grew.
struct Direction {
    const char* name;
    bool reverse;
    const char* firstCall;
};

class HandlerListAdditionTest : public ::testing::TestWithParam<Direction> {};

TEST_P(HandlerListAdditionTest, AHandlerAddedDuringACallFirstRunsInTheNextCall) {
    const Direction& d = GetParam();
    engine::HandlerList<char> list;
    for (char c : {'A', 'B', 'C'}) list.Add(c);
    std::string calls;
    bool added = false;
    auto visit = [&](char& c) {
        calls += c;
        if (c == 'B' && !added) {
            added = true;
            // Many additions move the deque's block map under the running walk.
            for (int i = 0; i < 1000; ++i) list.Add('n');
        }
    };
    auto walk = [&] { d.reverse ? list.ForEachReverse(visit) : list.ForEach(visit); };
    walk();
    EXPECT_EQ(calls, d.firstCall);
    calls.clear();
    walk();
    const std::string added1000(1000, 'n');
    EXPECT_EQ(calls, d.reverse ? added1000 + "CBA" : "ABC" + added1000);
    EXPECT_EQ(list.Size(), 1003u);
}

INSTANTIATE_TEST_SUITE_P(Walks, HandlerListAdditionTest,
                         ::testing::Values(Direction{"Forward", false, "ABC"}, Direction{"Reverse", true, "CBA"}),
                         [](const ::testing::TestParamInfo<Direction>& param) { return param.param.name; });

TEST(HandlerListTest, AHandlerAddedDuringACallFirstRunsInTheNextCall) {
    Handlers list;
    std::string calls;
    bool added = false;
    list.Add([&] {
        calls += 'A';
        if (!added) {
            added = true;
            // Many additions force the storage to grow under the running handler.
            for (int i = 0; i < 100; ++i) list.Add([&] { calls += 'n'; });
        }
    });
    list.Call();
    EXPECT_EQ(calls, "A");
    calls.clear();
    list.Call();
    EXPECT_EQ(calls, "A" + std::string(100, 'n'));
    EXPECT_EQ(list.Size(), 101u);
}

TEST(HandlerListTest, NestedCallsVisitEachHandlerOncePerCallAndReverseOrderIsNewestFirst) {
    engine::HandlerList<int> list;
    for (int i = 1; i <= 3; ++i) list.Add(i);
    std::string seen;
    list.ForEach([&](int& v) {
        seen += std::to_string(v);
        if (v == 2) {
            list.RemoveValue(3);
            EXPECT_THAT(list.Handlers(), testing::ElementsAre(1, 2));  // removed ones are gone at once
            list.ForEachReverse([&](int& w) { seen += "(" + std::to_string(w) + ")"; });
        }
    });
    EXPECT_EQ(seen, "12(2)(1)");
    EXPECT_FALSE(list.Contains(3));
    EXPECT_EQ(list.Size(), 2u);
}

// Outside a call, each removal compacted the storage at once, under the loop that
// was still walking it (the sanitizer build reports a use after free).
TEST(HandlerListTest, RemoveValueAndClearOutsideACallWalkedFreedStorage) {
    engine::HandlerList<int> list;
    for (int v : {1, 2, 1, 3, 1}) list.Add(v);
    EXPECT_EQ(list.RemoveValue(1), 3u);
    EXPECT_THAT(list.Handlers(), testing::ElementsAre(2, 3));
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(list.Handlers().empty());
    list.Add(4);
    std::string seen;
    list.ForEach([&](int& v) { seen += std::to_string(v); });
    EXPECT_EQ(seen, "4");
}

TEST(HandlerListTest, RemovingAnUnknownIdReportsFalse) {
    Handlers list;
    const auto id = list.Add([] {});
    EXPECT_TRUE(list.Remove(id));
    EXPECT_FALSE(list.Remove(id));
    EXPECT_FALSE(list.Remove(12345));
    EXPECT_TRUE(list.Empty());
}

TEST(ResultTest, CarriesAValueOrOneMessage) {
    engine::Result<int> good = 7;
    engine::Result<int> bad = engine::Fail("data/x.json: /a: expected a number");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 7);
    EXPECT_EQ(good.Error(), "");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.Error(), "data/x.json: /a: expected a number");
    EXPECT_EQ(bad.ValueOr(3), 3);
    engine::Result<void> done;
    engine::Result<void> refused = engine::Fail("no");
    EXPECT_TRUE(done);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Error(), "no");
}

}  // namespace
