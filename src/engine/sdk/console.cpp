// The debug console: a ring buffer fed by the engine log, and a Dear ImGui
// window that shows it over the game.
#include <algorithm>
#include <cmath>
#include <span>

#include <imgui.h>
#include <imgui_freetype.h>

#include "engine/sdk/console.h"
#include "engine/sdk/imgui_gl.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Keeps ImGui's current context as it was, whatever the console switches to.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* previous_;
};

ImVec4 ToImVec4(const Colour& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

DebugConsole::DebugConsole(size_t capacity) : ring_(std::max<size_t>(1, capacity)) {
    listener_ = log::AddListener([this](const log::Line& line) {
        std::uint64_t frame = 0;
        if (auto* clock = Clock::TryCurrent()) frame = clock->FrameCount();
        Add({line.level, line.tag, line.text, frame});
    });
}

DebugConsole::~DebugConsole() {
    log::RemoveListener(listener_);
    if (!context_) return;
    if (glReady_) {
        // Nobody released the renderer while its context was current: keep the
        // GL objects (the context frees them when it goes), free the rest.
        ContextScope scope(context_);
        detail::ForgetImGuiGl();
    }
    ImGui::DestroyContext(context_);
}

void DebugConsole::Show() {
    if (!shown_) log::Debug("sdk", "console: shown");
    shown_ = true;
}

void DebugConsole::Hide() {
    shown_ = false;
    wantsPointer_ = false;
    hasFrame_ = false;
}

const ConsoleLine& DebugConsole::Line(size_t index) const {
    ENGINE_ASSERT(index < count_, "console line index out of range");
    return ring_[(start_ + index) % ring_.size()];
}

void DebugConsole::Add(ConsoleLine line) {
    if (count_ < ring_.size()) {
        ring_[(start_ + count_) % ring_.size()] = std::move(line);
        ++count_;
    } else {
        ring_[start_] = std::move(line);
        start_ = (start_ + 1) % ring_.size();
        ++dropped_;
    }
}

void DebugConsole::Clear() {
    start_ = 0;
    count_ = 0;
    seenLines_ = 0;
}

Colour DebugConsole::LevelColour(log::Level level) {
    switch (level) {
        case log::Level::Debug:
            return {0.62f, 0.64f, 0.68f, 1};
        case log::Level::Info:
            return {0.92f, 0.93f, 0.95f, 1};
        case log::Level::Warning:
            return {1.0f, 0.80f, 0.25f, 1};
        case log::Level::Error:
            return {1.0f, 0.38f, 0.33f, 1};
        case log::Level::Off:
            break;
    }
    return {1, 1, 1, 1};
}

void DebugConsole::PointerMoved(Vector2 point) {
    pointer_ = point;
}

bool DebugConsole::PointerButton(bool down) {
    if (down && (!shown_ || !(wantsPointer_ || windowRect_.Contains(pointer_)))) return false;
    pointerDown_ = down;
    return true;
}

void DebugConsole::Wheel(float steps) {
    if (shown_) wheel_ += steps;
}

void DebugConsole::EnsureContext(Vector2 size) {
    if (context_) return;
    context_ = ImGui::CreateContext();
    ContextScope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the working directory
    io.LogFilename = nullptr;
    // Sized for a phone screen held upright, in the shipped font. FreeType reads
    // it (as render did when it loaded the font), never an unchecked parser.
    const float pixels = std::clamp(std::min(size.x, size.y) / 720.0f * 22.0f, 13.0f, 40.0f);
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    const std::span<const std::uint8_t> file = Font::Default().FileData();
    if (!file.empty()) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the font keeps its bytes for the process
        io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(file.data()), static_cast<int>(file.size()),
                                       pixels, &config);
    }
    if (io.Fonts->Fonts.empty() || !io.Fonts->Build()) {
        // The stand-in font has no file: ImGui's own, at the same size.
        io.Fonts->Clear();
        ImFontConfig config;
        config.SizePixels = std::round(pixels);
        io.Fonts->AddFontDefault(&config);
    }
    // The atlas is built now so that the window lays out headless; the GL
    // renderer uploads it on its first draw.
    unsigned char* pixelsOut = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixelsOut, &w, &h);
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8;
    style.ScrollbarSize = pixels * 0.9f;
    style.WindowPadding = {pixels * 0.5f, pixels * 0.4f};
    style.Colors[ImGuiCol_WindowBg].w = 0.96f;
}

void DebugConsole::BuildWindow(Vector2 size) {
    const float margin = std::min(size.x, size.y) * 0.03f;
    // The lower part of the screen, leaving the top of the game in view.
    ImGui::SetNextWindowPos({margin, size.y * 0.58f}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({size.x - 2 * margin, size.y * 0.42f - margin}, ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Console", &open, ImGuiWindowFlags_NoCollapse)) {
        ImGui::Text("%zu lines", count_);
        if (dropped_ > 0) {
            ImGui::SameLine();
            ImGui::TextDisabled("(%llu older dropped)", static_cast<unsigned long long>(dropped_));
        }
        ImGui::SameLine();
        if (ImGui::Button("Clear")) Clear();
        ImGui::SameLine();
        ImGui::Checkbox("Follow", &follow_);
        ImGui::Separator();
        ImGui::BeginChild("lines", {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(count_));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const ConsoleLine& line = Line(static_cast<size_t>(i));
                const std::string text =
                    fmt::format("[{}] [{}] {}", log::LevelName(line.level), line.tag, line.text);
                ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(LevelColour(line.level)));
                ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
                ImGui::PopStyleColor();
            }
        }
        // New lines keep the view at the bottom unless the reader scrolled up.
        const size_t total = count_ + static_cast<size_t>(dropped_);
        if (follow_ && total != seenLines_) ImGui::SetScrollHereY(1.0f);
        seenLines_ = total;
        ImGui::EndChild();
    }
    const ImVec2 pos = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
    windowRect_ = {{pos.x, size.y - pos.y - extent.y}, {extent.x, extent.y}};
    ImGui::End();
    if (!open) Hide();
}

void DebugConsole::Update(Vector2 screen, float realSeconds) {
    if (!shown_) return;
    const Vector2 size = screen;
    if (size.x < 1 || size.y < 1) return;
    EnsureContext(size);
    ContextScope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {size.x, size.y};
    io.DeltaTime = std::max(realSeconds, 1e-4f);
    io.MousePos = pointer_.x < 0 ? ImVec2(-FLT_MAX, -FLT_MAX) : ImVec2(pointer_.x, size.y - pointer_.y);
    io.MouseDown[0] = pointerDown_;
    io.MouseWheel = wheel_;
    wheel_ = 0;

    ImGui::NewFrame();
    BuildWindow(size);
    ImGui::Render();
    wantsPointer_ = io.WantCaptureMouse;
    hasFrame_ = shown_;  // not when closed with its own button this frame
}

const ImDrawData* DebugConsole::DrawData() const {
    if (!hasFrame_) return nullptr;
    ContextScope scope(context_);
    return ImGui::GetDrawData();
}

void DebugConsole::Render(const GlPass& pass) {
    if (!hasFrame_) return;
    ContextScope scope(context_);
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->TotalVtxCount == 0) return;
    detail::RenderImGui(pass, *data);
    glReady_ = true;
}

void DebugConsole::ReleaseGl(const GlFunctions& gl) {
    if (!glReady_) return;
    ContextScope scope(context_);
    detail::ReleaseImGuiGl(gl);
    glReady_ = false;
}

}  // namespace engine
