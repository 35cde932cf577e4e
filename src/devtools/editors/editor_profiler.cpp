/*
 * Fills the page's labels with device and scene facts whenever it is enabled, and refreshes the
 * frame rate on each frame. Values are stored in members first and then passed to Write, so a page
 * may leave out labels without affecting the rest. The rate is an average over the whole run, so
 * one slow frame late in a session hardly moves it.
 */
#include "devtools/editors/editor_profiler.h"

#include <cmath>

#include "core/utilities/number_format.h"
#include "engine/sdk/device.h"
#include "engine/time/time.h"

namespace Game::Scripts::UI::Editors {

namespace {
void Write(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
}  // namespace

void EditorProfiler::OnEnable() {
    // Without device information the four members keep what they held, empty on a first opening,
    // and their labels are still written. The scene name below does not depend on it.
    if (const engine::DeviceInfo* device = engine::DeviceInfo::TryCurrent()) {
        _deviceModel = device->Model();
        _deviceType = engine::DeviceTypeName(device->Type());
        _deviceName = device->Name();
        _graphicsMemorySize = std::to_string(device->GraphicsMemoryMB());
    }
    _currentScene = Owner().GetWorld()->ActiveScene().Name();
    Write(deviceModelText, _deviceModel);
    Write(deviceTypeText, _deviceType);
    Write(deviceNameText, _deviceName);
    Write(graphicsMemorySizeText, _graphicsMemorySize);
    Write(currentSceneText, _currentScene);
}

void EditorProfiler::OnFrame() {
    const engine::Clock& clock = engine::Clock::Current();
    // Before any game time has passed the quotient has no value: the readout waits.
    if (clock.Time() <= 0) return;
    // Divided as doubles because a float stops holding every whole number past 16,777,216 frames;
    // only the result is narrowed.
    _fps = static_cast<float>(static_cast<double>(clock.FrameCount()) / clock.Time());
    // Only the label is rounded; Fps() keeps the fraction. For example, 1800 frames over 30.5 s
    // give about 59.02, shown as 60.
    Write(fpsText, VantorGame::Utilities::NumberFormat::Format(std::ceil(static_cast<double>(_fps)), "F0"));
}

namespace {
const bool g_registered = engine::reflect::Register<EditorProfiler>("Game::Scripts::UI::Editors::EditorProfiler")
                              .Base<engine::Component>()
                              .Field("deviceModelText", &EditorProfiler::deviceModelText)
                              .Field("deviceTypeText", &EditorProfiler::deviceTypeText)
                              .Field("deviceNameText", &EditorProfiler::deviceNameText)
                              .Field("graphicsMemorySizeText", &EditorProfiler::graphicsMemorySizeText)
                              .Field("currentSceneText", &EditorProfiler::currentSceneText)
                              .Field("fpsText", &EditorProfiler::fpsText);
}

}  // namespace Game::Scripts::UI::Editors
