// The mining play over temporary data: a level whose character is steered by
// the joystick, the thirteen area templates "Levels/0" ... "Levels/12" (a small
// ring-shaped ground with a true hole, a pad, and `blocks` test blocks each), and
// a scene with the managers. Every frame is 0.02 s: one physics step a frame.
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "core/settings/game_settings.h"
#include "economy/incremental/ui_incremental.h"
#include "engine/physics/ground_mesh.h"
#include "flow/level/level_manager.h"
#include "mining/ground_controller.h"
#include "mining_data.h"
#include "support/test_engine.h"

namespace mining_testing {

using engine::Vector3;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::GroundController;

// The smallest block that counts toward clearing its area: it registers at its
// first frame and dies when told to.
class TestBlock : public engine::Component {
public:
    engine::Ref<Ground> relatedGround;
    bool isKilled = false;
    void Die() {
        if (isKilled) return;
        isKilled = true;
        relatedGround->CountBlockDeath();
    }

protected:
    void OnFirstFrame() override { relatedGround->SetScore(relatedGround->Score() + 1); }
};

struct AreaOptions {
    int blocks = 2;
    // The game's own blocks (a trigger collider, reward 15) instead of TestBlocks.
    bool realBlocks = false;
};

class MiningTest : public testing::Test {
protected:
    // The upgrade tracks with the hole-size track "HoleSize" (scene nodes), whose
    // event is Events/HoleSize.
    static std::string HoleSizeTrack() {
        return R"({"name": "IncrementalController",
                   "components": [{"type": "IncrementalController", "holeSizeAmount": "HoleSize"}]},
                  {"name": "HoleSize", "components": [{"type": "UIIncremental", "priceAmountList": [0, 0, 0, 0, 0, 0, 0, 0],
                     "standartIncremental": {"valueList": [1, 2, 3, 4, 5, 6, 7, 8], "relatedGameEvent": "Events/HoleSize"}}]})";
    }
    // Buys `steps` steps of the hole-size track.
    void BuyHoleSteps(int steps) {
        auto* track = env.Get()
                          .GetWorld()
                          .FindObject("HoleSize")
                          ->GetComponent<Game::Scripts::Play::Idle::UIIncremental>();
        for (int i = 0; i < steps; ++i) track->OnClickButton();
    }

    // A flat ring ground in x-z: outer square of half size 6, the opening of
    // radius 1 round the origin (its 32 rim vertices come first).
    static std::string GroundMesh() {
        const auto g = sinkhole::test::Annulus(6, Vector3(0), 1, 32);
        std::string v, t;
        for (const Vector3& p : g.vertices)
            v += fmt::format("{}[{}, {}, {}]", v.empty() ? "" : ", ", p.x, p.y, p.z);
        for (auto i : g.triangles) t += fmt::format("{}{}", t.empty() ? "" : ", ", i);
        return R"({"type": "Mesh", "vertices": [)" + v + R"(], "triangles": [)" + t + "]}";
    }

    void WriteData(AreaOptions options = {}) {
        env.Write("project", R"({"tags": ["Player", "Destroyer"], "layers": ["Default", "Untouched"], "scenes": ["T"]})");
        env.Write("GameSettings", R"({"type": "GameSettings", "thirdPersonForwardSpeed": 5,
            "playerTransformClampX": [-9, 9], "playerTransformClampZ": [-9, 9]})");
        WriteLevel(env, {.z = -3, .speed = 200, .blackAreaY = -1}, {"OnFirstTouch", "HoleSize"});
        env.Write("Grounds/T", GroundMesh());
        for (int k = 0; k < GroundController::kAreaCount; ++k) {
            const std::string block =
                options.realBlocks
                    ? R"({"type": "BoxCollider", "isTrigger": true}, {"type": "Blocks", "relatedGround": ".", "moneyAmount": 15})"
                    : R"({"type": "TestBlock", "relatedGround": "."})";
            std::string blocks;
            for (int b = 0; b < options.blocks; ++b) {
                blocks += fmt::format(R"(, {{"name": "Block{}", "position": [{}, 0.5, 3], "components": [{}]}})", b,
                                      -3 + 2 * b, block);
            }
            env.Write("Levels/" + std::to_string(k), R"({"template": {"name": "Area)" + std::to_string(k) +
                                                         R"(", "components": [{"type": "Ground",
                "holeMovemment": "Hole", "instantiatePoint": "NextArea", "startPoint": "Start",
                "nextLevelPoint": "Pad", "clampX": [-4, 4], "clampZ": [-4.5, 4.5]}],
              "children": [
                {"name": "Surface", "components": [{"type": "MeshRenderer", "mesh": "Grounds/T"}, {"type": "MeshCollider"}]},
                {"name": "Hole", "components": [{"type": "HoleCenter"},
                  {"type": "HoleMovement", "meshFilter": "Surface", "meshCollider": "Surface", "radius": 1.2, "holeCenter": "Hole"},
                  {"type": "GameEventListener", "gameEvent": "Events/HoleSize",
                   "eventResponse": [{"target": "Hole", "method": "HoleMovement.OnExtendHole"}]}]},
                {"name": "Start", "position": [1, 0, -4]},
                {"name": "NextArea", "position": [0, 0, 12]},
                {"name": "Pad", "position": [0, 0, 4.5], "components": [{"type": "NextLevelPoint", "fillImage": "Pad/Fill"},
                    {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.5, 2, 1.5]}],
                  "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})" +
                                                         blocks + "]}}");
        }
        env.Write("T", R"({"scene": [)" + HoleSizeTrack() + R"(,
            {"name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
            {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
            {"name": "GroundController", "components": [{"type": "GroundController"}]}]})");
    }

    // Starts scene "T"; a saved area index >= 0 is stored first, as an earlier run would have.
    engine::Engine& Launch(int savedIndex = -1) {
        engine::Engine& e = env.Start();
        if (savedIndex >= 0) {
            EXPECT_TRUE(e.GetPrefs().SetInt("GroundControllerunit", savedIndex));
        }
        EXPECT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        EXPECT_TRUE(e.Start(0));
        return e;
    }
    // A new launch on the same data and preference file.
    engine::Engine& Relaunch() {
        env.Stop();
        return Launch();
    }
    // Scene "T" with other objects (JSON nodes, comma-separated) instead of the managers.
    void WriteScene(const std::string& objects) { env.Write("T", R"({"scene": [)" + objects + "]}"); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) env.Get().Step(0.02f);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

    static GroundController& Controller() { return *GroundController::Instance(); }
    static Game::Settings::GameSettings& Settings() { return *Game::Settings::GameSettings::Current(); }
    static engine::Transform& Character() {
        return Game::Scripts::LevelManagement::LevelManager::Instance()
            ->CurrentLevel()
            ->player()
            ->GetTransform();
    }
    static std::vector<TestBlock*> Blocks(Ground& area) {
        return area.Owner().GetComponentsInChildren<TestBlock>();
    }
    static bool PadShown(Ground& area) { return area.nextLevelPoint->ActiveSelf(); }

    sinkhole::test::TestEngine env{"mining"};
};

}  // namespace mining_testing
