// Dear ImGui's OpenGL 3 / GLES 3 renderer (imgui_impl_opengl3), compiled from
// the source the Debian package ships, drawing through render's table of GL
// entry points instead of the loader that source brings.
//
// Why the table: the backend's own loader opens libGL.so.1 and asks GLX for the
// entry points, but offscreen contexts are made with EGL and a phone has GLES
// only; render's table is filled from whatever made the context current (SDL or
// EGL), and it is what render itself draws with, so the console draws wherever
// the game does. The backend names GL functions directly (gl*), so each name
// below reads the table handed to the current call.
#include "engine/sdk/imgui_gl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/render/gl.h"

namespace engine::detail {
namespace {
// The table of the call in progress (RenderImGui, ReleaseImGuiGl).
const GlFunctions* g_gl = nullptr;

class TableScope {
public:
    explicit TableScope(const GlFunctions& gl) : previous_(g_gl) { g_gl = &gl; }
    ~TableScope() { g_gl = previous_; }
    TableScope(const TableScope&) = delete;
    TableScope& operator=(const TableScope&) = delete;

private:
    const GlFunctions* previous_;
};
}  // namespace
}  // namespace engine::detail

#ifdef __EMSCRIPTEN__
// A browser's context is WebGL 2, which is GLES 3.0 (the backend would take GLES 2
// there by itself). Its header is read before the names below are redirected to
// the table, so that what it declares stays declared.
#define IMGUI_IMPL_OPENGL_ES3
#include <GLES3/gl3.h>
#endif

#define SINKHOLE_GL(name) (engine::detail::g_gl->name)
#define glActiveTexture SINKHOLE_GL(ActiveTexture)
#define glAttachShader SINKHOLE_GL(AttachShader)
#define glBindBuffer SINKHOLE_GL(BindBuffer)
#define glBindSampler SINKHOLE_GL(BindSampler)
#define glBindTexture SINKHOLE_GL(BindTexture)
#define glBindVertexArray SINKHOLE_GL(BindVertexArray)
#define glBlendEquation SINKHOLE_GL(BlendEquation)
#define glBlendEquationSeparate SINKHOLE_GL(BlendEquationSeparate)
#define glBlendFuncSeparate SINKHOLE_GL(BlendFuncSeparate)
#define glBufferData SINKHOLE_GL(BufferData)
#define glBufferSubData SINKHOLE_GL(BufferSubData)
#define glCompileShader SINKHOLE_GL(CompileShader)
#define glCreateProgram SINKHOLE_GL(CreateProgram)
#define glCreateShader SINKHOLE_GL(CreateShader)
#define glDeleteBuffers SINKHOLE_GL(DeleteBuffers)
#define glDeleteProgram SINKHOLE_GL(DeleteProgram)
#define glDeleteShader SINKHOLE_GL(DeleteShader)
#define glDeleteTextures SINKHOLE_GL(DeleteTextures)
#define glDeleteVertexArrays SINKHOLE_GL(DeleteVertexArrays)
#define glDetachShader SINKHOLE_GL(DetachShader)
#define glDisable SINKHOLE_GL(Disable)
#define glDrawElements SINKHOLE_GL(DrawElements)
#define glDrawElementsBaseVertex SINKHOLE_GL(DrawElementsBaseVertex)
#define glEnable SINKHOLE_GL(Enable)
#define glEnableVertexAttribArray SINKHOLE_GL(EnableVertexAttribArray)
#define glGenBuffers SINKHOLE_GL(GenBuffers)
#define glGenTextures SINKHOLE_GL(GenTextures)
#define glGenVertexArrays SINKHOLE_GL(GenVertexArrays)
#define glGetAttribLocation SINKHOLE_GL(GetAttribLocation)
#define glGetIntegerv SINKHOLE_GL(GetIntegerv)
#define glGetProgramInfoLog SINKHOLE_GL(GetProgramInfoLog)
#define glGetProgramiv SINKHOLE_GL(GetProgramiv)
#define glGetShaderInfoLog SINKHOLE_GL(GetShaderInfoLog)
#define glGetShaderiv SINKHOLE_GL(GetShaderiv)
#define glGetString SINKHOLE_GL(GetString)
#define glGetStringi SINKHOLE_GL(GetStringi)
#define glGetUniformLocation SINKHOLE_GL(GetUniformLocation)
#define glIsEnabled SINKHOLE_GL(IsEnabled)
#define glLinkProgram SINKHOLE_GL(LinkProgram)
#define glPixelStorei SINKHOLE_GL(PixelStorei)
#define glScissor SINKHOLE_GL(Scissor)
#define glShaderSource SINKHOLE_GL(ShaderSource)
#define glTexImage2D SINKHOLE_GL(TexImage2D)
#define glTexParameteri SINKHOLE_GL(TexParameteri)
#define glUniform1i SINKHOLE_GL(Uniform1i)
#define glUniformMatrix4fv SINKHOLE_GL(UniformMatrix4fv)
#define glUseProgram SINKHOLE_GL(UseProgram)
#define glVertexAttribPointer SINKHOLE_GL(VertexAttribPointer)
#define glViewport SINKHOLE_GL(Viewport)

// The backend decides from GL's feature macros what it saves and restores. Two
// desktop-only states are left out: the polygon mode (GLES has none) and
// primitive restart (GLES 3.0 spells it differently). render never changes
// either, so there is nothing to restore.
#undef GL_POLYGON_MODE
#undef GL_VERSION_3_1
#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-function-type"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#include SINKHOLE_IMGUI_OPENGL3_SOURCE
#pragma GCC diagnostic pop

namespace engine::detail {

void RenderImGui(const GlPass& pass, ImDrawData& data) {
    TableScope table(pass.gl);
    if (!ImGui_ImplOpenGL3_GetBackendData()) {
        // The GLSL the context takes: the backend writes its shaders to match.
        ImGui_ImplOpenGL3_Init(pass.embedded ? "#version 300 es" : "#version 330 core");
    }
    ImGui_ImplOpenGL3_NewFrame();  // makes the device objects once per context
    // The window was laid out before the font texture existed (headless, or in
    // a new context): point every command at it now.
    const ImTextureID font = ImGui::GetIO().Fonts->TexID;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        for (ImDrawCmd& cmd : data.CmdLists[l]->CmdBuffer) cmd.TextureId = font;
    }
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

void ReleaseImGuiGl(const GlFunctions& gl) {
    TableScope table(gl);
    if (ImGui_ImplOpenGL3_GetBackendData()) ImGui_ImplOpenGL3_Shutdown();
}

void ForgetImGuiGl() {
    ImGui_ImplOpenGL3_Data* bd = ImGui_ImplOpenGL3_GetBackendData();
    if (!bd) return;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->SetTexID(0);
    io.BackendRendererName = nullptr;
    io.BackendRendererUserData = nullptr;
    IM_DELETE(bd);
}

}  // namespace engine::detail
