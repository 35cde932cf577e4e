// Dear ImGui's OpenGL 3 / GLES 3 renderer for the console, over render's table
// of GL entry points (imgui_gl.cpp says why). Private to the sdk module; each
// call works on the current ImGui context.
#pragma once

#include <imgui.h>

#include "engine/render/render.h"

namespace engine::detail {

// Draws `data` into the frame being drawn. The first call in a context makes the
// renderer's shader, buffers and font texture; every draw command samples the
// font atlas (the console draws no other texture).
void RenderImGui(const GlPass& pass, ImDrawData& data);
// Frees what RenderImGui made; the context it drew in must be current.
void ReleaseImGuiGl(const GlFunctions& gl);
// Drops the renderer's own memory without a GL call, for when its context is
// gone (the context took the GL objects with it).
void ForgetImGuiGl();

}  // namespace engine::detail
