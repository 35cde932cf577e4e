/*
 * Checks weak references, the random generator, the log and the rotation helpers through their
 * public calls. The generator, the log level and the listeners are shared state behind free
 * functions, so each test seeds the generator or sets the level itself. A Capture is made before
 * the lines it must collect, and listeners are taken off before the locals their lambdas refer to
 * go out of scope.
 */
#include <gmock/gmock.h>

#include "engine/base/base.h"

namespace {

// Kill marks the object destroyed without freeing it, so a test can look at references in the
// state between the two.
struct Thing : engine::Object {
    void Kill() { MarkDestroyed(); }
};

TEST(RefTest, ReadsNoneOnceTheTargetIsDestroyed) {
    auto thing = std::make_unique<Thing>();
    engine::Ref<Thing> ref(thing.get());
    engine::Ref<engine::Object> base = ref;
    EXPECT_TRUE(ref);
    EXPECT_EQ(base, ref);
    thing->Kill();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(base.Get(), nullptr);
    thing.reset();  // the anchor outlives the object
    EXPECT_FALSE(ref);
    engine::Ref<Thing> empty;
    EXPECT_EQ(empty, nullptr);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    engine::random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(engine::random::Range(0, 10));
    // Seeding with 42 again must restart the sequence, so these draws are compared one by one with
    // the stored ones.
    engine::random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(engine::random::Range(0, 10), first[static_cast<size_t>(i)]);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = engine::random::Range(30, 50);
        ASSERT_GE(v, 30);
        ASSERT_LT(v, 50);  // max excluded
        sawLow |= v == 30;
        sawHigh |= v == 49;
        const float f = engine::random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty or reversed range gives back its first argument: Range(5, 2) is 5, not something
    // between 2 and 5.
    EXPECT_EQ(engine::random::Range(5, 5), 5);
    EXPECT_EQ(engine::random::Range(5, 2), 5);
}

TEST(LogTest, AListenerRemovedByAnEarlierOneDuringALineDoesNotGetIt) {
    engine::log::Capture capture;
    std::vector<std::string> heard;
    engine::HandlerId second = 0;
    const engine::HandlerId first = engine::log::AddListener([&](const engine::log::Line& line) {
        heard.push_back("first " + line.text);
        engine::log::RemoveListener(second);
    });
    second = engine::log::AddListener([&](const engine::log::Line& line) { heard.push_back("second " + line.text); });
    engine::log::Info("test", "one");
    engine::log::Info("test", "two");
    engine::log::RemoveListener(first);
    // On "one" the first listener removes the second before its turn; on "two" it repeats the
    // removal with an id already gone, which must do no harm.
    EXPECT_THAT(heard, testing::ElementsAre("first one", "first two"));
    EXPECT_THAT(capture.Texts("test"), testing::ElementsAre("one", "two"));
}

TEST(LogTest, CaptureSeesTaggedLinesAtEveryLevel) {
    engine::log::SetLevel(engine::log::Level::Error);
    engine::log::Capture capture;
    engine::log::Debug("prefs", "quiet {}", 1);
    engine::log::Warning("assets", "loud {}", 2);
    // The level changes before the assertions, because a failed ASSERT leaves the test at once and
    // would keep Error in force.
    engine::log::SetLevel(engine::log::Level::Info);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].tag, "prefs");
    EXPECT_EQ(capture.Lines()[0].level, engine::log::Level::Debug);
    EXPECT_THAT(capture.Texts("assets"), testing::ElementsAre("loud 2"));
}

TEST(LogTest, ParseLevelReadsEveryLevelNameAndRefusesOthersByName) {
    using engine::log::Level;
    const std::pair<const char*, Level> names[] = {{"debug", Level::Debug}, {"info", Level::Info},
                                                   {"warning", Level::Warning}, {"warn", Level::Warning},
                                                   {"error", Level::Error}, {"off", Level::Off}};
    for (const auto& [name, level] : names) {
        const auto parsed = engine::log::ParseLevel(name);
        ASSERT_TRUE(parsed) << name;
        EXPECT_EQ(*parsed, level) << name;
    }
    for (const char* wrong : {"loud", "", "Warning", "info "}) {
        const auto parsed = engine::log::ParseLevel(wrong);
        EXPECT_FALSE(parsed) << wrong;
        EXPECT_THAT(parsed.Error(), testing::HasSubstr(fmt::format("'{}' is not a log level", wrong)));
    }
}

TEST(MathTest, LookRotationPointsForwardAlongTheDirection) {
    // The third direction is not of unit length, hence the normalize below, and the last one
    // points straight up.
    const engine::Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.3f, 0.5f, 0.8f}, {0, 1, 0}};
    for (const auto& d : dirs) {
        const auto q = engine::math::LookRotation(d);
        const auto f = q * engine::math::Forward;
        EXPECT_NEAR(glm::dot(f, glm::normalize(d)), 1.0f, 1e-5f);
    }
    // A turn of -90 degrees about y reads back as 270, the same angle one full turn higher.
    EXPECT_EQ(engine::math::ToEuler(engine::math::FromEuler({0, -90, 0})), engine::Vector3(0, 270, 0));
}

}  // namespace
