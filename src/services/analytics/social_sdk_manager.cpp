/*
 * Creation runs two separate start-ups, analytics first and then social. The social one either
 * activates the app at once or leaves two handlers with the service, which later lead to
 * InitCallback for the outcome of start-up and to OnHideGame for the time scale.
 */
#include "services/analytics/social_sdk_manager.h"

#include "engine/sdk/analytics.h"
#include "engine/sdk/social.h"
#include "engine/time/time.h"

namespace Game::Scripts::Services {

void SocialSdkManager::OnCreate() {
    // Analytics may be absent without a word in the log, and its absence does not keep the social
    // service from starting.
    if (auto* analytics = engine::Analytics::TryCurrent()) analytics->Initialise();
    engine::Social* social = engine::Social::TryCurrent();
    if (!social) {
        engine::log::Error("services", "'{}': no social service to start", Owner().Path());
        return;
    }
    // Activation is refused only before start-up has finished, which was tested.
    if (social->IsInitialised()) {
        (void)social->ActivateApp();
        return;
    }
    // The service keeps its handlers for good; they check that this component still lives.
    const engine::Ref<SocialSdkManager> self(this);
    social->Initialise(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void SocialSdkManager::InitCallback() {
    engine::Social* social = engine::Social::TryCurrent();
    // Being called does not prove that start-up worked, so the service's own state decides between
    // activation and the log line.
    if (social && social->IsInitialised()) {
        (void)social->ActivateApp();
    } else {
        engine::log::Info("services", "Failed to Initialize the Social SDK");
    }
}

void SocialSdkManager::OnHideGame(bool isGameShown) {
    engine::Clock::Current().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

namespace {
const bool g_registered =
    engine::reflect::Register<SocialSdkManager>("Game::Scripts::Services::SocialSdkManager")
        .Base<engine::Component>()
        .Method("InitCallback", &SocialSdkManager::InitCallback)
        .Method("OnHideGame", &SocialSdkManager::OnHideGame);
}

}  // namespace Game::Scripts::Services
