/*
 * Runs a tour as a routine and reports its steps. OnFirstFrame starts the derived class's Play,
 * whose steps tap widgets, log through Say and wait; End comes last and asks the engine to quit
 * when quitAtEnd is set.
 */
#include "app/demo/tour.h"

#include "engine/app/app.h"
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
    co_await engine::time::NextFrame();
    input.InjectMouseButton(0, false);
    // Waiting once more lets the release go through a frame before the caller's next step.
    co_await engine::time::NextFrame();
}

void Tour::OnFirstFrame() {
    engine::time::Start(*this, Play());
}

void Tour::Say(const std::string& what) const {
    const engine::Clock& clock = engine::Clock::Current();
    const std::string shows = Showing();
    engine::log::Info("demo", "real {:.2f} s, game {:.2f} s, time scale {}: {}{}", clock.RealTime(), clock.Time(),
                      clock.TimeScale(), what, shows.empty() ? "" : " [" + shows + "]");
}

engine::time::Routine Tour::TapAndSay(std::string path, std::string what, float seconds) {
    co_await Tap(std::move(path));
    // Logged straight after the tap, so Showing gives the state before the wait, not after it.
    Say(what);
    co_await engine::time::WaitRealSeconds(seconds);
}

void Tour::End() const {
    if (quitAtEnd) engine::Engine::Current().RequestQuit(0);
}

namespace {
const bool g_registered = engine::reflect::Register<Tour>("UiDemo::Tour")
                              .Base<engine::Component>()
                              .Field("quitAtEnd", &Tour::quitAtEnd);
}

}  // namespace UiDemo
