// The platform: one desktop implementation of each service, advanced by the
// frame loop, drawn over the game, and handed the frame's taps from Input.
#include "engine/sdk/platform.h"

#include <utility>

#include "engine/input/input.h"

namespace engine {

namespace {

// Draw order among overlays: the ad covers the game and its UI; the console,
// a developer's tool, covers the ad.
constexpr int kAdOverlayOrder = 10000;
constexpr int kConsoleOverlayOrder = 20000;

}  // namespace

Platform::Platform(std::uint64_t seed, Graphics* graphics) : ads_(seed), graphics_(graphics) {
    if (!graphics_) return;
    adOverlay_ = graphics_->AddOverlay(kAdOverlayOrder, [](Canvas2D& canvas) {
        if (auto* ads = AdMediation::TryCurrent()) ads->DrawOverlay(canvas);
    });
    // The console is drawn by Dear ImGui's GL renderer, over every canvas overlay.
    GlOverlay console;
    console.draw = [](const GlPass& pass) {
        if (auto* c = DebugConsole::TryCurrent()) c->Render(pass);
    };
    console.release = [](const GlFunctions& gl) {
        if (auto* c = DebugConsole::TryCurrent()) c->ReleaseGl(gl);
    };
    consoleOverlay_ = graphics_->AddGlOverlay(kConsoleOverlayOrder, std::move(console));
}

Platform::~Platform() {
    if (!graphics_) return;
    graphics_->RemoveOverlay(adOverlay_);
    graphics_->RemoveGlOverlay(consoleOverlay_);
}

void Platform::RoutePointer() {
    auto* input = Input::TryCurrent();
    if (!input) return;
    const Vector2 canvas = graphics_ ? graphics_->ScreenSize() : Vector2{720, 1280};
    // The mouse, and the first finger as well as a mouse would be.
    const Vector2 mouse = input->MousePosition();
    if (input->MouseDelta() != Vector2(0, 0)) PointerMoved(mouse);
    if (input->GetMouseButtonDown(0)) {
        PointerMoved(mouse);
        PointerDown(mouse);
    }
    if (input->GetMouseButtonUp(0)) PointerUp(mouse, canvas);
    for (const Touch& t : input->Touches()) {
        if (t.fingerId != 0) continue;
        PointerMoved(t.position);
        if (t.phase == TouchPhase::Began) PointerDown(t.position);
        if (t.phase == TouchPhase::Ended) PointerUp(t.position, canvas);
        if (t.phase == TouchPhase::Canceled) pressOnConsole_ = false;
    }
    if (input->MouseWheel().y != 0) {
        if (auto* console = DebugConsole::TryCurrent()) console->Wheel(input->MouseWheel().y);
    }
}

void Platform::Update(float realSeconds) {
    RoutePointer();
    if (auto* console = DebugConsole::TryCurrent())
        console->Update(graphics_ ? graphics_->ScreenSize() : Vector2{720, 1280}, realSeconds);
    if (auto* ads = AdMediation::TryCurrent()) ads->Update(realSeconds);
    if (auto* analytics = Analytics::TryCurrent()) analytics->Update(realSeconds);
    if (auto* social = Social::TryCurrent()) social->Update(realSeconds);
}

void Platform::PointerMoved(Vector2 point) {
    if (auto* console = DebugConsole::TryCurrent()) console->PointerMoved(point);
}

void Platform::PointerDown(Vector2 point) {
    auto* console = DebugConsole::TryCurrent();
    pressOnConsole_ = console && console->PointerButton(true);
    // A tap on the ad must begin on it: the release of a press that asked for the
    // ad (a button under it) would otherwise click the ad that just appeared.
    const auto* ads = AdMediation::TryCurrent();
    pressOnAd_ = !pressOnConsole_ && ads && ads->IsShowing();
}

void Platform::PointerUp(Vector2 point, Vector2 canvasSize) {
    if (pressOnConsole_) {
        if (auto* console = DebugConsole::TryCurrent()) console->PointerButton(false);
        pressOnConsole_ = false;
        return;
    }
    if (!std::exchange(pressOnAd_, false)) return;
    if (auto* ads = AdMediation::TryCurrent()) ads->Tap(point, canvasSize);
}

}  // namespace engine
