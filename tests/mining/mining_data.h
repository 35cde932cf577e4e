// The data around the mining play's areas, shared by the tests' fixture and the
// benchmarks (no test framework here): the level's events and a level whose
// character (tagged "Player") is steered by the joystick.
#pragma once

#include <initializer_list>
#include <string>

#include <fmt/format.h>

#include "support/test_engine.h"

namespace mining_testing {

struct CharacterOptions {
    float z = 0;             // where the character starts, at height 0.9
    int speed = 250;         // its ThirdPersonMovement's first speed
    float blackAreaY = 0;    // its BlackArea's height below it
};

// Writes the level's six events and `moreEvents` (Events/<name>), the level
// template "LevelTemplates/L" with the character, and the LevelSettings that list it.
inline void WriteLevel(sinkhole::test::TestEngine& env, CharacterOptions c = {},
                       std::initializer_list<const char*> moreEvents = {}) {
    for (const char* e : {"OnLevelLoad", "OnLevelStart", "OnLevelSuccess", "OnLevelBeforeSuccess", "OnLevelFail",
                          "OnLevelBeforeFail"})
        env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
    for (const char* e : moreEvents) env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
    env.Write("LevelTemplates/L", fmt::format(R"({{"template": {{"name": "L", "components": [{{"type": "Level", "levelEvents": {{
        "onLevelLoad": "Events/OnLevelLoad", "onLevelStart": "Events/OnLevelStart",
        "onLevelSuccess": "Events/OnLevelSuccess", "onLevelBeforeSuccess": "Events/OnLevelBeforeSuccess",
        "onLevelFail": "Events/OnLevelFail", "onLevelBeforeFail": "Events/OnLevelBeforeFail"}}}}],
      "children": [{{"name": "Character", "tag": "Player", "position": [0, 0.9, {}], "components": [
          {{"type": "Rigidbody", "useGravity": false, "constraints": ["FreezePositionY", "FreezeRotation"]}},
          {{"type": "CapsuleCollider", "isTrigger": true, "radius": 0.4, "height": 1.6}},
          {{"type": "ThirdPersonMovement", "speedList": [{}]}},
          {{"type": "Player", "blackArea": "Character/BlackArea"}}],
        "children": [{{"name": "BlackArea", "position": [0, {}, 0]}}]}}]}}}})",
                                              c.z, c.speed, c.blackAreaY));
    env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": ["LevelTemplates/L"],
        "editorSortedLevelTemplates": ["LevelTemplates/L"]})");
}

}  // namespace mining_testing
