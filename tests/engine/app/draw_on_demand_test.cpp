// Headless pictures draw only the frame they read: nothing the world does may
// depend on whether a frame was drawn.
#include <cstdlib>

#include <gmock/gmock.h>

#include "engine/app/app.h"
#include "support/scratch.h"

namespace {

// The UI gallery: particles, texts facing the camera, an animator, widgets and
// their texts, all moving. `frames` frames of 1/60 s, the last one drawn (and
// with `everyFrame`, all of them); the picture of the last one.
engine::Bitmap GalleryAt(int frames, bool everyFrame, int& drawn) {
    const sinkhole::test::ScratchDir scratch("draw");
    engine::EngineOptions options;
    const char* shipped = std::getenv("SINKHOLE_DATA");
    options.dataDir = shipped ? shipped : "data";
    options.prefsPath = scratch / "prefs.json";
    options.seed = 7;
    engine::Engine e(options);
    if (auto loaded = e.GetAssets().LoadProject(e.GetWorld()); !loaded) {
        ADD_FAILURE() << loaded.Error();
        return {};
    }
    if (!e.Start(e.GetAssets().SceneIndex("UiGallery"))) {
        ADD_FAILURE() << "the gallery does not start";
        return {};
    }
    if (auto opened = e.GetGraphics().OpenOffscreen(180, 320); !opened) return {};
    drawn = 0;
    e.GetGraphics().AddOverlay(0, [&drawn](engine::Canvas2D&) { ++drawn; });
    int frame = 0;
    if (!everyFrame) e.GetGraphics().DrawOnlyWhen([&] { return frame == frames; });
    for (frame = 1; frame <= frames; ++frame) e.Step(1.0f / 60);
    e.GetGraphics().DrawOnlyWhen(nullptr);
    return e.GetGraphics().ReadFrame();
}

TEST(DrawOnDemandTest, AFrameDrawnAloneIsTheFrameOfARunThatDrewEveryOne) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    int drawnAlone = 0, drawnAll = 0;
    const engine::Bitmap alone = GalleryAt(75, false, drawnAlone);
    if (alone.width == 0 && !testing::Test::HasFailure()) GTEST_SKIP() << "no GL context can be made here";
    const engine::Bitmap all = GalleryAt(75, true, drawnAll);
    EXPECT_EQ(drawnAlone, 1);
    EXPECT_EQ(drawnAll, 75);
    ASSERT_EQ(alone.width, all.width);
    ASSERT_EQ(alone.height, all.height);
    size_t differing = 0;
    for (size_t i = 0; i < alone.rgba.size(); ++i) differing += alone.rgba[i] != all.rgba[i];
    EXPECT_EQ(differing, 0u) << "bytes that differ between the two pictures";
}

}  // namespace
