// sdk console: the engine log in a ring buffer, shown as a Dear ImGui window
// over the game, reachable as DebugConsole::Current(). Its logic needs no
// window, so tests use it as is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"

struct ImGuiContext;

namespace engine {

struct ConsoleLine {
    log::Level level;
    std::string tag;
    std::string text;
    std::uint64_t frame;  // when it was written (0 outside frames)
};

// Recent lines of the engine log, kept in a ring buffer while the console
// lives, and a Dear ImGui window that shows them over the game in their
// level's colour. Drawing needs no GPU: ImGui's triangles are rasterised into
// a texture that render's canvas shows, so the picture is the same offscreen.
class DebugConsole : public Installed<DebugConsole> {
public:
    explicit DebugConsole(size_t capacity = 1000);
    ~DebugConsole();

    void Show();  // shows the log window
    void Hide();
    void Toggle() { shown_ ? Hide() : Show(); }
    bool IsShown() const { return shown_; }

    size_t Capacity() const { return ring_.size(); }
    // Lines kept, oldest first (at most Capacity()).
    size_t LineCount() const { return count_; }
    const ConsoleLine& Line(size_t index) const;
    // Lines pushed out of the ring so far.
    std::uint64_t Dropped() const { return dropped_; }
    void Clear();
    void Add(ConsoleLine line);

    static Colour LevelColour(log::Level level);

    // Draws the window onto `canvas` when shown (the Render stage calls this).
    void Draw(Canvas2D& canvas, float realSeconds);
    // Pointer input in canvas pixels (bottom-left origin). PointerButton
    // returns true when the console takes the press.
    void PointerMoved(Vector2 point);
    bool PointerButton(bool down);
    void Wheel(float steps);
    // The window's last drawn rectangle (size 0 before the first draw).
    Rect WindowRect() const { return windowRect_; }
    // The picture of the last draw, for tests (nullptr before the first).
    const Texture* Picture() const { return texture_.get(); }

private:
    void EnsureContext(Vector2 size);
    void BuildWindow(Vector2 size);

    std::vector<ConsoleLine> ring_;
    size_t start_ = 0;
    size_t count_ = 0;
    std::uint64_t dropped_ = 0;
    HandlerId listener_ = 0;
    bool shown_ = false;
    bool follow_ = true;
    size_t seenLines_ = 0;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<Texture> texture_;
    std::uint64_t fingerprint_ = 0;  // of the draw data the texture shows
    Rect windowRect_;
    Vector2 pointer_{-1, -1};
    bool pointerDown_ = false;
    float wheel_ = 0;
    bool wantsPointer_ = false;
};

}  // namespace engine
