// platform: the few things the engine does differently in a browser (the web
// build, compiled by emscripten) than on a desktop or phone. Everything else is
// the same code; the browser's differences stay behind these calls.
//
// - The frame loop: a browser page must not block, so the loop is handed to the
//   page, which calls one frame per display refresh; elsewhere it loops here.
// - Lasting files: the browser's file system is in memory; the persistent folder
//   is backed by the page's IndexedDB, filled before main starts (platform_web.js)
//   and written back after each FlushPersistentFiles.
#pragma once

#include <filesystem>
#include <functional>

namespace engine::platform {

// True in the browser build.
#ifdef __EMSCRIPTEN__
inline constexpr bool kWeb = true;
#else
inline constexpr bool kWeb = false;
#endif

// Calls `frame` until it returns false. Elsewhere this loops and returns when
// done; in the browser it returns at once and the page calls `frame` once per
// display refresh, so whatever `frame` uses must be owned by it (captured), not
// by the caller's stack. The frame paces itself elsewhere; the page paces it here.
void RunFrameLoop(std::function<bool()> frame);

// The folder whose files outlive the page (the browser build); empty elsewhere,
// where the caller's own rules for such folders apply.
std::filesystem::path PersistentFolder();

// Hands what was written under PersistentFolder() to lasting storage (in the
// background: a reload a moment later still finds the last completed write).
// Nothing to do elsewhere, where files are written through.
void FlushPersistentFiles();

}  // namespace engine::platform
