// The economy's two visible effects: the purchase effect at the player's feet
// (with one medium haptic pulse), and the floating text that rises and fades
// where a block fell into the hole. Texts come from the pool named "Text"
// (a WorldText template) and go back 0.8 s of scaled time after they appear.
//
//   ParticleManager::Instance()->CreateText(block.GetTransform(), "+15xp");
#pragma once

#include <string>

#include "core/utilities/singleton.h"
#include "engine/assets/assets.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace Game::Scripts::Play::MineIdle {

class ParticleManager : public VantorGame::Utilities::Singleton<ParticleManager> {
public:
    static constexpr const char* kTextPool = "Text";
    static constexpr float kTextScale = 0.2468512f;
    static constexpr float kTextRise = 3.0f;      // world units up
    static constexpr float kTextSeconds = 0.7f;   // rise and fade
    static constexpr engine::tween::Ease kTextFade = engine::tween::Ease::InCubic;
    static constexpr float kTextReturn = 0.8f;    // back in the pool
    static constexpr float kZoneDrop = -1.3f;     // below the player's position
    static constexpr float kZoneSeconds = 1.0f;   // the purchase effect's life

    engine::Ref<engine::Template> zoneParticle;  // the purchase effect

    // Plays the purchase effect under the current level's player, following
    // it, destroyed after 1 s; none (after an error) without a level, player
    // or template.
    engine::SceneObject* CreateZoneParticle();
    // Shows `text` rising from `instantiatedTransform`'s world position, facing
    // the main camera. Without a "Text" pool the text is skipped, with one warning.
    void CreateText(engine::Transform& instantiatedTransform, const std::string& text);

private:
    engine::time::Routine DeletePoolObject(std::string poolItemName, engine::Ref<engine::SceneObject> poolItemObject);
    bool _warnedNoTextPool = false;
};

}  // namespace Game::Scripts::Play::MineIdle
