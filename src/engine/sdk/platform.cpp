// The platform: one desktop implementation of each service, advanced by the
// frame loop, drawn over the game, and handed the window's taps.
#include <SDL.h>

#include "engine/sdk/sdk.h"

namespace engine::sdk {

namespace {

// Draw order among overlays: the ad covers the game and its UI; the console,
// a developer's tool, covers the ad.
constexpr int kAdOverlayOrder = 10000;
constexpr int kConsoleOverlayOrder = 20000;

// Window coordinates (top-left origin, points) to canvas pixels.
Vector2 ToCanvas(Uint32 windowId, int x, int y, Vector2 canvas) {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return {static_cast<float>(x), canvas.y - static_cast<float>(y)};
    return {x * canvas.x / w, canvas.y - y * canvas.y / h};
}

}  // namespace

Platform::Platform(std::uint64_t seed, render::Graphics* graphics) : ads_(seed), graphics_(graphics) {
    if (!graphics_) return;
    adOverlay_ = graphics_->AddOverlay(kAdOverlayOrder, [](render::Canvas2D& canvas) {
        if (auto* ads = AdMediation::TryCurrent()) ads->DrawOverlay(canvas);
    });
    consoleOverlay_ = graphics_->AddOverlay(kConsoleOverlayOrder, [this](render::Canvas2D& canvas) {
        if (auto* console = DebugConsole::TryCurrent()) console->Draw(canvas, lastRealSeconds_);
    });
    events_ = graphics_->AddEventHandler([this](const SDL_Event& e) {
        const Vector2 canvas = graphics_->ScreenSize();
        switch (e.type) {
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    PointerMoved(ToCanvas(e.motion.windowID, e.motion.x, e.motion.y, canvas));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Touches arrive as finger events too; take them once.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                const Vector2 p = ToCanvas(e.button.windowID, e.button.x, e.button.y, canvas);
                PointerMoved(p);
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    PointerDown(p);
                } else {
                    PointerUp(p, canvas);
                }
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const Vector2 p{e.tfinger.x * canvas.x, (1 - e.tfinger.y) * canvas.y};
                PointerMoved(p);
                if (e.type == SDL_FINGERDOWN) PointerDown(p);
                if (e.type == SDL_FINGERUP) PointerUp(p, canvas);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (auto* console = DebugConsole::TryCurrent()) console->Wheel(static_cast<float>(e.wheel.y));
                break;
            default:
                break;
        }
    });
}

Platform::~Platform() {
    if (!graphics_) return;
    graphics_->RemoveOverlay(adOverlay_);
    graphics_->RemoveOverlay(consoleOverlay_);
    graphics_->RemoveEventHandler(events_);
}

void Platform::Update(float realSeconds, float scaledSeconds) {
    lastRealSeconds_ = realSeconds;
    if (auto* ads = AdMediation::TryCurrent()) ads->Update(realSeconds);
    if (auto* analytics = Analytics::TryCurrent()) analytics->Update(realSeconds);
    if (auto* social = Social::TryCurrent()) social->Update(realSeconds);
    for (CameraBrain* brain : CameraBrain::Enabled()) brain->Step(scaledSeconds, realSeconds);
}

void Platform::PointerMoved(Vector2 point) {
    if (auto* console = DebugConsole::TryCurrent()) console->PointerMoved(point);
}

void Platform::PointerDown(Vector2 point) {
    auto* console = DebugConsole::TryCurrent();
    pressOnConsole_ = console && console->PointerButton(true);
}

void Platform::PointerUp(Vector2 point, Vector2 canvasSize) {
    if (pressOnConsole_) {
        if (auto* console = DebugConsole::TryCurrent()) console->PointerButton(false);
        pressOnConsole_ = false;
        return;
    }
    if (auto* ads = AdMediation::TryCurrent()) ads->Tap(point, canvasSize);
}

}  // namespace engine::sdk
