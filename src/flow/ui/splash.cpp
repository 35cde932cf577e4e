/*
 * Starts loading the scene at build index sceneToLoad on the splash's first frame, through the
 * shared LoadAsyncManager.
 */
#include "flow/ui/splash.h"

#include "flow/managers/load_async_manager.h"

namespace Game::Scripts::UI {

void Splash::OnFirstFrame() {
    engine::log::Info("splash", "loading scene {}", sceneToLoad);
    // The reports are ignored here; progress is read by polling the manager's Progress(), as
    // LoadingBar does.
    static const VantorGame::Managers::LoadAsyncEvent noop =
        [](float, bool, std::optional<VantorGame::Managers::SceneHandle>) {};
    VantorGame::Managers::LoadAsyncManager::Instance()->LoadSceneAsync(sceneToLoad, noop);
}

namespace {
const bool g_registered = engine::reflect::Register<Splash>("Game::Scripts::UI::Splash")
                              .Base<engine::Component>()
                              .Field("sceneToLoad", &Splash::sceneToLoad)
                              .Method("PreLoads", &Splash::PreLoads);
}

}  // namespace Game::Scripts::UI
