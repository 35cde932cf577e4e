// Cost of the tween manager per frame: many transform tweens advancing, and the
// churn of short tweens created and finished every frame (floating texts, fills).
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace {

namespace tw = engine::tween;

void UpdateMoves(benchmark::State& state) {
    engine::World world;
    engine::Tweens tweens;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& object = world.CreateObject("Mover");
        tw::Move(object.GetTransform(), {1, 2, 3}, 1.0f)->SetLoops(-1, tw::LoopType::Yoyo);
    }
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(UpdateMoves)->Arg(100)->Arg(1000)->Arg(10000);

void ShortTweenChurn(benchmark::State& state) {
    engine::Tweens tweens;
    std::vector<float> values(64);
    for (auto _ : state) {
        // Each frame starts a few tweens that end two frames later.
        for (int i = 0; i < 4; ++i) {
            float* v = &values[static_cast<size_t>(i)];
            tw::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 2.0f / 60)->OnComplete([v] {
                *v = 0;
            });
        }
        tweens.Update(1.0f / 60, 1.0f / 60);
    }
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(ShortTweenChurn);

void SequenceOfMoves(benchmark::State& state) {
    engine::World world;
    engine::Tweens tweens;
    auto& object = world.CreateObject("Walker");
    for (int i = 0; i < 100; ++i) {
        auto seq = tw::NewSequence();
        for (int part = 0; part < 8; ++part) seq->Append(tw::MoveX(object.GetTransform(), float(part), 0.5f));
        seq->SetLoops(-1);
    }
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(SequenceOfMoves);

}  // namespace

BENCHMARK_MAIN();
