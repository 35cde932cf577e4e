/*
 * Registers UpgradeArea with the reflection system as a component without fields or methods.
 */
#include "economy/incremental/upgrade_area.h"

namespace Game::Scripts::Play::Idle {
namespace {
const bool g_registered =
    engine::reflect::Register<UpgradeArea>("Game::Scripts::Play::Idle::UpgradeArea").Base<engine::Component>();
}
}  // namespace Game::Scripts::Play::Idle
