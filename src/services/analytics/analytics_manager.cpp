/*
 * The three responses keep no state and behave alike; the strings registered at the end are the
 * names by which reflection finds the class and its methods, so a method renamed in C++ alone
 * stays reachable under its old name.
 */
#include "services/analytics/analytics_manager.h"

#include "flow/level/level_manager.h"

namespace Game::Scripts::Services {

using Game::Scripts::LevelManagement::LevelManager;

void AnalyticsManager::OnLevelLoad() {
    LevelManager::Instance();
}

void AnalyticsManager::OnLevelSuccess() {
    LevelManager::Instance();
}

void AnalyticsManager::OnLevelFail() {
    LevelManager::Instance();
}

namespace {
const bool g_registered =
    engine::reflect::Register<AnalyticsManager>("Game::Scripts::Services::AnalyticsManager")
        .Base<engine::Component>()
        .Method("OnLevelLoad", &AnalyticsManager::OnLevelLoad)
        .Method("OnLevelSuccess", &AnalyticsManager::OnLevelSuccess)
        .Method("OnLevelFail", &AnalyticsManager::OnLevelFail);
}

}  // namespace Game::Scripts::Services
