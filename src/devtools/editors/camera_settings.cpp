/*
 * Tunes the follow offset of one chosen virtual camera. Choosing a camera copies its present
 * offset into offset, the target, and into the three rows of offsets that the page shows. A button
 * press changes one row, and UpdateOffset rebuilds the target from all three. OnFrame then moves
 * the camera part of the way to the target, so the steps themselves never touch the camera.
 */
#include "devtools/editors/camera_settings.h"

#include <algorithm>

#include "core/utilities/number_format.h"
#include "engine/time/time.h"

namespace Game::Scripts::UI::Editors {

using VantorGame::Utilities::NumberFormat::Format;

namespace {
constexpr size_t kAxes = 3;
void Show(const engine::Ref<engine::Text>& label, float value) {
    // The only culture is the invariant one, so "{0}" and the culture-free form agree.
    if (label) label->text = Format(value, "");
}
}  // namespace

// The camera and its body are kept or dropped together: without a body _currentVirtualCamera is
// cleared too, and SmoothTransition then does nothing. A null camera clears the choice without an
// error.
void CameraSettings::SetVirtualCamera(engine::VirtualCamera* camera) {
    _currentVirtualCamera = camera;
    _currentTranspose = camera ? camera->Body() : nullptr;
    if (!_currentTranspose) {
        if (camera) engine::log::Error("devtools", "camera page: '{}' has no follow-offset body", camera->Owner().Path());
        _currentVirtualCamera = nullptr;
        return;
    }
    // Starting the target at the camera's own offset keeps the camera still until a button is
    // pressed.
    offset = _currentTranspose->Offset();
    if (activeCameraText) activeCameraText->text = camera->Owner().Name();
    SetOffsets();
}

// The exact path is tried first; the search also runs when an object is found there but carries no
// virtual camera. Both error cases return before SetVirtualCamera, so an earlier choice stays in
// force.
void CameraSettings::SetVirtualCameraAt(const std::string& cameraPath) {
    engine::World& world = *Owner().GetWorld();
    engine::SceneObject* object = world.FindObject(cameraPath);
    engine::VirtualCamera* camera = object ? object->GetComponent<engine::VirtualCamera>() : nullptr;
    if (!camera) {
        // The game's cameras live inside the level instance, whose root name is
        // the level's: the live camera whose path ends in `cameraPath` is meant.
        const std::string tail = "/" + cameraPath;
        std::vector<engine::VirtualCamera*> found;
        for (engine::VirtualCamera* live : world.Live<engine::VirtualCamera>()) {
            // The leading slash in the tail makes whole path parts match: "Cameras/Follow" fits
            // "Level/Cameras/Follow" but not "Level/OldCameras/Follow".
            if (live->Owner().Path().ends_with(tail)) found.push_back(live);
        }
        if (found.size() > 1) {
            engine::log::Error("devtools", "camera page: {} live virtual cameras end in '{}' ('{}', '{}' ...)",
                               found.size(), cameraPath, found[0]->Owner().Path(), found[1]->Owner().Path());
            return;
        }
        camera = found.empty() ? nullptr : found.front();
    }
    if (!camera) {
        engine::log::Error("devtools", "camera page: no virtual camera at '{}'", cameraPath);
        return;
    }
    SetVirtualCamera(camera);
}

// Guards the code that indexes offsets up to 2, since the list comes from data and may be shorter.
// Entries past the third are ignored.
bool CameraSettings::HasAxes() const {
    if (offsets.size() >= kAxes) return true;
    engine::log::Error("devtools", "'{}': the camera page needs three offsets (X, Y, Z), it has {}", Owner().Path(),
                       offsets.size());
    return false;
}

void CameraSettings::SetOffsets() {
    if (!HasAxes()) return;
    for (size_t i = 0; i < kAxes; ++i) {
        offsets[i].offset = offset[static_cast<int>(i)];
        Show(offsets[i].text, offsets[i].offset);
    }
}

// Checks the row count and the index before touching anything, so a refused press leaves both the
// rows and the target unchanged. With no camera chosen the numbers still step, until the next
// choice overwrites them.
void CameraSettings::StepOffset(int index, float by) {
    if (!HasAxes()) return;
    if (index < 0 || static_cast<size_t>(index) >= kAxes) {
        engine::log::Error("devtools", "'{}': camera offset index {} is not 0, 1 or 2", Owner().Path(), index);
        return;
    }
    Offset& axis = offsets[static_cast<size_t>(index)];
    axis.offset += by;
    Show(axis.text, axis.offset);
    UpdateOffset();
}

void CameraSettings::OnOffsetIncrease(int index) {
    StepOffset(index, rateOfChange);
}

void CameraSettings::OnOffsetDecrease(int index) {
    StepOffset(index, -rateOfChange);
}

// Reads three rows unchecked; StepOffset calls it only after HasAxes has passed.
void CameraSettings::UpdateOffset() {
    offset = {offsets[0].offset, offsets[1].offset, offsets[2].offset};
}

void CameraSettings::SaveActiveCameraOffset() {}

void CameraSettings::OnFrame() {
    SmoothTransition();
}

void CameraSettings::SmoothTransition() {
    if (!_currentVirtualCamera || !_currentTranspose) return;
    // The fraction of the remaining distance covered this frame. With speed 5 and a frame of 0.02
    // s it is 0.1, so a gap of 10 shrinks to 9, then 8.1. The upper clamp stops a long frame from
    // overshooting: from 0.2 s on, the camera lands on the target. A frame time of 0 moves
    // nothing.
    const float f = std::clamp(smootherSpeed * engine::Clock::Current().DeltaTime(), 0.0f, 1.0f);
    const engine::Vector3 now = _currentTranspose->Offset();
    _currentTranspose->SetOffset(now + (offset - now) * f);
}

void Offset::Describe(engine::reflect::RecordBuilder<Offset>& b) {
    b.Field("offsetName", &Offset::offsetName).Field("text", &Offset::text).Field("offset", &Offset::offset);
}

namespace {
// The registered method "SetVirtualCamera" is the path form, SetVirtualCameraAt; the pointer form
// is for code only.
const bool g_registered = engine::reflect::Register<CameraSettings>("Game::Scripts::UI::Editors::CameraSettings")
                              .Base<engine::Component>()
                              .Field("rateOfChange", &CameraSettings::rateOfChange)
                              .Field("smootherSpeed", &CameraSettings::smootherSpeed)
                              .Field("activeCameraText", &CameraSettings::activeCameraText)
                              .Field("offsets", &CameraSettings::offsets)
                              .Field("offset", &CameraSettings::offset)
                              .Method("SetVirtualCamera", &CameraSettings::SetVirtualCameraAt)
                              .Method("OnOffsetIncrease", &CameraSettings::OnOffsetIncrease)
                              .Method("OnOffsetDecrease", &CameraSettings::OnOffsetDecrease)
                              .Method("SaveActiveCameraOffset", &CameraSettings::SaveActiveCameraOffset);
}

}  // namespace Game::Scripts::UI::Editors
