/*
 * Registers LanguageManager with the reflection system as a component, exposing the inherited
 * dontDestroy flag as a field.
 */
#include "flow/managers/language_manager.h"

namespace VantorGame::Managers {

namespace {
const bool g_registered = engine::reflect::Register<LanguageManager>("VantorGame::Managers::LanguageManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &LanguageManager::dontDestroy);
}

}  // namespace VantorGame::Managers
