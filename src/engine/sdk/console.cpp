// The debug console: a ring buffer fed by the engine log, and a Dear ImGui
// window that shows it over the game.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <imgui.h>

#include "engine/sdk/imgui_raster.h"
#include "engine/sdk/console.h"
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

// A fingerprint of what ImGui asked to draw, so an unchanged frame costs
// neither a rasterisation nor an upload.
std::uint64_t Fingerprint(const ImDrawData& data, int left, int top, int right, int bottom) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(left) << 48) ^
                      (static_cast<std::uint64_t>(top) << 32) ^ (static_cast<std::uint64_t>(right) << 16) ^
                      static_cast<std::uint64_t>(bottom);
    auto mix = [&h](const void* bytes, size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001B3ull;
            h ^= h >> 29;
        }
        for (size_t i = size & ~size_t{7}; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    };
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        mix(list.VtxBuffer.Data, static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            mix(&cmd.ClipRect, sizeof cmd.ClipRect);
            mix(&cmd.ElemCount, sizeof cmd.ElemCount);
            mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
        }
    }
    return h;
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
    if (context_) ImGui::DestroyContext(context_);
}

void DebugConsole::Show() {
    if (!shown_) log::Debug("sdk", "console: shown");
    shown_ = true;
}

void DebugConsole::Hide() {
    shown_ = false;
    wantsPointer_ = false;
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
    // Sized for a phone screen held upright; the shipped font where there is one.
    const float pixels = std::clamp(std::min(size.x, size.y) / 720.0f * 22.0f, 13.0f, 40.0f);
    const auto font = Font::DataDir() / "fonts" / "DejaVuSans.ttf";
    std::error_code ec;
    if (std::filesystem::exists(font, ec)) {
        io.Fonts->AddFontFromFileTTF(font.string().c_str(), pixels);
    } else {
        ImFontConfig config;
        config.SizePixels = std::round(pixels);
        io.Fonts->AddFontDefault(&config);
    }
    unsigned char* pixelsOut = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixelsOut, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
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

void DebugConsole::Draw(Canvas2D& canvas, float realSeconds) {
    if (!shown_) return;
    const Vector2 size = canvas.Size();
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
    if (!shown_) return;  // closed with its own button this frame

    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->TotalVtxCount == 0) return;
    // Only the part of the screen ImGui drew on is rasterised and uploaded.
    float minX = size.x, minY = size.y, maxX = 0, maxY = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            minX = std::min(minX, v.pos.x);
            minY = std::min(minY, v.pos.y);
            maxX = std::max(maxX, v.pos.x);
            maxY = std::max(maxY, v.pos.y);
        }
    }
    const int left = std::clamp(static_cast<int>(std::floor(minX)), 0, static_cast<int>(size.x));
    const int top = std::clamp(static_cast<int>(std::floor(minY)), 0, static_cast<int>(size.y));
    const int right = std::clamp(static_cast<int>(std::ceil(maxX)), 0, static_cast<int>(size.x));
    const int bottom = std::clamp(static_cast<int>(std::ceil(maxY)), 0, static_cast<int>(size.y));
    if (right <= left || bottom <= top) return;

    const std::uint64_t fingerprint = Fingerprint(*data, left, top, right, bottom);
    if (!texture_ || fingerprint != fingerprint_) {
        fingerprint_ = fingerprint;
        unsigned char* atlasPixels = nullptr;
        int atlasW = 0, atlasH = 0;
        io.Fonts->GetTexDataAsAlpha8(&atlasPixels, &atlasW, &atlasH);
        Bitmap picture =
            detail::Rasterise(*data, {atlasPixels, atlasW, atlasH}, left, top, right - left, bottom - top);
        if (texture_) {
            texture_->SetPixels(std::move(picture));
        } else {
            texture_ = std::make_unique<Texture>(std::move(picture));
        }
    }
    Quad quad;
    quad.rect = {{static_cast<float>(left), size.y - static_cast<float>(bottom)},
                 {static_cast<float>(right - left), static_cast<float>(bottom - top)}};
    quad.texture = texture_.get();
    canvas.DrawQuad(quad);
}

}  // namespace engine
