#include "flow/idle/save_system.h"

#include "engine/app/app.h"

namespace Game::Scripts::Play::Idle {

namespace {
engine::Prefs& Store() {
    return engine::Engine::Current().GetPrefs();
}
}  // namespace

int StoredCount(std::string_view key, int fallback, int lowest, int highest) {
    const int stored = Store().GetInt(key, fallback);
    if (stored >= lowest && stored <= highest) return stored;
    const int used = stored < lowest ? lowest : highest;
    engine::log::Warning("prefs", "ignored the stored {} = {}: it must lie in [{}, {}], so {} is used", key, stored,
                         lowest, highest, used);
    return used;
}

int SaveSystem::GetUnitDegree(const std::string& id) const {
    return Store().GetInt(id + "unit", 0);
}

int SaveSystem::GetUnitDegree(const std::string& id, int lowest, int highest) const {
    return StoredCount(id + "unit", 0, lowest, highest);
}

void SaveSystem::SetUnitDegree(const std::string& id, int value) {
    // A refused value and a failed save are logged by the store; play goes on.
    if (Store().SetInt(id + "unit", value)) (void)Store().Save();
}

float SaveSystem::GetFloatPrice(const std::string& id) const {
    return Store().GetFloat(id + "price", 0.0f);
}

void SaveSystem::SetFloatPrice(const std::string& id, float value) {
    // A refused value and a failed save are logged by the store; play goes on.
    if (Store().SetFloat(id + "price", value)) (void)Store().Save();
}

namespace {
const bool g_registered = engine::reflect::Register<SaveSystem>("Game::Scripts::Play::Idle::SaveSystem")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &SaveSystem::dontDestroy);
}

}  // namespace Game::Scripts::Play::Idle
