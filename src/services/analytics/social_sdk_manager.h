// Starts the analytics and social services when it is created (with the scene
// that holds it). A failed social start-up is only logged; the game runs on.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Services {

class SocialSdkManager : public engine::Component {
public:
    // The social service's init-complete handler: activates the app once
    // start-up succeeded, else writes one information line.
    void InitCallback();
    // The social service's request to hide (false) or show (true) the game:
    // time scale 0 or 1, whatever it was before (a pause the game set is lost).
    void OnHideGame(bool isGameShown);

protected:
    void OnCreate() override;
};

}  // namespace Game::Scripts::Services
