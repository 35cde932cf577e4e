// Plays an authored feedback list with its haptic entries switched on or off by
// the player's haptics switch.
#pragma once

#include "engine/sdk/feedback.h"

namespace Game::Scripts::Services {

class HapticFeedbackExtensions {
public:
    // Sets every haptic entry's active flag to PersistManager.HapticsEnabled,
    // then plays the whole list (its other entries as they are).
    static void PlayFeedbacksHapticEnabled(engine::FeedbackPlayer& feedbacks);
};

}  // namespace Game::Scripts::Services
