// The badge under an upgrade-track item: how many steps it counted, and the
// cooldown fill that the skills run on it each time they fire.
#pragma once

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

class FillImage : public engine::Component {
public:
    engine::Ref<engine::SceneObject> openImage;   // shown once a step was counted
    engine::Ref<engine::SceneObject> closeImage;  // shown while none was
    engine::Ref<engine::Image> fillImage;         // the cooldown fill
    engine::Ref<engine::Text> stepText;           // the number of steps counted

    // Counts one step: shows the count and the open picture.
    void OnSelect();
    // Runs the fill from `startAmount` to `finishAmount` over `time` seconds of
    // scaled time (default easing). A fill still running is killed where it is,
    // so the new one starts from `startAmount`.
    void StartFiiling(int startAmount, int finishAmount, float time);

    // Steps counted since the badge was created.
    int Step() const { return _step; }
    // The fill running now, or none.
    const engine::tween::TweenHandle& FillTween() const { return _fillTween; }

protected:
    // Starts closed at creation, not at the first frame: the buff offer hides
    // its items before their first frame, and the restore counts the saved
    // steps meanwhile (a first-frame reset would forget them).
    void OnCreate() override;

private:
    engine::tween::TweenHandle _fillTween;
    int _step = 0;
};
