/*
 * Turns a widget path into one injected mouse click spread over two frames.
 */
#include "app/demo/taps.h"

#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace UiDemo {

engine::time::Routine Tap(std::string path) {
    engine::SceneObject* object = engine::World::Current().FindObject(path);
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        engine::log::Error("demo", "nothing to tap at '{}'", path);
        co_return;
    }
    engine::Input& input = engine::Input::Current();
    input.InjectMouseMove(rect->ScreenRect().Centre());
    input.InjectMouseButton(0, true);
    // The button stays down for this frame, so press and release fall in different frames.
    co_await engine::time::NextFrame();
    input.InjectMouseButton(0, false);
    co_await engine::time::NextFrame();
}

}  // namespace UiDemo
