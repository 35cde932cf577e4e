// sdk: the platform services a phone game talks to, standing in on this desktop.
// This header gathers them; each service has its own header, which says more.
//
// Services. Each is an interface reachable as T::Current() (the newest live
// instance, see Installed in base.h), a desktop implementation that really
// works on this machine, and a double that tests script:
//   ads.h        AdMediation: key, start-up, interstitial and rewarded ads by ad
//                unit id, notifications.    DesktopAdNetwork / ScriptedAdNetwork
//   analytics.h  Analytics: start-up.       DesktopAnalytics / ScriptedAnalytics
//   social.h     Social: start-up, activation, hide-or-show-game requests.
//                                           DesktopSocial / ScriptedSocial
//   haptics.h    Haptics: one pulse of a kind, every pulse recorded.
//                                           DesktopHaptics (SDL rumble) / RecordingHaptics
//   device.h     DeviceInfo: unique id, model, type, name, graphics memory.
//                                           DesktopDeviceInfo / FixedDeviceInfo
//   console.h    DebugConsole: the engine log in a ring buffer, shown as a Dear
//                ImGui window over the game. Its logic needs no window, so tests
//                use it as is.
// Components (registered for data files): feedback.h's Feedback,
// HapticFeedback, ScalePunchFeedback and FeedbackPlayer; showcase.h's two
// helpers for sample scenes, AdShowcase and DebugConsoleOpener.
// platform.h: the Platform owns one desktop implementation of each service
// (the engine owns the Platform), advances the current ones once a frame, draws
// the ad overlay through render's 2D canvas and the console with Dear ImGui's
// OpenGL 3 renderer (a raw-GL overlay), and hands them the frame's taps.
//
// Timing. Everything runs on the main thread. Calls into a service only record
// a request; what follows (start-up ending, an ad loading, a notification) is
// delivered from Update, which the frame loop calls with real seconds, so
// services keep working while the game's time scale is 0 (the game pauses
// while an ad shows). Work asked for inside a notification runs from the next
// Update on, never inside the call that asked for it.
//
// Settings (settings.h). AdSettings ("AdSettings" under data/) holds the SDK
// key, the two ad unit ids and the desktop network's behaviour;
// PlatformSettings ("PlatformSettings") the start-up outcomes of analytics and
// social and the device id. Both are optional (defaults stand in) and the
// environment overrides them (see each type). The SDK key is never logged.
//
// Virtual cameras and splines are engine modules of their own: engine/camera
// and engine/spline.
#pragma once

#include "engine/sdk/ads.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/console.h"
#include "engine/sdk/device.h"
#include "engine/sdk/feedback.h"
#include "engine/sdk/haptics.h"
#include "engine/sdk/platform.h"
#include "engine/sdk/settings.h"
#include "engine/sdk/showcase.h"
#include "engine/sdk/social.h"
