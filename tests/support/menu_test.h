// The game's shipped user interface (data/UI/GameCanvas: every panel, the buff
// offer with its seven tracks, the menu flow's managers) in a scene with the
// managers of the flow and the services, over a temporary data folder that
// links everything shipped but the build list and the scenes.
// The scripted ad network decides every advertising outcome.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "economy/buffs/buff_opener.h"
#include "flow/level/level_manager.h"
#include "support/game_test.h"
#include "ui/menu_manager.h"
#include "ui/ui_controller.h"

namespace sinkhole::test {

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using Game::Scripts::Play::Idle::BuffOpener;
using Game::Scripts::Play::Idle::UIIncremental;
using Game::Scripts::UI::MenuManager;
using Game::Scripts::UI::UIController;

inline const char* kTrackNames[] = {"SawSize", "SawSpeed", "HoleSize", "SawPower", "Bomb", "Drill", "ShockWave"};

class MenuTest : public GameTest {
protected:
    explicit MenuTest(const std::string& prefix) : GameTest(prefix) {
        scriptedAds = true;
        const char* shipped = std::getenv("SINKHOLE_DATA");
        const std::filesystem::path data = std::filesystem::absolute(shipped ? shipped : "data");
        const auto here = env.Dir() / "data";
        // Everything shipped but the build list and the scenes, which are the
        // test's, and what the scratch folder links already (the fonts).
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            const auto name = entry.path().filename();
            if (name == "project.json" || name == "Scenes" || std::filesystem::exists(here / name)) continue;
            Mirror(entry.path(), here / name);
        }
        // The shipped tags and layers, so that the shipped templates load.
        std::ifstream in(data / "project.json");
        const nlohmann::json shippedProject = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        EXPECT_TRUE(shippedProject.is_object() && shippedProject.contains("tags") && shippedProject.contains("layers"))
            << "the shipped project.json";
        nlohmann::json project = {{"scenes", {"Scenes/Test"}}};
        for (const char* key : {"tags", "layers"})
            if (shippedProject.is_object() && shippedProject.contains(key)) project[key] = shippedProject[key];
        env.Write("project", project.dump());
    }

    // Folders are made, files linked: a file a test writes lands in its scratch
    // folder, never in the shipped one.
    static void Mirror(const std::filesystem::path& from, const std::filesystem::path& to) {
        if (!std::filesystem::is_directory(from)) return std::filesystem::create_symlink(from, to);
        std::filesystem::create_directory(to);
        for (const auto& entry : std::filesystem::directory_iterator(from)) Mirror(entry.path(), to / entry.path().filename());
    }

    // The managers and the canvas, plus `extra` nodes (a JSON list's inside).
    // The ad network starts and fills every load at once unless told otherwise.
    engine::Engine& StartMenu(const std::string& extra = "") {
        env.Write("Scenes/Test", R"({"scene": [
          {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
          {"name": "GameManager", "components": [{"type": "GameManager"}]},
          {"name": "InputManager", "components": [{"type": "InputManager", "onFirstTouch": "Events/OnFirstTouch"},
            {"type": "GameEventListener", "gameEvent": "Events/OnLevelLoad",
             "eventResponse": [{"target": "InputManager", "method": "InputManager.OnLevelLoad"}]}]},
          {"name": "PersistManager", "components": [{"type": "PersistManager"}]},
          {"name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
          {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
          {"name": "FeedbackManager", "components": [{"type": "FeedbackManager"}]},
          {"name": "SoundManager", "components": [{"type": "AudioSource"},
            {"type": "SoundManager", "sounds": [{"name": "click", "source": "sounds/Click"}]}]},
          {"name": "ADManager", "components": [{"type": "ADManager"}]},
          {"instance": "UI/GameCanvas", "name": "Canvas",
           "set": {"Game/NoThanks:Button.onClick": [{"target": "GameManager", "method": "GameManager.NoThanks"}]}})" +
                                           (extra.empty() ? "" : "," + extra) + "]}");
        Launch();
        if (answerAds) {
            ads->AnswerInitialisation(true);
            ads->AnswerLoads(engine::AdFormat::Interstitial, true);
            ads->AnswerLoads(engine::AdFormat::Rewarded, true);
        }
        E().GetUi().SetScreenSize(engine::Vector2(720, 1280));
        return E();
    }

    BuffOpener* Offer() { return Get<BuffOpener>("Canvas/Game/Offer"); }
    UIIncremental* Track(const std::string& name) { return Get<UIIncremental>("Canvas/Game/Offer/" + name); }
    bool Active(const std::string& path) {
        engine::SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    float TimeScale() { return E().GetClock().TimeScale(); }
    Level* CurrentLevel() { return LevelManager::Instance()->CurrentLevel(); }
    // Names of the items of the offer on screen, in offer order.
    std::vector<std::string> Offered() {
        std::vector<std::string> names;
        for (const auto& item : Offer()->SelectedList()) names.push_back(item->Owner().Name());
        return names;
    }
    // A press and a release over the middle of the widget at `path`, through the
    // engine's input, as a player's tap.
    void Tap(const std::string& path) {
        auto* rect = Get<engine::RectTransform>(path);
        ASSERT_NE(rect, nullptr);
        E().GetInput().InjectMouseMove(rect->ScreenRect().Centre());
        E().GetInput().InjectMouseButton(0, true);
        Frames(1);
        E().GetInput().InjectMouseButton(0, false);
        Frames(1);
    }
    // Runs frames until `done` holds (at most `seconds` of frame time).
    bool RunUntil(const std::function<bool()>& done, double seconds = 120) {
        const double end = E().SimulatedSeconds() + seconds;
        while (!done()) {
            if (E().SimulatedSeconds() > end) return false;
            Frames(1);
        }
        return true;
    }

    bool answerAds = true;  // set before StartMenu
};

}  // namespace sinkhole::test
