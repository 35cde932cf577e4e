// The graphics service: a context to draw with (an SDL window, or EGL with no
// surface at all), the per-frame work of the render components, and the frame.
// A browser page has only its canvas (the window): no EGL offscreen target there.
#include <algorithm>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif
#include <SDL.h>

#include "engine/render/gpu.h"

namespace engine {

namespace {

// StartGpu hands this to Gpu::Create when the context has a window. The lookup belongs to the
// context SDL made, which OpenSdl has already made current by then.
void* SdlProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
#ifndef __EMSCRIPTEN__
// The same for an offscreen context. EGL returns a function pointer type, hence the cast to the
// plain pointer the loader has to return.
void* EglProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
#endif

// Looks for a whole word in a space-separated list, since one extension's name can begin
// another's. Searching "EGL_EXT_ab EGL_EXT_a" for "EGL_EXT_a" first hits at 0, where the next
// character is 'b', so the search goes on from 9 and finds the real entry at 11. A null list,
// which eglQueryString gives on failure, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string_view all(list), want(name);
    for (size_t pos = 0; (pos = all.find(want, pos)) != std::string_view::npos; pos += want.size()) {
        const bool startOk = pos == 0 || all[pos - 1] == ' ';
        const bool endOk = pos + want.size() == all.size() || all[pos + want.size()] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

}  // namespace

// Holds either an SDL window with its context or an EGL context without a surface; a non-null
// `window` is what tells them apart in MakeCurrent and StartGpu. An Open call that fails may leave
// it partly filled, so the destructor tests each member by itself.
struct Graphics::Context {
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    // Set as soon as the video subsystem starts, before any window exists, so that a failed
    // OpenSdl still gives it back in the destructor.
    bool sdlVideo = false;
#ifndef __EMSCRIPTEN__
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
#endif
    bool gles = false;
    // Measured on the context that was made, not taken from what was asked for. Draw goes straight
    // into the window only when this is true.
    bool windowDepth = false;  // the window's own framebuffer has a depth buffer

    // Undoes OpenSdl in reverse: the context goes before the window it was made for, and the video
    // subsystem goes last because both depend on it.
    ~Context() {
        if (sdlContext) SDL_GL_DeleteContext(sdlContext);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
#ifndef __EMSCRIPTEN__
        if (eglContext != EGL_NO_CONTEXT) {
            // EGL puts off destroying a context while it is current, so it is released from the
            // thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, eglContext);
            // The display stays initialised: it is shared by every offscreen
            // context of the process, and terminating it unloads the driver
            // while its allocations are still live.
        }
#endif
    }

    // Called before GL work because another context may have become current since the last call.
    // It compares first, so the usual case of one context costs no switch.
    void MakeCurrent() const {
        if (window) {
            if (SDL_GL_GetCurrentContext() != sdlContext) SDL_GL_MakeCurrent(window, sdlContext);
        }
#ifndef __EMSCRIPTEN__
        else if (eglGetCurrentContext() != eglContext) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext);
        }
#endif
    }

#ifdef __EMSCRIPTEN__
    bool OpenEgl(bool, std::string& error) {
        error = "a browser page draws only to its canvas (open a window)";
        return false;
    }
#else
    // On success the new context is current and `gles` tells which API it has, as StartGpu needs.
    // With `embeddedOnly` the desktop attempt is skipped, so the result is GLES 3 or an error.
    bool OpenEgl(bool embeddedOnly, std::string& error) {
        // Asking with no display lists the extensions of the EGL library itself, which is the only
        // list available before a display has been chosen.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        // Reached both when the surfaceless platform is not offered and when asking for it gave no
        // display.
        if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            error = "no EGL display (is Mesa's libegl-mesa0 installed?)";
            return false;
        }
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        // The context is made current below with EGL_NO_SURFACE for both drawing and reading,
        // which plain EGL 1.4 refuses without this extension.
        if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
            error = "the EGL display cannot make a context current without a surface";
            return false;
        }
        // Desktop GL 3.3 core first, GLES 3.0 where that is all there is.
        for (const bool es : {false, true}) {
            if (embeddedOnly && !es) continue;
            // The bound API decides what kind of context eglCreateContext makes, so it has to be
            // set before that call on each pass.
            if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) continue;
            // The surface type must be given: left out, it defaults to window-capable configs, and
            // a display without windows may have none.
            const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                            EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
            EGLConfig config = nullptr;
            EGLint count = 0;
            if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
                // Without a matching config a context can still be made from none at all, but only
                // where the display has this extension; otherwise the next API is tried.
                if (!HasExtension(extensions, "EGL_KHR_no_config_context")) continue;
                config = nullptr;  // EGL_NO_CONFIG_KHR
            }
            const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
            const EGLint embedded[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
            eglContext = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? embedded : desktop);
            if (eglContext == EGL_NO_CONTEXT) continue;
            // Being created does not prove a context usable without a surface. One that cannot be
            // made current is destroyed and its handle cleared, so that the destructor does not
            // destroy it again.
            if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext)) {
                eglDestroyContext(display, eglContext);
                // The display stays initialised: it is shared by every offscreen
                // context of the process, and terminating it unloads the driver
                // while its allocations are still live.
                eglContext = EGL_NO_CONTEXT;
                continue;
            }
            gles = es;
            return true;
        }
        error = fmt::format("EGL {}.{} made neither an OpenGL 3.3 core nor a GLES 3.0 context (error 0x{:x})",
                            major, minor, eglGetError());
        return false;
    }
