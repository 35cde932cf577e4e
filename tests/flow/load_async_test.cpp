/*
 * Checks the callback contract of LoadAsyncManager while it switches between two small scenes. A
 * load reports progress over several frames and ends with one report that is marked done and
 * carries the scene. The manager itself has to outlive the switch, and a build index without a
 * scene yields no report at all.
 */
#include "flow/managers/load_async_manager.h"
#include "flow_fixture.h"

using VantorGame::Managers::LoadAsyncManager;
using VantorGame::Managers::SceneHandle;
using namespace flow_testing;

namespace {

struct Report {
    float progress;
    bool done;
    // Empty in progress reports and set in the completing one.
    std::optional<SceneHandle> scene;
};

class LoadAsyncTest : public FlowTest {
protected:
    void SetUp() override {
        // Replaces the fixture's project without scenes. Build indices follow the order of this
        // list, so First is 0 and Second is 1.
        env.Write("project", R"({"scenes": ["First", "Second"]})");
        env.Write("First", R"({"scene": [{"name": "A"}]})");
        env.Write("Second", R"({"scene": [{"name": "B"}]})");
        Start();
        ASSERT_TRUE(env.Get().Start(0));
    }
};

TEST_F(LoadAsyncTest, ProgressReportsThenExactlyOneCompletionWithTheScene) {
    auto* m = LoadAsyncManager::Instance();
    env.Get().RunFrames(1);
    std::vector<Report> reports;
    bool early = false;
    m->AddOnLoadAsyncEvent([&](float, bool, std::optional<SceneHandle>) { early = true; });
    m->LoadSceneAsync(1, [&](float p, bool d, std::optional<SceneHandle> s) {
        reports.push_back({p, d, s});
    });
    env.Get().RunFrames(10);
    EXPECT_FALSE(early);  // added before the load: replaced by the load's own callback
    // At least one progress report must come before the completion; this also makes back() below
    // valid.
    ASSERT_GE(reports.size(), 2u);
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_FALSE(reports[i].done);
        EXPECT_FALSE(reports[i].scene.has_value());
        if (i > 0) {
            // Progress may stand still between two reports but must not fall.
            EXPECT_GE(reports[i].progress, reports[i - 1].progress);
        }
    }
    const Report& last = reports.back();
    EXPECT_TRUE(last.done);
    ASSERT_TRUE(last.scene.has_value());
    EXPECT_EQ(last.scene->name, "Second");
    EXPECT_EQ(last.scene->buildIndex, 1);
    // Counts over the whole list, so the done report is both the last and the only one.
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const Report& r) { return r.done; }), 1);
    EXPECT_NE(env.Get().GetWorld().FindObject("B"), nullptr);
    // The object of the first scene must be gone, which shows that the load replaced the scene
    // instead of adding to it.
    EXPECT_EQ(env.Get().GetWorld().FindObject("A"), nullptr);
    EXPECT_EQ(LoadAsyncManager::Instance(), m);  // survived the switch
}

TEST_F(LoadAsyncTest, BadBuildIndexReportsNothing) {
    auto* m = LoadAsyncManager::Instance();
    int reports = 0;
    // The project has two scenes, so 9 is out of range. The callback gets neither progress nor a
    // completion, and a caller that waits for one would wait forever.
    m->LoadSceneAsync(9, [&](float, bool, std::optional<SceneHandle>) { ++reports; });
    env.Get().RunFrames(5);
    EXPECT_EQ(reports, 0);
}

}  // namespace
