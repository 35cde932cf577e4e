/*
 * Clicks a button that fills the screen, puts a rewarded advertisement up through a scripted
 * network and clicks the same spot again, expecting the count to stay at 1.
 */
#include <gmock/gmock.h>

#include "support/test_engine.h"

namespace {

// Regression: a tap on a full-screen advertisement also clicked the widget under it.
TEST(AdCoverTest, PressesDoNotReachWidgetsWhileAnAdIsUp) {
    sinkhole::test::TestEngine env("AdCover");
    env.Write("project", R"({"scenes": ["S"]})");
    env.Write("S", R"({"scene": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}], "children": [
          {"name": "Button", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                             "sizeDelta": [0, 0]}, {"type": "Image"}, {"type": "Button"}]}]}]})");
    engine::Engine& e = env.Start();
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    ASSERT_TRUE(e.Start(0));
    int clicks = 0;
    e.GetWorld().FindObject("Canvas/Button")->GetComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    // Press and release fall in separate frames, so the event system gets to see both changes. The
    // point is the middle of the canvas's 720 by 1280 reference size, which the button covers.
    auto tap = [&] {
        e.GetInput().InjectMouseMove({360, 640});
        e.GetInput().InjectMouseButton(0, true);
        e.RunFrames(1);
        e.GetInput().InjectMouseButton(0, false);
        e.RunFrames(1);
    };
    // A control: without a counted click here, the unchanged count later would prove nothing.
    tap();
    EXPECT_EQ(clicks, 1);

    engine::ScriptedAdNetwork ads;  // made after the engine: the current network
    ASSERT_TRUE(ads.SetSdkKey(std::string(86, 'k')));
    ads.InitialiseSdk();
    ads.CompleteInitialisation();
    ads.Update(0);
    ads.LoadRewardedAd("unit");
    ads.FinishLoad(engine::AdFormat::Rewarded, "unit", true);
    ads.Update(0);
    ads.ShowRewardedAd("unit");
    ASSERT_TRUE(ads.IsShowing());
    tap();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
