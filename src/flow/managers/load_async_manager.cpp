/*
 * Runs a scene load as a routine that polls the world's load operation and passes its progress to
 * the registered callbacks. Two separate signals end a load: the scene listener stores the scene's
 * name and build index in _scene, and the operation's completion handler sets _isDone and sends
 * the last report with that handle. The listener has to fire first for the last report to carry a
 * scene.
 */
#include "flow/managers/load_async_manager.h"

namespace VantorGame::Managers {

void LoadAsyncManager::OnFirstFrame() {
    engine::Ref<LoadAsyncManager> self(this);
    _sceneLoadedListener = Owner().GetWorld()->AddSceneLoadedListener([self](engine::Scene& scene) {
        if (self) self->OnSceneLoaded(scene);
    });
}

void LoadAsyncManager::OnDestroy() {
    if (_sceneLoadedListener) Owner().GetWorld()->RemoveSceneLoadedListener(_sceneLoadedListener);
    _sceneLoadedListener = 0;
}

void LoadAsyncManager::OnSceneLoaded(engine::Scene& scene) {
    _scene = SceneHandle{scene.Name(), scene.BuildIndex()};
}

void LoadAsyncManager::LoadSceneAsync(int sceneIndex, LoadAsyncEvent loadAsyncEvent) {
    engine::time::Start(*this, LoadScene(sceneIndex, std::move(loadAsyncEvent)));
}

// Ids come from one counter that LoadScene also draws on: if the first callback added gets 1, the
// next load's own callback gets 2.
int LoadAsyncManager::AddOnLoadAsyncEvent(LoadAsyncEvent callback) {
    _onLoadAsyncEvent.emplace_back(_nextCallback, std::move(callback));
    return _nextCallback++;
}

void LoadAsyncManager::RemoveOnLoadAsyncEvent(int id) {
    std::erase_if(_onLoadAsyncEvent, [&](const auto& p) { return p.first == id; });
}

void LoadAsyncManager::Report(float progress, bool isDone, const std::optional<SceneHandle>& scene) {
    // Iterates over a copy, so a callback may add or remove callbacks without invalidating the
    // loop; one removed during a round is still called in that round.
    auto callbacks = _onLoadAsyncEvent;
    for (auto& [id, fn] : callbacks) {
        if (fn) fn(progress, isDone, scene);
    }
}

engine::time::Routine LoadAsyncManager::LoadScene(int sceneIndex, LoadAsyncEvent loadAsyncEvent) {
    co_await engine::time::NextFrame();
    _onLoadAsyncEvent.clear();
    _onLoadAsyncEvent.emplace_back(_nextCallback++, std::move(loadAsyncEvent));
    _isDone = false;
    _scene.reset();
    _async = Owner().GetWorld()->LoadSceneAsync(sceneIndex);
    // A bad build index is reported by the world; nothing will complete.
    if (!_async) co_return;
    engine::Ref<LoadAsyncManager> self(this);
    _async->OnCompleted([self](engine::SceneLoad& op) {
        if (self) self->OnAsyncOperation(op);
    });
    for (;;) {
        // Tested before each progress report, so none follows the completion report.
        if (_isDone) co_return;
        Report(_async->Progress(), false, std::nullopt);
        co_await engine::time::NextFrame();
    }
}

void LoadAsyncManager::OnAsyncOperation(engine::SceneLoad& op) {
    _isDone = true;
    Report(op.Progress(), op.IsDone(), _scene);
    // The operation calls its completion handlers once; nothing to unsubscribe.
}

namespace {
const bool g_registered =
    engine::reflect::Register<LoadAsyncManager>("VantorGame::Managers::LoadAsyncManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &LoadAsyncManager::dontDestroy);
}

}  // namespace VantorGame::Managers
