// Dear ImGui's draw lists drawn on the CPU into an image that render's canvas
// shows as one textured quad. Private to the sdk module.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "engine/render/render.h"

namespace engine::detail {

// A single-channel texture (ImGui's font atlas as alpha).
struct AlphaTexture {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Draws every triangle of `data` that falls inside the region of `width` x
// `height` pixels whose top-left corner is at (left, top) in ImGui's display
// coordinates (top-left origin, +y down), blending as ImGui expects (source
// alpha over). Texels come from `atlas` for every draw command (the console
// uses no other texture). The result has straight alpha, rows top down.
Bitmap Rasterise(const ImDrawData& data, const AlphaTexture& atlas, int left, int top, int width,
                        int height);

}  // namespace engine::detail
