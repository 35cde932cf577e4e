/*
 * Level and combat responses each choose a haptic kind and pass it to GenerateHaptic, which checks
 * the player's switch, then the delay, then whether a haptics service exists. All kinds share one
 * last-pulse time, so a light hit can hold back a success pulse that follows too closely. The
 * click sound goes to SoundManager instead and has no delay here.
 */
#include "services/feedback/feedback_manager.h"

#include "engine/time/time.h"
#include "flow/managers/persist_manager.h"
#include "services/feedback/sound_manager.h"

namespace Game::Scripts::Services {

namespace {
// Game time is a sum of frame steps and the last pulse's time is kept as a float,
// so a request exactly one delay after the last pulse may read a hair short of
// it; far below a frame, this keeps such a request on the sent side.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

void FeedbackManager::GenerateHaptic(HapticType type) {
    // A request refused by the switch leaves the last pulse time untouched, so it does not hold
    // back a later one.
    if (!VantorGame::Managers::PersistManager::Instance()->HapticsEnabled()) return;
    const double now = engine::Clock::Current().Time();
    // With the last pulse at 2.0 s, a request at 2.05 s has a gap of about 0.05 and is dropped,
    // while one at 2.1 s passes. Scaled time stands still at time scale 0, so the delay does not
    // run out during such a pause.
    if (now - static_cast<double>(_lastHapticTime) + kTimeTolerance < static_cast<double>(_hapticDelay)) return;
    // Stored before the service is looked up, so the delay starts even where no haptics service
    // exists.
    _lastHapticTime = static_cast<float>(now);
    if (auto* haptics = engine::Haptics::TryCurrent()) {
        haptics->Pulse(ToHapticKind(type), isRegularVibrateDefault, /*controllerRumble=*/false,
                       /*controllerId=*/-1);
    }
}

void FeedbackManager::OnLevelSuccess() {
    GenerateHaptic(HapticType::Success);
}

void FeedbackManager::OnLevelFail() {
    GenerateHaptic(HapticType::Failure);
}

void FeedbackManager::OnEnemyTakeDamage() {
    GenerateHaptic(HapticType::LightImpact);
}

void FeedbackManager::OnEnemyKill() {
    GenerateHaptic(HapticType::MediumImpact);
}

void FeedbackManager::OnPlayerTakeDamage() {
    GenerateHaptic(HapticType::MediumImpact);
}

void FeedbackManager::PlaySound() {
    if (VantorGame::Managers::PersistManager::Instance()->SoundsEnabled()) SoundManager::Instance()->PlaySound("click");
}

namespace {
// The lambda runs during static initialisation and registers the enum's value names as well as the
// class; a kind added to HapticType needs its own entry here to have a name in reflection.
const bool g_registered = [] {
    engine::reflect::RegisterEnum<HapticType>("HapticType", {{"Selection", HapticType::Selection},
                                                             {"Success", HapticType::Success},
                                                             {"Warning", HapticType::Warning},
                                                             {"Failure", HapticType::Failure},
                                                             {"LightImpact", HapticType::LightImpact},
                                                             {"MediumImpact", HapticType::MediumImpact},
                                                             {"HeavyImpact", HapticType::HeavyImpact},
                                                             {"RigidImpact", HapticType::RigidImpact},
                                                             {"SoftImpact", HapticType::SoftImpact},
                                                             {"None", HapticType::None}});
    engine::reflect::Register<FeedbackManager>("Game::Scripts::Services::FeedbackManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &FeedbackManager::dontDestroy)
        .Field("isRegularVibrateDefault", &FeedbackManager::isRegularVibrateDefault)
        .Method("GenerateHaptic", &FeedbackManager::GenerateHaptic)
        .Method("OnLevelSuccess", &FeedbackManager::OnLevelSuccess)
        .Method("OnLevelFail", &FeedbackManager::OnLevelFail)
        .Method("OnEnemyTakeDamage", &FeedbackManager::OnEnemyTakeDamage)
        .Method("OnEnemyKill", &FeedbackManager::OnEnemyKill)
        .Method("OnPlayerTakeDamage", &FeedbackManager::OnPlayerTakeDamage)
        .Method("PlaySound", &FeedbackManager::PlaySound);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::Services
