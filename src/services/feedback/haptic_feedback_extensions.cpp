/*
 * Reads the haptics switch anew at each call and writes it over the entries' authored active flags
 * before playback, so a changed switch takes effect next time.
 */
#include "services/feedback/haptic_feedback_extensions.h"

#include "flow/managers/persist_manager.h"

namespace Game::Scripts::Services {

void HapticFeedbackExtensions::PlayFeedbacksHapticEnabled(engine::FeedbackPlayer& feedbacks) {
    const bool enabled = VantorGame::Managers::PersistManager::Instance()->HapticsEnabled();
    for (engine::HapticFeedback* haptic : feedbacks.HapticFeedbacks()) haptic->active = enabled;
    feedbacks.PlayFeedbacks();
}

}  // namespace Game::Scripts::Services
