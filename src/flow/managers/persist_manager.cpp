#include "flow/managers/persist_manager.h"

#include "engine/app/app.h"

namespace VantorGame::Managers {

namespace {
engine::Prefs& Store() {
    return engine::Engine::Current().GetPrefs();
}
}  // namespace

void PersistManager::OnFirstFrame() {
    // Any non-zero value reads as on.
    _soundsEnabled = Store().GetInt(SoundsEnabledKey, 1) != 0;
    _hapticsEnabled = Store().GetInt(HapticsEnabledKey, 1) != 0;
}

void PersistManager::SoundsEnabled(bool value) {
    _soundsEnabled = value;
    // A refused value and a failed save are logged by the store; play goes on.
    if (Store().SetInt(SoundsEnabledKey, value ? 1 : 0)) (void)Store().Save();
}

void PersistManager::HapticsEnabled(bool value) {
    _hapticsEnabled = value;
    // A refused value and a failed save are logged by the store; play goes on.
    if (Store().SetInt(HapticsEnabledKey, value ? 1 : 0)) (void)Store().Save();
}

namespace {
const bool g_registered = engine::reflect::Register<PersistManager>("VantorGame::Managers::PersistManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &PersistManager::dontDestroy);
}

}  // namespace VantorGame::Managers
