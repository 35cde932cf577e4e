// Listeners added from code to response lists, and the scene-loaded listeners:
// what a listener does to its list while the list is being called.
#include <gmock/gmock.h>

#include "engine/scene/scene.h"

namespace {

using testing::ElementsAre;

TEST(ResponseListTest, AListenerThatRemovesAnEarlierOneNoLongerMakesTheNextOneMissed) {
    engine::ResponseList<int> list;
    std::vector<std::string> calls;
    // Declared ahead of the listeners because the second one captures it by reference; it gets its
    // value when AddListener returns.
    engine::HandlerId first = 0;
    first = list.AddListener([&](int) { calls.push_back("first"); });
    list.AddListener([&](int) {
        calls.push_back("second");
        // Runs again in the second Invoke with an id that is already gone, which must change
        // nothing: two listeners remain.
        list.RemoveListener(first);
    });
    list.AddListener([&](int v) { calls.push_back("third " + std::to_string(v)); });
    list.Invoke(1);
    EXPECT_THAT(calls, ElementsAre("first", "second", "third 1"));
    calls.clear();
    list.Invoke(2);
    EXPECT_THAT(calls, ElementsAre("second", "third 2"));
    EXPECT_EQ(list.Count(), 2u);
}

TEST(ResponseListTest, AListenerAddedDuringAnInvokeRunsFromTheNextOne) {
    engine::ResponseList<> list;
    int added = 0;
    // Each Invoke adds one more inner listener. The first adds one without running it; the second
    // runs that one and adds another, so the count is 1 and not 2.
    list.AddListener([&] { list.AddListener([&] { ++added; }); });
    list.Invoke();
    EXPECT_EQ(added, 0);
    list.Invoke();
    EXPECT_EQ(added, 1);
}

TEST(SceneLoadedTest, AListenerRemovedByAnEarlierOneDuringTheCallIsNotCalled) {
    struct Source : engine::SceneSource {
        int SceneCount() const override { return 1; }
        std::string SceneName(int) const override { return "Only"; }
        engine::Result<void> Populate(engine::World&, engine::Scene&, int) override { return {}; }
    } source;
    engine::World world;
    world.SetSceneSource(&source);
    std::vector<std::string> calls;
    // Filled in after the first listener is registered but before the load calls it, hence the
    // capture by reference.
    engine::HandlerId second = 0;
    world.AddSceneLoadedListener([&](engine::Scene&) {
        calls.push_back("first");
        world.RemoveSceneLoadedListener(second);
    });
    second = world.AddSceneLoadedListener([&](engine::Scene&) { calls.push_back("second"); });
    auto load = world.LoadScene(0);
    ASSERT_TRUE(load);
    // The load has already finished when this is registered, so the callback runs immediately
    // instead of being lost.
    load->OnCompleted([&](engine::SceneLoad&) { calls.push_back("completed at once"); });
    EXPECT_THAT(calls, ElementsAre("first", "completed at once"));
}

}  // namespace
