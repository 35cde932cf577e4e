// Loads a scene by build index asynchronously, reporting progress once per
// frame and then completion, exactly once, with the scene that was loaded.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/utilities/singleton.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace VantorGame::Managers {

// A loaded scene, by value: the scene itself may be gone by the time it is read.
struct SceneHandle {
    std::string name;
    int buildIndex = -1;
};

// (progress 0..1, done, the loaded scene: none in the per-frame reports)
using LoadAsyncEvent =
    std::function<void(float progress, bool isDone, std::optional<SceneHandle> loadedScene)>;

class LoadAsyncManager : public VantorGame::Utilities::Singleton<LoadAsyncManager> {
public:
    // Starts the load as a timed routine on this manager. Replaces any callbacks
    // added before with `loadAsyncEvent`.
    void LoadSceneAsync(int sceneIndex, LoadAsyncEvent loadAsyncEvent);

    // The event's add and remove: returns an id for removal.
    int AddOnLoadAsyncEvent(LoadAsyncEvent callback);
    void RemoveOnLoadAsyncEvent(int id);

    void OnSceneLoaded(engine::Scene& scene);
    void OnAsyncOperation(engine::SceneLoad& op);

    bool IsDone() const { return _isDone; }
    // The running load's progress, 0..1 (1 once done; 0 before any load).
    float Progress() const { return _isDone ? 1.0f : _async ? _async->Progress() : 0.0f; }

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    engine::time::Routine LoadScene(int sceneIndex, LoadAsyncEvent loadAsyncEvent);
    void Report(float progress, bool isDone, const std::optional<SceneHandle>& scene);

    bool _isDone = false;
    std::optional<SceneHandle> _scene;
    std::vector<std::pair<int, LoadAsyncEvent>> _onLoadAsyncEvent;
    std::shared_ptr<engine::SceneLoad> _async;
    int _nextCallback = 1;
    engine::HandlerId _sceneLoadedListener = 0;
};

}  // namespace VantorGame::Managers
