#include "engine/base/platform.h"

#include <memory>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__

namespace {

void WebFrame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    if ((*frame)()) return;
    emscripten_cancel_main_loop();
    // After the call has returned: the frame owns what it ran on.
    delete frame;
}

}  // namespace

void RunFrameLoop(std::function<bool()> frame) {
    // 0 fps: the browser's display refresh paces the frames. No simulated
    // infinite loop: the caller returns and its stack goes; the frame lives on the heap.
    emscripten_set_main_loop_arg(WebFrame, new std::function<bool()>(std::move(frame)), 0, false);
}

std::filesystem::path PersistentFolder() {
    return "/persistent";
}

void FlushPersistentFiles() {
    // Saves are rare (a level won, a setting changed): writing back the whole
    // mount each time is cheap. A failure is the page's to report.
    EM_ASM({
        FS.syncfs(false, function(err) {
            if (err) console.error('[platform] cannot write the persistent folder back: ' + err);
        });
    });
}

#else

void RunFrameLoop(std::function<bool()> frame) {
    while (frame()) {
    }
}

std::filesystem::path PersistentFolder() {
    return {};
}

void FlushPersistentFiles() {}

#endif

}  // namespace engine::platform
