/*
 * Registers SaveData with the reflection system under its full name, as a component with its
 * dontDestroy field.
 */
#include "flow/idle/save_data.h"

namespace Game::Scripts::Play {

namespace {
const bool g_registered = engine::reflect::Register<SaveData>("Game::Scripts::Play::SaveData")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &SaveData::dontDestroy);
}

}  // namespace Game::Scripts::Play
