/*
 * Registers the settings type and its fields with the reflection system during static
 * initialisation, so the asset loader can fill them by name.
 */
#include "core/settings/game_settings.h"

namespace Game::Settings {

namespace {
// BaseSettings::Current() uses the short name of this registered type as the asset path, so
// changing its last part changes which asset is loaded. The base named here is engine::Asset, not
// the BaseSettings template in between.
const bool g_registered = engine::reflect::Register<GameSettings>("Game::Settings::GameSettings")
                              .Base<engine::Asset>()
                              .Field("followerSpeed", &GameSettings::followerSpeed)
                              .Field("relativeFollowDelay", &GameSettings::relativeFollowDelay)
                              .Field("relativeSwipeSensibility", &GameSettings::relativeSwipeSensibility)
                              .Field("relativeSwipeDeadZone", &GameSettings::relativeSwipeDeadZone)
                              .Field("playerFollowDelay", &GameSettings::playerFollowDelay)
                              .Field("thirdPersonForwardSpeed", &GameSettings::thirdPersonForwardSpeed)
                              .Field("thirdPersonMaxDegreeDelta", &GameSettings::thirdPersonMaxDegreeDelta)
                              .Field("playerTransformClampX", &GameSettings::playerTransformClampX)
                              .Field("playerTransformClampZ", &GameSettings::playerTransformClampZ);
}

}  // namespace Game::Settings
