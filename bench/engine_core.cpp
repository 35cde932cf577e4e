// One headless frame over 2,000 scene objects with a frame hook each, and a raise
// of an event to 100 listeners.
#include <benchmark/benchmark.h>

#include "core/events/listeners.h"
#include "support/test_engine.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0;

protected:
    // Scaled by the frame's delta, so the angle grows 90 per second whatever the step: a delta of
    // 1/60 adds 1.5.
    void OnFrame() override { angle += 90.0f * engine::Clock::Current().DeltaTime(); }
};
// Initialised at namespace scope, so the registration runs before main and before any benchmark
// adds a Spinner.
const bool g_registered = engine::reflect::Register<Spinner>("Bench::Spinner").Base<engine::Component>();

void BM_HeadlessFrame(benchmark::State& state) {
    sinkhole::test::TestEngine env("bench-frame");
    engine::Engine& e = env.Start();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) e.GetWorld().CreateObject("Spinner").AddComponent<Spinner>();
    // One untimed step first, so the work of the objects' first frame stays out of the
    // measurement.
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HeadlessFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_RaiseToListeners(benchmark::State& state) {
    using namespace VantorGame::EventBroadcastSystem;
    engine::World world;
    Events::GameEvent event;
    int calls = 0;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& o = world.CreateObject("Listener");
        // Inactive until both the event and the response are set, so activation never meets a
        // half-configured listener.
        o.SetActive(false);
        auto* l = o.AddComponent<Listeners::GameEventListener>();
        l->gameEvent = &event;
        l->eventResponse.AddListener([&](Types::Void) { ++calls; });
        o.SetActive(true);
    }
    for (auto _ : state) event.Raise();
    benchmark::DoNotOptimize(calls);
    // Counts each listener call as an item: with Arg(100), one Raise is 100 items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RaiseToListeners)->Arg(100)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