#endif

    // Makes up to four attempts: desktop GL with a 24-bit depth buffer, desktop GL without, then
    // GLES with and without. Desktop GL lacking depth is therefore preferred to GLES having it.
    // The first window that gets a context wins and is left current.
    bool OpenSdl(const WindowOptions& options, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = fmt::format("no display for a window ({})", SDL_GetError());
            return false;
        }
        sdlVideo = true;
        // Frames are drawn straight into the window where they can (Gpu::DrawFrame),
        // which needs a depth buffer of its own; without one they are drawn
        // offscreen and copied in.
        for (const bool es : {false, true}) {
            for (const int depth : {24, 0}) {
                // SDL keeps these attributes globally, so values from the last attempt or an
                // earlier window are cleared. They must be set before SDL_CreateWindow, because
                // the window's pixel format is chosen from them.
                SDL_GL_ResetAttributes();
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                    es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
                SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
                SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
                Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
                if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
                window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
                if (!window) continue;
                sdlContext = SDL_GL_CreateContext(window);
                if (!sdlContext) {
                    // The window was made for this attempt's attributes, so the next attempt needs
                    // a new one. Clearing the pointer also keeps the destructor from destroying it
                    // twice.
                    SDL_DestroyWindow(window);
                    window = nullptr;
                    continue;
                }
                SDL_GL_MakeCurrent(window, sdlContext);
                // The swap interval applies to the current context, so this has to follow
                // SDL_GL_MakeCurrent.
                SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
                int depthBits = 0;
                // The driver may give another depth than the one asked for, even some when 0 was
                // requested, so the real size is read back. 16 bits or more will do.
                SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
                windowDepth = depthBits >= 16;
                const std::string_view driver = SDL_GetCurrentVideoDriver();
                log::Info("render", "window of {}x{} through SDL's {} video driver", options.width,
                          options.height, driver);
                // SDL falls back to these drivers by itself when no display is found. Someone who
                // set SDL_VIDEODRIVER chose the driver, so there is no warning then.
                if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
                    log::Warning("render",
                                 "there is no display: the window cannot be seen (use --headless for runs "
                                 "without one)");
                }
                gles = es;
                return true;
            }
        }
        error = fmt::format("no OpenGL 3.3 core or GLES 3.0 context for a window ({})", SDL_GetError());
        return false;
    }
};

Graphics::Graphics() = default;

Graphics::~Graphics() {
    Close();
}

