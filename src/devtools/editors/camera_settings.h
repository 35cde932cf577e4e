// The developer panel's camera page: moves the follow offset of a chosen
// virtual camera step by step and glides the camera to it in scaled time, so
// while the developer pages pause the game the numbers change but the camera
// waits, and glides once time runs again.
#pragma once

#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Editors {

// One axis of the camera offset.
struct Offset {
    std::string offsetName;
    engine::Ref<engine::Text> text;  // shows the value
    float offset = 0;
    static void Describe(engine::reflect::RecordBuilder<Offset>& b);
};

class CameraSettings : public engine::Component {
public:
    float rateOfChange = 1;   // added or taken by one button press
    float smootherSpeed = 5;  // glide rate toward the target offset, per second
    engine::Ref<engine::Text> activeCameraText;
    // Exactly three entries are used: 0 = X, 1 = Y, 2 = Z.
    std::vector<Offset> offsets;
    engine::Vector3 offset{0, 0, 0};  // the target follow offset

    // Chooses the camera to tune (nullptr or a camera without a follow-offset
    // body chooses none): its present follow offset becomes the target.
    void SetVirtualCamera(engine::VirtualCamera* camera);
    // Response form for a camera choice button: the camera on the scene object
    // at `cameraPath` from a root (as World::FindObject takes it), else the one
    // live virtual camera whose path ends in "/" + `cameraPath` (a level's
    // "Cameras/Follow" inside whichever level is loaded). None is chosen, with
    // an error logged, when there is no such camera or more than one.
    void SetVirtualCameraAt(const std::string& cameraPath);
    // Responses: axis `index` (0, 1 or 2) +/- rateOfChange.
    void OnOffsetIncrease(int index);
    void OnOffsetDecrease(int index);
    // Stores nothing: the saved-values store keeps no camera offsets.
    void SaveActiveCameraOffset();

    engine::VirtualCamera* CurrentVirtualCamera() const { return _currentVirtualCamera.Get(); }

protected:
    void OnFrame() override;

private:
    bool HasAxes() const;
    void SetOffsets();
    void UpdateOffset();
    void StepOffset(int index, float by);
    void SmoothTransition();

    engine::Ref<engine::VirtualCamera> _currentVirtualCamera;
    engine::Ref<engine::FollowOffsetBody> _currentTranspose;
};

}  // namespace Game::Scripts::UI::Editors
