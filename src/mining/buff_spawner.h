// Spawns the skills' effects under the current level: the bomb and shock-wave
// blasts (a copy 5 units above the player whose one-shot Buffer bullet is
// moved down to y = 0 and blasts; removed after 10 s) and the flying drills
// (thrown from a holder away from the player at power 9999; removed after
// 3.6 s). Every routine runs on the BuffSpawner.
#pragma once

#include "core/utilities/singleton.h"
#include "engine/assets/assets.h"
#include "engine/time/time.h"

namespace Game::Scripts::Play::MineIdle {

class BuffSpawner : public VantorGame::Utilities::Singleton<BuffSpawner> {
public:
    static constexpr float kBlastSeconds = 10;
    static constexpr float kBlastHeight = 5;
    static constexpr float kDrillSeconds = 3.6f;
    static constexpr float kDrillPower = 9999;
    static constexpr float kDrillTurnSeconds = 0.1f;
    static constexpr float kDrillFlightSeconds = 30;
    static constexpr float kDrillReach = 100;

    // Each blast template carries a one-shot Buffer bullet and a particle
    // system; the drill template a Bullet on its root.
    engine::Ref<engine::Template> fireParticle;
    engine::Ref<engine::Template> laserShorWaveParticle;
    engine::Ref<engine::Template> drillParticle;

    // A blast at the current player; `extendValue` is the track's value.
    void OnBomb(float extendValue);
    void OnShockWave(float extendValue);
    // One flying drill from `transformObject`'s position.
    void ThrowDrill(engine::Transform& transformObject);

    engine::time::Routine CreateParticle(float time, engine::Ref<engine::Template> instantiateObject,
                                         engine::Ref<engine::Transform> positionTransform, float extendValue);
    engine::time::Routine CreateDrill(float time, engine::Ref<engine::Template> instantiateObject,
                                      engine::Ref<engine::Transform> positionTransform);

private:
    // Starts a blast of `effect` at the player, or reports why not.
    void Blast(const engine::Ref<engine::Template>& effect, const char* field, float extendValue);
};

}  // namespace Game::Scripts::Play::MineIdle