// The order matters: the overlays release their GL objects while the context is current and the
// function table in `gpu_` still exists, then the Gpu goes, and the context last. With nothing
// open it only resets the flags, so the destructor and both Open methods call it without asking.
void Graphics::Close() {
    if (context_) context_->MakeCurrent();
    if (gpu_) {
        glOverlays_.ForEach([this](GlOverlay& overlay) {
            if (overlay.release) overlay.release(gpu_->Gl());
        });
    }
    gpu_.reset();
    context_.reset();
    target_ = TargetKind::None;
    drawn_ = false;
    readable_ = false;
}

// Expects `context_` to be open and current. If the Gpu cannot be made, the context is dropped
// too, so a failed Open leaves the same state as Close.
Result<void> Graphics::StartGpu() {
#ifdef __EMSCRIPTEN__
    auto gpu = detail::Gpu::Create(&SdlProc, context_->gles);
#else
    auto gpu = detail::Gpu::Create(context_->window ? &SdlProc : &EglProc, context_->gles);
#endif
    if (!gpu) {
        context_.reset();
        target_ = TargetKind::None;
        return Fail("cannot draw: " + gpu.Error());
    }
    gpu_ = std::move(*gpu);
    log::Info("render", "drawing with {}", gpu_->Description());
    return {};
}

// Whatever was open is closed first, so after a failure there is no target at all, not the
// previous one.
Result<void> Graphics::OpenWindow(const WindowOptions& options) {
    Close();
    context_ = std::make_unique<Context>();
    std::string error;
    if (!context_->OpenSdl(options, error)) {
        context_.reset();
        return Fail("cannot open a window: " + error);
    }
    target_ = TargetKind::Window;
    return StartGpu();
}

bool Graphics::IsEmbedded() const {
    return context_ && context_->gles;
}

// No surface of this size is made: the size is only stored, ScreenSize returns it, and Draw passes
// it to the Gpu for its frame buffer objects.
Result<void> Graphics::OpenOffscreen(int width, int height, bool embeddedOnly) {
    ENGINE_ASSERT(width > 0 && height > 0, "an offscreen target needs a size");
    Close();
    context_ = std::make_unique<Context>();
    std::string error;
    if (!context_->OpenEgl(embeddedOnly, error)) {
        context_.reset();
        return Fail("cannot draw offscreen: " + error);
    }
    offscreenSize_ = {width, height};
    target_ = TargetKind::Offscreen;
    return StartGpu();
}

std::string Graphics::Description() const {
    return gpu_ ? gpu_->Description() : std::string();
}

// In pixels, not in the units the window was created with: on a display scaled by 2, an 800x600
// window gives 1600x1200. A window reporting no area falls back to the stored offscreen size.
Vector2 Graphics::ScreenSize() const {
    if (target_ == TargetKind::Window && context_ && context_->window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(context_->window, &w, &h);
        if (w > 0 && h > 0) return {w, h};
    }
    return offscreenSize_;
}

Graphics::HandlerId Graphics::AddOverlay(int order, Overlay draw) {
    return overlays_.Add(order, std::move(draw));
}

void Graphics::RemoveOverlay(HandlerId id) {
    overlays_.Remove(id);
}

Graphics::HandlerId Graphics::AddGlOverlay(int order, GlOverlay overlay) {
    ENGINE_ASSERT(overlay.draw, "a GL overlay needs something to draw");
    return glOverlays_.Add(order, std::move(overlay));
}

void Graphics::RemoveGlOverlay(HandlerId id) {
    glOverlays_.Remove(id, [this](GlOverlay& overlay) {
        // After Close `gpu_` is null and the overlay has already been released there, so it is not
        // released a second time.
        if (gpu_ && overlay.release) {
            context_->MakeCurrent();
            overlay.release(gpu_->Gl());
        }
    });
}

// Empties the whole queue even after a quit event, and the handlers receive that event too.
// Without a window it reports open and leaves SDL's queue alone.
bool Graphics::PollEvents() {
    if (target_ != TargetKind::Window) return true;
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) open = false;
        eventHandlers_.Call(event);
    }
    return open;
}

Graphics::HandlerId Graphics::AddEventHandler(EventHandler handler) {
    return eventHandlers_.Add(std::move(handler));
}

