/*
 * A request passes the sound switch, then a search of the list in order, and plays through the
 * audio source taken from the manager's own object at the first frame.
 */
#include "services/feedback/sound_manager.h"

#include "flow/managers/persist_manager.h"

namespace Game::Scripts::Services {

void SoundItem::Describe(engine::reflect::RecordBuilder<SoundItem>& b) {
    b.Field("name", &SoundItem::name).Field("source", &SoundItem::source);
}

void SoundManager::OnFirstFrame() {
    _audioSource = GetComponent<engine::AudioSource>();
}

void SoundManager::PlaySound(const std::string& soundName) {
    if (!VantorGame::Managers::PersistManager::Instance()->SoundsEnabled()) return;
    for (const SoundItem& item : sounds) {
        if (item.name != soundName) continue;
        if (_audioSource && item.source) _audioSource->PlayOneShot(*item.source, 1.0f);
        // The search ends at the first matching name even when that entry has no clip, so a later
        // entry with the same name is not tried.
        return;
    }
}

namespace {
const bool g_registered = engine::reflect::Register<SoundManager>("Game::Scripts::Services::SoundManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &SoundManager::dontDestroy)
                              .Field("sounds", &SoundManager::sounds)
                              .Method("PlaySound", &SoundManager::PlaySound);
}

}  // namespace Game::Scripts::Services
