// sdk console: the engine log in a ring buffer, shown as a Dear ImGui window
// over the game, reachable as DebugConsole::Current(). Its logic needs no
// window and no GPU, so tests use it as is and read what it would draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/render.h"

struct ImDrawData;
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
// level's colour. Each frame's window is worked out by Update (every frame,
// drawn or not) and drawn by Render with Dear ImGui's own OpenGL 3 / GLES 3
// renderer, as a raw-GL overlay of Graphics (the Platform wires both).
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

    // One frame of the window on a screen of `screen` pixels when shown: layout,
    // the pointer and the wheel since the last one, scrolling to new lines.
    void Update(Vector2 screen, float realSeconds);
    // What the last Update asked ImGui to draw, in ImGui's display coordinates
    // (pixels, top-left origin, +y down); nullptr while hidden.
    const ImDrawData* DrawData() const;
    // Draws DrawData() into the frame being drawn (a Graphics raw-GL overlay).
    void Render(const GlPass& pass);
    // Frees the GL objects Render made, in the context being released (current).
    void ReleaseGl(const GlFunctions& gl);

    // Pointer input in screen pixels (bottom-left origin). PointerButton
    // returns true when the console takes the press.
    void PointerMoved(Vector2 point);
    bool PointerButton(bool down);
    void Wheel(float steps);
    // The window's rectangle at the last Update (size 0 before the first).
    Rect WindowRect() const { return windowRect_; }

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
    bool hasFrame_ = false;  // the last Update left draw data
    bool glReady_ = false;   // Render made GL objects that ReleaseGl has not freed
    Rect windowRect_;
    Vector2 pointer_{-1, -1};
    bool pointerDown_ = false;
    float wheel_ = 0;
    bool wantsPointer_ = false;
};

}  // namespace engine
