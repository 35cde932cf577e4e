/*
 * Logs the order in which a component's hooks, timers and events run. Ticker starts a routine, a
 * scheduled call and a tween side by side in its first frame, and the routine ends by raising the
 * finished event. Responder counts and logs the answer when the scene data binds its method to
 * that event.
 */
#include "app/demo/engine_demo.h"

#include "core/settings/game_settings.h"
#include "engine/tween/tween.h"

namespace EngineDemo {

namespace {
double Now() {
    return engine::Clock::Current().Time();
}
}  // namespace

void Ticker::OnCreate() {
    engine::log::Info("demo", "{}: created at {:.3f}", Name(), Now());
}

void Ticker::OnFirstFrame() {
    const auto* settings = Game::Settings::GameSettings::Current();
    engine::log::Info("demo", "{}: first frame at {:.3f}; GameSettings says forward speed {}", Name(), Now(),
                      settings->thirdPersonForwardSpeed);
    // None of these three holds up the others. With announceAfter at 2 and a first frame at time
    // 0, the routine's first wait ends near 1 s, the tween near 1.5 s, Announce near 2 s and the
    // event comes near 3.5 s.
    engine::time::Start(*this, Waits());
    engine::Scheduler::Current().Schedule(*this, "Announce", announceAfter);
    engine::tween::Scale(GetTransform(), 2.0f, 1.5f)->OnComplete([this] {
        engine::log::Info("demo", "{}: scale tween reached {:.2f} at {:.3f}", Name(),
                          GetTransform().LocalScale().x, Now());
    });
}

void Ticker::OnFrame() {
    if (++frames_ % 120 == 0)
        engine::log::Info("demo", "{}: frame hook {} at {:.3f}", Name(), frames_, Now());
}

void Ticker::OnDestroy() {
    engine::log::Info("demo", "{}: destroyed at {:.3f}", Name(), Now());
}

void Ticker::Announce() {
    engine::log::Info("demo", "{}: scheduled call Announce at {:.3f}", Name(), Now());
}

engine::time::Routine Ticker::Waits() {
    engine::log::Info("demo", "{}: routine started at {:.3f}", Name(), Now());
    co_await engine::time::WaitSeconds(1.0f);
    engine::log::Info("demo", "{}: routine waited 1 s, now {:.3f}", Name(), Now());
    co_await engine::time::NextFrame();
    engine::log::Info("demo", "{}: routine waited a frame, now frame {}", Name(),
                      engine::Clock::Current().FrameCount());
    co_await engine::time::WaitSeconds(2.5f);
    engine::log::Info("demo", "{}: routine waited 2.5 s more, now {:.3f}", Name(), Now());
    // The event is optional: with none set, the routine just ends.
    if (finished) finished->Raise();
}

void Responder::OnFinished() {
    ++answered;
    engine::log::Info("demo", "{}: event response OnFinished ran at {:.3f}", Name(), Now());
}

namespace {
// The name registered for Announce is the one passed to Schedule above; the two must stay equal.
const bool g_registered = [] {
    engine::reflect::Register<Ticker>("EngineDemo::Ticker")
        .Base<engine::Component>()
        .Field("finished", &Ticker::finished)
        .Field("announceAfter", &Ticker::announceAfter)
        .Method("Announce", &Ticker::Announce);
    engine::reflect::Register<Responder>("EngineDemo::Responder")
        .Base<engine::Component>()
        .Method("OnFinished", &Responder::OnFinished);
    return true;
}();
}  // namespace

}  // namespace EngineDemo
