// The one entry point for haptic pulses, and the click sound of the panels'
// buttons. Both obey the player's switches (PersistManager). A pulse asked for
// less than 0.1 s of game time after the last one sent is dropped, neither
// queued nor merged, so a burst of hits is felt as one.
#pragma once

#include "core/utilities/singleton.h"
#include "services/feedback/haptic_type.h"

namespace Game::Scripts::Services {

class FeedbackManager : public VantorGame::Utilities::Singleton<FeedbackManager> {
public:
    // Handed to the haptics as its option to fall back to a plain vibration on
    // devices without fine haptics.
    bool isRegularVibrateDefault = true;

    // Sends a pulse of this kind through the rate limit.
    void GenerateHaptic(HapticType type);

    // Responses for event wiring.
    void OnLevelSuccess();      // Success
    void OnLevelFail();         // Failure
    void OnEnemyTakeDamage();   // LightImpact
    void OnEnemyKill();         // MediumImpact
    void OnPlayerTakeDamage();  // MediumImpact

    // The "click" sound, when sounds are on.
    void PlaySound();

    // Game time (scaled seconds) of the last pulse sent; 0 until one is.
    float LastHapticTime() const { return _lastHapticTime; }

private:
    float _lastHapticTime = 0;
    float _hapticDelay = 0.1f;
};

}  // namespace Game::Scripts::Services
