// The shipped game as a player meets it: the repository's project, scenes and
// data (linked file by file into a scratch folder, so whatever a test writes
// stays there), started in the game scene, with the scripted ad network
// deciding every advertising outcome. Input goes through the engine's injection,
// as a player's would.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/menu_test.h"

namespace sinkhole::test {

class ShippedGameTest : public MenuTest {
protected:
    explicit ShippedGameTest(const std::string& prefix = "shipped") : MenuTest(prefix) {
        const char* shipped = std::getenv("SINKHOLE_DATA");
        const std::filesystem::path data = std::filesystem::absolute(shipped ? shipped : "data");
        const auto here = env.Dir() / "data";
        std::filesystem::remove(here / "project.json");
        Mirror(data / "project.json", here / "project.json");
        Mirror(data / "Scenes", here / "Scenes");
    }

    // Starts the scene at `buildIndex` of the shipped build list (1: the game).
    // With desktopAds the shipped desktop ad network serves, overlay and all.
    engine::Engine& StartGame(int buildIndex = 1, bool desktopAds = false) {
        StopEngine();
        engine::Engine& e = env.Start();
        EXPECT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        haptics = std::make_unique<engine::RecordingHaptics>();
        if (!desktopAds) ads = std::make_unique<engine::ScriptedAdNetwork>();
        EXPECT_TRUE(e.Start(buildIndex));
        if (ads) {
            ads->AnswerInitialisation(true);
            ads->AnswerLoads(engine::AdFormat::Interstitial, true);
            ads->AnswerLoads(engine::AdFormat::Rewarded, true);
        }
        e.GetUi().SetScreenSize(engine::Vector2(720, 1280));
        e.GetInput().SetScreenSize(720, 1280);
        return e;
    }
    // A tap on the middle of the screen's lower half, away from every widget.
    void TapGround() {
        E().GetInput().InjectMouseMove({360, 900});
        E().GetInput().InjectMouseButton(0, true);
        Frames(1);
        E().GetInput().InjectMouseButton(0, false);
        Frames(1);
    }
    std::string TextOf(const std::string& path) {
        auto* t = Get<engine::Text>(path);
        return t ? t->text : "";
    }
};

}  // namespace sinkhole::test
