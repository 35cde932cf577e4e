/*
 * Fills the pad's image while the player stands on it and asks GroundController for the next
 * levels when the fill completes. Entering and leaving both go through FillTo, which keeps a
 * single tween in _fillTween, so leaving early also cancels the pending completion.
 */
#include "mining/next_level_point.h"

#include "mining/ground_controller.h"

namespace Game::Scripts::Play::MineIdle {

void NextLevelPoint::OnFirstFrame() {
    if (fillImage) {
        fillImage->SetFillAmount(0);
    } else {
        engine::log::Error("mining", "pad '{}' has no fillImage: standing on it does nothing",
                           Owner().Path());
    }
}

engine::tween::TweenHandle& NextLevelPoint::FillTo(float to, float seconds) {
    if (_fillTween) _fillTween->Kill(false);
    _fillTween = nullptr;
    // The empty handle tells OnTriggerEnter that there is no tween to attach a completion to.
    if (!fillImage) return _fillTween;
    const engine::Ref<engine::Image> image = fillImage;
    // The start value is read from the image, so stepping off at 0.4 drains from 0.4.
    _fillTween = engine::tween::To([image] { return image ? image->FillAmount() : 0.0f; },
                                   [image](float v) {
                                       if (image) image->SetFillAmount(v);
                                   },
                                   to, seconds);
    _fillTween->SetTarget(image.Get()).SetLink(image->Owner());
    return _fillTween;
}

void NextLevelPoint::OnTriggerEnter(engine::Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    if (auto& fill = FillTo(1, 1)) fill->OnComplete([] { GroundController::Instance()->OnSetNewLevels(); });
}

void NextLevelPoint::OnTriggerExit(engine::Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    FillTo(0, 0.3f);
}

namespace {
const bool g_registered =
    engine::reflect::Register<NextLevelPoint>("Game::Scripts::Play::MineIdle::NextLevelPoint")
        .Base<engine::Component>()
        .Field("fillImage", &NextLevelPoint::fillImage);
}

}  // namespace Game::Scripts::Play::MineIdle
