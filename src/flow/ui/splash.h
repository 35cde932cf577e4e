// The splash scene's one job: load the game scene.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::UI {

class Splash : public engine::Component {
public:
    // Build index of the scene to load.
    int sceneToLoad = 1;

    void PreLoads() {}

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::UI
