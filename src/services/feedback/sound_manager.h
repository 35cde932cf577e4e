// Plays named clips once, over whatever the manager's audio source is already
// playing, while sounds are switched on. "click" is the only name the game asks for.
#pragma once

#include <string>
#include <vector>

#include "core/utilities/singleton.h"
#include "engine/audio/audio.h"

namespace Game::Scripts::Services {

struct SoundItem {
    std::string name;  // the key, compared exactly
    engine::Ref<engine::AudioClip> source;

    static void Describe(engine::reflect::RecordBuilder<SoundItem>& b);
};

class SoundManager : public VantorGame::Utilities::Singleton<SoundManager> {
public:
    std::vector<SoundItem> sounds;

    // Plays the first entry of `sounds` named `soundName` once, at full volume
    // scale. Nothing plays when sounds are off, no entry matches, or the manager
    // has no audio source (taken at its first frame).
    void PlaySound(const std::string& soundName);

protected:
    void OnFirstFrame() override;

private:
    engine::Ref<engine::AudioSource> _audioSource;
};

}  // namespace Game::Scripts::Services
