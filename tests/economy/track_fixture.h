// Upgrade-track items from one template, in a scene written per test.
#pragma once

#include <string>
#include <vector>

#include "economy/incremental/incremental_controller.h"
#include "economy/incremental/ui_incremental.h"
#include "support/game_test.h"

namespace economy_testing {

using Game::Scripts::Play::Idle::IncrementalController;
using Game::Scripts::Play::Idle::UIIncremental;
using namespace sinkhole::test;

// A JSON list of n numbers, each computed from its index: Floats(3) gives [10.000000, 20.000000,
// 30.000000], and Floats(0) gives [].
inline std::string Floats(int n, float first = 10, float step = 10) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(first + step * static_cast<float>(i));
    return s + "]";
}
// Ints(3) gives [100, 200, 300], so the price at index i is 100 * (i + 1).
inline std::string Ints(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(100 * (i + 1));
    return s + "]";
}

// Fixture for tests of upgrade tracks: the constructor writes the shared assets, a test joins Item
// strings with commas into a scene, and StartTracks writes that scene and launches it. Track,
// LevelText and Active look objects up by name, so they are for use after StartTracks.
class TrackTest : public GameTest {
protected:
    explicit TrackTest(const std::string& prefix = "economy") : GameTest(prefix) {
        env.Write("Events/Track", R"({"type": "GameEvent"})");
        // Both transitions start from Any, so a trigger works whichever state the animator is in.
        env.Write("Animations/Track", R"({"type": "AnimatorController", "machine": {"entry": "Idle",
            "states": [{"name": "Idle"}, {"name": "Enter"}, {"name": "Exit"}],
            "transitions": [{"from": "Any", "to": "Enter", "trigger": "Enter"},
                            {"from": "Any", "to": "Exit", "trigger": "Exit"}]}})");
        // The component's fields name children by path, such as Badge/Fill, so a renamed child
        // needs its path changed too. The button's target "." is the template's root, where
        // UIIncremental sits, not the button itself. The price and value lists here are defaults
        // that Item replaces.
        env.Write("UI/Track", R"({"template": {"name": "Track", "components": [
            {"type": "RectTransform", "sizeDelta": [300, 400]},
            {"type": "Animator", "controller": "Animations/Track"},
            {"type": "UIIncremental", "levelText": "Level", "openSprite": "Open", "firstOpenSprite": "First",
             "secondOpenSprite": "Second", "bottomBufferImage": "Badge", "buyButton": "Buy", "adsUI": "Ads",
             "isCountType": true, "priceAmountList": [1, 2, 3, 4, 5],
             "standartIncremental": {"valueList": [1, 2, 3, 4, 5, 6], "relatedGameEvent": "Events/Track"},
             "_upgradeType": "Incremental"}],
          "children": [
            {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "Open", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "First", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Second", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "Badge", "components": [{"type": "RectTransform"},
               {"type": "FillImage", "openImage": "Badge/On", "closeImage": "Badge/Off", "fillImage": "Badge/Fill",
                "stepText": "Badge/Steps"}],
             "children": [
               {"name": "On", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
               {"name": "Off", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
               {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Radial"}]},
               {"name": "Steps", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
            {"name": "Buy", "components": [{"type": "RectTransform"}, {"type": "Image"},
               {"type": "Button", "onClick": [{"target": ".", "method": "UIIncremental.OnClickButton"}]}]},
            {"name": "Ads", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}})");
    }

    // A scene node: an item of the template named `name`, with N prices and M values.
    static std::string Item(const std::string& name, int n, int m, const std::string& type = "Incremental",
                            bool countType = true) {
        // Item("A", 2, 3) has prices [100, 200] and values [10, 20, 30]. Name and type are pasted
        // in unescaped, so neither may contain a quote or a backslash.
        return R"({"instance": "UI/Track", "name": ")" + name + R"(", "set": {"UIIncremental.priceAmountList": )" +
               Ints(n) + R"(, "UIIncremental.standartIncremental": {"valueList": )" + Floats(m) +
               R"(, "relatedGameEvent": "Events/Track"}, "UIIncremental.isCountType": )" +
               (countType ? "true" : "false") + R"(, "UIIncremental._upgradeType": ")" + type + R"("}})";
    }

    // Starts a scene of these nodes, with `saved` steps stored for `savedName`
    // first, counts the track event, and runs until every item has restored.
    void StartTracks(const std::string& nodes, const std::string& savedName = "", int saved = 0) {
        env.Write("Scenes/Test", R"({"scene": [)" + nodes + "]}");
        if (!savedName.empty()) {
            // The engine is started early to reach its preferences: the step count has to be
            // stored before Launch, or the items would restore without it. The key is the item's
            // name followed by "unit".
            EXPECT_TRUE(env.Start().GetPrefs().SetInt(savedName + "unit", saved));
            EXPECT_TRUE(env.Get().GetPrefs().Save().Ok());
        }
        Launch();
        // Raises during Launch go uncounted, while those in the 0.2 s after this line are counted,
        // the restore among them.
        Event("Events/Track")->RegisterListener(&raises);
        // Past the restore at 0.05 s and past the haptics' first 0.1 s.
        Seconds(0.2);
    }

    UIIncremental* Track(const std::string& name) { return Get<UIIncremental>(name); }
    std::string LevelText(const std::string& name) { return Get<engine::Text>(name + "/Level")->text; }
    bool Active(const std::string& path) { return Find(path)->ActiveSelf(); }

    // Raises of Events/Track from the whole scene, whichever item caused them, because the items
    // share that one event.
    Counter raises;
};

}  // namespace economy_testing
