// render's table of OpenGL entry points: what its own drawing code calls, and
// what a raw-GL overlay pass (Graphics::AddGlOverlay) is handed. Loaded from
// whatever made the context current (SDL or EGL), so one drawing path serves
// the window and the offscreen target. Every required entry exists in both GL
// 3.3 core and GLES 3.0 with the same signature; the optional ones may be null.
#pragma once

#include <GL/glcorearb.h>

#include "engine/base/base.h"

namespace engine {

using GlProcLoader = void* (*)(const char* name);

// The list of required entries, written once and expanded with a different X wherever something is
// needed for each of them. X(PFNGLCLEARPROC, Clear) becomes the member Clear in the struct below,
// and Load looks up "glClear" for it, so the name goes in without its gl prefix. An entry added
// here makes Load fail in a context that lacks it. Type and name must be matched by hand, because
// Load casts a plain pointer and cannot notice a wrong type. A // comment inside the list would
// swallow the rows after it, as the backslashes join them.
#define SINKHOLE_GL_FUNCTIONS(X)                                               \
    X(PFNGLGETSTRINGPROC, GetString)                                           \
    X(PFNGLGETERRORPROC, GetError)                                             \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                       \
    X(PFNGLISENABLEDPROC, IsEnabled)                                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                             \
    X(PFNGLSCISSORPROC, Scissor)                                               \
    X(PFNGLENABLEPROC, Enable)                                                 \
    X(PFNGLDISABLEPROC, Disable)                                               \
    X(PFNGLCLEARPROC, Clear)                                                   \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                           \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                   \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                           \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                           \
    X(PFNGLCULLFACEPROC, CullFace)                                             \
    X(PFNGLFRONTFACEPROC, FrontFace)                                           \
    X(PFNGLCOLORMASKPROC, ColorMask)                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                         \
    X(PFNGLFINISHPROC, Finish)                                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                     \
    X(PFNGLDETACHSHADERPROC, DetachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                           \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                   \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                         \
    X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation)                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                           \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                           \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                   \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                         \
    X(PFNGLBUFFERDATAPROC, BufferData)                                         \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                       \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                       \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                   \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                         \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                       \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                   \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                         \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                   \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                 \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                               \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                     \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                 \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                             \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                       \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// GL 3.2 and GLES 3.2, not GLES 3.0: callers check the context's version first.
#define SINKHOLE_GL_OPTIONAL_FUNCTIONS(X) X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)

// A plain table of function pointers, called like GL itself but through an object: gl.Clear(mask)
// instead of glClear(mask). It must be loaded before the first call, with the context current.
// Load stops at the first missing required entry and undoes nothing, so after a failure the
// earlier entries are set, the later ones keep what they held and the optional ones have not been
// looked up. A table whose Load failed is not fit for drawing.
struct GlFunctions {
// Each entry starts out null, so a pointer that was never loaded can be told by a test instead of
// holding a random address. That matters most for the optional entries, which Load may leave null
// without reporting it. A non-null optional pointer still does not prove that the context supports
// the call, because some loaders return an address for names the context does not have; the
// version check settles it. The macro is undefined after use and so does not reach the files that
// include this header.
#define SINKHOLE_GL_MEMBER(type, name) type name = nullptr;
    // Both lists expand into the same struct, so required and optional entries are called in the
    // same way and differ only in how Load treats a missing one. A name may stand in just one of
    // the lists, and only once there, or the member would be declared twice and the struct would
    // not compile. An entry moved to the optional list still compiles at its calls, but from then
    // on each caller has to check for it first.
    SINKHOLE_GL_FUNCTIONS(SINKHOLE_GL_MEMBER)
    SINKHOLE_GL_OPTIONAL_FUNCTIONS(SINKHOLE_GL_MEMBER)
#undef SINKHOLE_GL_MEMBER

    // Fills every entry through getProc; fails naming the first missing required one.
    Result<void> Load(GlProcLoader getProc);
};

}  // namespace engine
