// Cost of the UI per frame: laying out and recording a screen of widgets, routing
// a press through it, advancing animators; and of mixing overlapping sounds.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/ui/ui.h"

namespace {

using namespace engine;

// Makes an object with a RectTransform under `parent` and returns it, so that the caller can chain
// AddComponent for whatever the widget needs.
SceneObject& Child(World& world, SceneObject& parent, Vector2 size, Vector2 position) {
    SceneObject& o = world.CreateObject("Widget");
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    auto* rt = o.AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    return o;
}

// `rows` rows of four cards; a card is a rounded image, a radial fill, a label and a button.
struct Screen {
    World world;
    // Built from `world`, so it must stay declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    Ui ui{world};
    SceneObject* canvas;
    Screen(int rows, bool text) {
        ui.SetScreenSize(Vector2(720, 1280));
        world.CreateObject("EventSystem").AddComponent<EventSystem>();
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (int r = 0; r < rows; ++r) {
            // Rows step down by 170 and wrap after eleven: row 0 is at 880, row 10 at -820, and
            // row 11 is back at 880. With 25 rows, rows 0, 11 and 22 therefore share one place,
            // and the extra rows add overlap rather than height.
            SceneObject& row =
                Child(world, *canvas, {1000, 160}, {0, 880.0f - 170.0f * static_cast<float>(r % 11)});
            row.AddComponent<HorizontalLayoutGroup>()->spacing = 20;
            for (int c = 0; c < 4; ++c) {
                // Every card is given position 0; spreading them out is left to the row's layout
                // group. Four cards of 230 with three gaps of 20 take 980 of the row's 1000.
                SceneObject& card = Child(world, row, {230, 150}, {0, 0});
                auto* back = card.AddComponent<Image>();
                back->shape = QuadShape::Rounded;
                card.AddComponent<Button>();
                auto* fill = Child(world, card, {90, 90}, {-50, 0}).AddComponent<Image>();
                fill->shape = QuadShape::Circle;
                fill->fillMethod = FillMethod::Radial;
                fill->SetFillAmount(0.5f);
                if (text) Child(world, card, {120, 60}, {50, 0}).AddComponent<Text>()->text = "LVL 12";
            }
        }
    }
};

// The first argument is the number of rows, the second whether cards carry a label. The pair {5,
// 0} and {5, 1} differs only in the labels, which gives their share of the cost.
void LayoutAndDraw(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)), state.range(1) != 0);
    engine::Canvas2D canvas({720, 1280});
    for (auto _ : state) {
        canvas.Reset({720, 1280});
        screen.ui.Draw(canvas);
        benchmark::DoNotOptimize(canvas.Items().data());
    }
    // Counts cards, not scene objects: 5 rows give 20, though each card also has a fill and
    // perhaps a label as children.
    state.counters["widgets"] = static_cast<double>(state.range(0) * 4);
    state.counters["items"] = static_cast<double>(canvas.Items().size());
}
BENCHMARK(LayoutAndDraw)->Args({5, 0})->Args({5, 1})->Args({25, 1})->Unit(benchmark::kMicrosecond);

void RouteAPress(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        // An iteration is a whole tap, press and release by the same pointer at the middle of the
        // screen, so the time reported covers two Route calls. The release also keeps the next
        // iteration from pressing a pointer that is still down.
        screen.ui.InjectPointer({0, {360, 640}, PointerPhase::Began});
        screen.ui.Route();
        screen.ui.InjectPointer({0, {360, 640}, PointerPhase::Ended});
        screen.ui.Route();
    }
}
BENCHMARK(RouteAPress)->Arg(5)->Arg(25)->Unit(benchmark::kMicrosecond);

void AdvanceAnimators(benchmark::State& state) {
    World world;
    AnimatorController controller;
    AnimatorState looped;
    looped.name = "Pulse";
    looped.clip.loop = true;
    looped.clip.length = 1;
    for (auto property : {AnimatedProperty::Scale, AnimatedProperty::Position, AnimatedProperty::Alpha}) {
        Track t;
        t.property = property;
        // The value goes from 0 to 1 at half a second and back to 0 at the clip's length of 1, so
        // the loop joins without a jump.
        t.keys = {{0, {0, 0, 0}, tween::Ease::OutQuad}, {0.5f, {1, 1, 1}, {}}, {1, {0, 0, 0}, {}}};
        looped.clip.tracks.push_back(t);
    }
    // push_back stores a copy, so the clip's tracks have to be complete by now; later changes to
    // `looped` would not reach the controller.
    controller.machine.states.push_back(looped);
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    std::vector<Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = Child(world, canvas, {100, 100}, {0, 0}).AddComponent<Animator>();
        // All the animators point at this one local controller, which must outlive the timed loop.
        a->controller = &controller;
        animators.push_back(a);
    }
    for (auto _ : state) {
        for (Animator* a : animators) a->Advance(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AdvanceAnimators)->Arg(100)->Unit(benchmark::kMicrosecond);

void MixOneShots(benchmark::State& state) {
    World world;
    engine::Audio mixer(engine::AudioOptions{.enabled = false});
    engine::Samples samples;
    samples.data.assign(static_cast<size_t>(engine::kSampleRate) * 2 * engine::kChannels, 0.1f);  // 2 s
    auto clip = engine::AudioClip::FromSamples(std::move(samples));
    auto* source = world.CreateObject("Speaker").AddComponent<engine::AudioSource>();
    std::vector<float> out(1024 * engine::kChannels);
    for (auto _ : state) {
        // Topping up the voices is kept out of the timing. The first pass starts all of them,
        // later ones only replace those that have ended, so each Mix begins with at least the
        // requested number.
        state.PauseTiming();
        while (source->VoiceCount() < state.range(0)) source->PlayOneShot(*clip);
        std::fill(out.begin(), out.end(), 0.0f);
        state.ResumeTiming();
        mixer.Mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(state.range(0));
}
BENCHMARK(MixOneShots)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// The gallery scene's canvas (about 90 UI objects over 500 cubes): the UI's
// share of a frame, laid out and recorded, and laid out and routed.
void GalleryCanvas(benchmark::State& state) {
    log::SetLevel(log::Level::Warning);
    const char* data = std::getenv("SINKHOLE_DATA");
    EngineOptions options;
    options.dataDir = data ? data : "data";
    options.prefsPath = std::filesystem::temp_directory_path() / "sinkhole-bench-ui-prefs.json";
    Engine engine(options);
    // The order matters: the scene's index is looked up only once the project has loaded, and ||
    // stops at the first failure.
    if (!engine.GetAssets().LoadProject(engine.GetWorld()) ||
        !engine.Start(engine.GetAssets().SceneIndex("UiGallery"))) {
        state.SkipWithError("the UiGallery scene does not load");
        return;
    }
    // A second of frames at 60 a second goes by first, so that the scene's start-up work stays out
    // of the timing.
    engine.RunFrames(60);
    // The font's atlas is baked at its first draw, once a process: not a frame's cost.
    Font::Default().Atlas();
    engine::Canvas2D canvas({720, 1280});
    for (auto _ : state) {
        // Argument 0 times drawing, 1 times routing. No pointer is injected here, unlike in
        // RouteAPress, and the canvas stays untouched when routing.
        if (state.range(0) == 0) {
            canvas.Reset({720, 1280});
            engine.GetUi().Draw(canvas);
        } else {
            engine.GetUi().Route();
        }
        benchmark::DoNotOptimize(canvas.Items().data());
    }
}
BENCHMARK(GalleryCanvas)->Arg(0)->Arg(1)->ArgNames({"route"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