void Graphics::RemoveEventHandler(HandlerId id) {
    eventHandlers_.Remove(id);
}

// Only Frame asks this; a direct call to Draw ignores it. An empty function means every frame is
// drawn.
void Graphics::DrawOnlyWhen(std::function<bool()> wanted) {
    drawWanted_ = std::move(wanted);
}

void Graphics::UpdateScene(World& world, float dt) {
    // Runs every frame, drawn or not: visit only the live particle systems and texts.
    for (ParticleSystem* ps : world.Live<ParticleSystem>()) ps->Simulate(dt);
    // The main camera is looked up at most once a call, and not at all when no text faces the
    // camera.
    Camera* main = nullptr;
    bool mainLooked = false;
    for (WorldText* text : world.Live<WorldText>()) {
        if (!text->faceCamera) continue;
        if (!mainLooked) {
            main = Camera::Main();
            mainLooked = true;
        }
        // The text copies the camera's rotation and is not aimed at its position, so all such
        // texts lie parallel to the view plane. Without a main camera they keep the rotation they
        // had.
        if (main) text->GetTransform().SetRotation(main->GetTransform().Rotation());
    }
}

// The scene is updated before deciding whether to draw, so particles keep their time through
// skipped frames.
void Graphics::Frame(World& world, float dt) {
    UpdateScene(world, dt);
    if (!gpu_ || (drawWanted_ && !drawWanted_())) return;
    Draw(world);
}

// The overlays fill the canvas first, because DrawFrame needs it complete. The size is read once,
// so the canvas and the frame agree even if the window is being resized.
void Graphics::Draw(World& world) {
    if (!gpu_) return;
    context_->MakeCurrent();
    const Vector2 size = ScreenSize();
    canvas_.Reset(size);
    overlays_.DrawAll(canvas_);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::function<void(const GlPass&)> glOverlays;
    if (!glOverlays_.Empty()) glOverlays = [this](const GlPass& pass) { glOverlays_.DrawAll(pass); };
    const bool window = target_ == TargetKind::Window;
    // Drawing straight into the window saves a copy but leaves nothing to read back, so KeepFrames
    // rules it out. It also needs the window's own depth buffer and a frame without multisampling,
    // which the window's framebuffer does not have.
    const bool intoWindow = window && !keepFrames_ && context_->windowDepth && !gpu_->Multisampled();
    gpu_->DrawFrame(world, canvas_, w, h, stats_, glOverlays, intoWindow);
    drawn_ = true;
    // After a frame drawn into the window, the frame buffer object still holds an older one or
    // nothing, and ReadFrame must not pass that off as the last frame.
    readable_ = !intoWindow;
    if (window) {
        if (!intoWindow) gpu_->Present(w, h);
        SDL_GL_SwapWindow(context_->window);
    }
}

// Takes effect at the next Draw; a frame that has already gone straight to the window does not
// become readable.
void Graphics::KeepFrames(bool keep) {
    keepFrames_ = keep;
}

void Graphics::Finish() {
    if (!gpu_) return;
    context_->MakeCurrent();
    gpu_->Finish();
}

// An empty Bitmap, with width 0, stands for having no frame to read; SaveScreenshot tests for
// that.
Bitmap Graphics::ReadFrame() {
    if (!gpu_ || !readable_) return {};
    context_->MakeCurrent();
    return gpu_->Read();
}

Result<void> Graphics::SaveScreenshot(const std::filesystem::path& file) {
    // Tells a frame that was drawn but not kept from no frame at all, since ReadFrame returns the
    // same empty image for both.
    if (drawn_ && !readable_) {
        return Fail(fmt::format("cannot write {}: the window's frame went straight to the window (keep frames "
                                "for reading with KeepFrames before drawing)",
                                file.string()));
    }
    Bitmap image = ReadFrame();
    if (image.width == 0) return Fail(fmt::format("cannot write {}: no frame has been drawn", file.string()));
    if (auto written = image.WritePng(file); !written) return written;
    log::Info("render", "wrote {} ({}x{})", file.string(), image.width, image.height);
    return {};
}

}  // namespace engine
