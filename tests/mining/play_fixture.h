// The blade ring and the skills over temporary data: the seven upgrade tracks
// (each a bare track item whose event is Events/<Track>, with a cooldown badge),
// the ring, and blocks that stand where a test puts them. Frames are the
// engine's headless ones (1/60 s; physics at 0.02 s).
#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "economy/incremental/incremental_controller.h"
#include "mining/blocks.h"
#include "mining/bullet.h"
#include "mining/saw_skills.h"
#include "support/game_test.h"

namespace play_testing {

using engine::Vector3;
using Game::Scripts::Play::Idle::IncrementalController;
using Game::Scripts::Play::Idle::UIIncremental;
using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::Bullet;
using Game::Scripts::Play::MineIdle::SawSkills;

// The tracks by their IncrementalController field; each one's values are set per test.
inline const std::vector<std::string>& TrackNames() {
    static const std::vector<std::string> names{"sawSize",         "speedIncremental", "holeSizeAmount",
                                                "powerIncremental", "bombIncremental", "drillIncremental",
                                                "shockwaveIncremental"};
    return names;
}

struct RingOptions {
    float radius = 3;
    int models = 3;  // blade models, one per blade-power step
};

class PlayTest : public sinkhole::test::GameTest {
protected:
    PlayTest() : GameTest("play") {
        env.Write("project", R"({"tags": ["Player", "Destroyer"], "layers": ["Default", "Untouched"],
            "scenes": ["Scenes/Test"], "physics": {"ignore": [["Untouched", "Untouched"]]}})");
        for (const auto& name : TrackNames()) env.Write("Events/" + name, R"({"type": "GameEvent"})");
        env.Write("GameSettings", R"({"type": "GameSettings", "thirdPersonForwardSpeed": 5})");
        // A component node's "type" names the component, so a Bullet's own `type`
        // is set through an instance's overrides ("Bullet.type").
        env.Write("Bullets/Edge", R"({"template": {"name": "Edge", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.05, 0.25, 0.25]}, {"type": "Bullet"}]}})");
        env.Write("Bullets/Ball", R"({"template": {"name": "Ball", "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "SphereCollider", "isTrigger": true, "radius": 0.25}, {"type": "Bullet", "isOneShot": true}]}})");
    }

    // Values of a track: step k bought applies values[k] (values[0] is never applied).
    std::string values[7] = {"[0, 3, 4]", "[1, 7.5, 2]", "[1, 2, 3]", "[100, 250, 400, 550, 700]",
                             "[1, 2, 3, 4, 5]", "[1, 2, 3, 4, 5]", "[1, 2, 3, 4, 5]"};

    std::string Tracks() const {
        std::string fields, items;
        for (std::size_t i = 0; i < TrackNames().size(); ++i) {
            const std::string& n = TrackNames()[i];
            fields += fmt::format(R"({}"{}": "{}")", i ? ", " : "", n, n);
            items += fmt::format(R"(, {{"name": "{0}", "components": [{{"type": "UIIncremental",
                "bottomBufferImage": "{0}/Badge", "priceAmountList": [0, 0, 0, 0, 0, 0, 0, 0],
                "standartIncremental": {{"valueList": {1}, "relatedGameEvent": "Events/{0}"}}}}],
                "children": [{{"name": "Badge", "components": [{{"type": "RectTransform"}},
                  {{"type": "FillImage", "fillImage": "{0}/Badge/Fill"}}],
                  "children": [{{"name": "Fill", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}}]}}]}})",
                                 n, values[i]);
        }
        return R"({"name": "IncrementalController", "components": [{"type": "IncrementalController", )" + fields +
               "}]}" + items;
    }
    static std::string Listen(const std::string& track, const std::string& target, const std::string& method) {
        return fmt::format(R"({{"type": "GameEventListener", "gameEvent": "Events/{}",
            "eventResponse": [{{"target": "{}", "method": "{}"}}]}})",
                           track, target, method);
    }
    // The ring at the origin: hub "Ring/Hub" on a kinematic body, first holder
    // "Ring/Hub/Holder" whose blade stands `radius` out along z and carries the
    // Bullet ("Edge", a thin box) with its models.
    static std::string RingNode(RingOptions o = {}) {
        std::string models, modelNodes;
        for (int i = 0; i < o.models; ++i) {
            models += fmt::format(R"({}"Ring/Hub/Holder/Blade/M{}")", i ? ", " : "", i);
            modelNodes += fmt::format(R"(, {{"name": "M{}"}})", i);
        }
        return fmt::format(R"({{"name": "Ring", "components": [
              {{"type": "SawSkills", "centerTransform": "Ring/Hub", "mainTemplate": "Ring/Hub/Holder"}},
              {}, {}, {}],
            "children": [{{"name": "Hub", "components": [{{"type": "Rigidbody", "isKinematic": true, "useGravity": false}}],
              "children": [{{"name": "Holder", "children": [{{"name": "Blade", "position": [0, 0.5, {}], "children": [
                {{"instance": "Bullets/Edge", "set": {{"Bullet.type": "Saw", "Bullet.sawList": [{}]}}}}{}]}}]}}]}}]}})",
                           Listen("speedIncremental", "Ring", "SawSkills.IncreaseSpeed"),
                           Listen("powerIncremental", "Ring", "SawSkills.OnIncreasePower"),
                           Listen("holeSizeAmount", "Ring", "SawSkills.OnExtendHole"), o.radius, models, modelNodes);
    }
    // A block (trigger box of size `size`) with health that lasts.
    static std::string Block(const std::string& name, Vector3 at, float size = 0.3f) {
        return fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "scale": {}, "components": [
            {{"type": "BoxCollider", "isTrigger": true}}, {{"type": "Blocks", "relatedGround": "Area", "moneyAmount": 15}}]}})",
                           name, at.x, at.y, at.z, size);
    }
    // A level whose character (tagged "Player", carrying Player) stands at
    // `player`; LaunchScene then adds the level manager that loads it.
    void WriteLevel(Vector3 player) {
        withLevel = true;
        std::string events;
        for (const char* e : {"onLevelLoad", "onLevelStart", "onLevelSuccess", "onLevelFail"}) {
            env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
            events += fmt::format(R"({}"{}": "Events/{}")", events.empty() ? "" : ", ", e, e);
        }
        env.Write("LevelTemplates/L", fmt::format(R"({{"template": {{"name": "L",
            "components": [{{"type": "Level", "levelEvents": {{{}}}}}],
            "children": [{{"name": "Character", "tag": "Player", "position": [{}, {}, {}],
                           "components": [{{"type": "Player"}}]}}]}}}})",
                                                  events, player.x, player.y, player.z));
        env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": ["LevelTemplates/L"],
            "editorSortedLevelTemplates": ["LevelTemplates/L"]})");
    }
    bool withLevel = false;

    // The tracks, the nodes (each starting with a comma) and the area of the blocks.
    void LaunchScene(const std::string& nodes, const std::string& blocks = "") {
        const std::string level =
            withLevel ? R"(, {"name": "LevelManager", "components": [{"type": "LevelManager"}]})" : "";
        Start("[" + Tracks() + R"(, {"name": "SaveSystem", "components": [{"type": "SaveSystem"}]})" + level + nodes +
              R"(, {"name": "Area", "components": [{"type": "Ground"}], "children": [)" + blocks + "]}]");
        Frames(1);
    }
    void Buy(const std::string& track, int steps = 1) {
        for (int i = 0; i < steps; ++i) Get<UIIncremental>(track)->OnClickButton();
    }
    // Blocks last: they lose health and never die.
    void Toughen(float health = 1e7f) {
        for (Blocks* b : E().GetWorld().FindAll<Blocks>()) b->health = health;
    }
    SawSkills& Ring() { return *Get<SawSkills>("Ring"); }
    static float Yaw(const engine::Transform& t) {
        const float y = std::fmod(t.LocalEulerAngles().y, 360.0f);
        return y < -1e-3f ? y + 360 : y;
    }
};

}  // namespace play_testing
