// Receives the level's load, success and fail moments for the analytics
// service. The game reports no progression events, so each response only looks
// up the level manager and sends nothing. One per scene; nothing looks it up.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::Services {

class AnalyticsManager : public engine::Component {
public:
    void OnLevelLoad();
    void OnLevelSuccess();
    void OnLevelFail();
};

}  // namespace Game::Scripts::Services
