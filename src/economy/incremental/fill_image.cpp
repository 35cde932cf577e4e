/*
 * Counts steps on a badge and animates its fill image. OnCreate sets the closed state and a count
 * of 0, and each OnSelect raises the count and shows the open state. StartFiiling is independent
 * of the count and keeps one tween at a time in _fillTween.
 */
#include "economy/incremental/fill_image.h"

#include <fmt/format.h>

namespace {
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

void FillImage::OnCreate() {
    _step = 0;
    if (stepText) stepText->Owner().SetActive(false);
    SetActive(openImage, false);
    SetActive(closeImage, true);
}

void FillImage::OnSelect() {
    ++_step;
    if (stepText) {
        stepText->Owner().SetActive(true);
        stepText->text = fmt::format("{}", _step);
    }
    SetActive(openImage, true);
    SetActive(closeImage, false);
}

void FillImage::StartFiiling(int startAmount, int finishAmount, float time) {
    // Killing without completing keeps the old tween from jumping to its end value. The handle is
    // cleared at once, so the early return below leaves no dead tween in FillTween().
    if (_fillTween) _fillTween->Kill(/*complete=*/false);
    _fillTween = nullptr;
    if (!fillImage) {
        engine::log::Error("economy", "FillImage on '{}' has no fillImage to fill", Owner().Path());
        return;
    }
    // The tween is given only a getter, a setter and an end value, so the start must already be in
    // the image. StartFiiling(1, 0, 5) sets 1 here and then runs to 0 over 5 seconds.
    fillImage->SetFillAmount(static_cast<float>(startAmount));
    // The lambdas capture this reference instead of the badge, and test it on each call because
    // the image may be destroyed first.
    const engine::Ref<engine::Image> image = fillImage;
    _fillTween = engine::tween::To([image] { return image ? image->FillAmount() : 0.0f; },
                                   [image](float v) {
                                       if (image) image->SetFillAmount(v);
                                   },
                                   static_cast<float>(finishAmount), time);
    _fillTween->SetTarget(&image->Owner()).SetLink(image->Owner());
}

namespace {
const bool g_registered = engine::reflect::Register<FillImage>("FillImage")
                              .Base<engine::Component>()
                              .Field("openImage", &FillImage::openImage)
                              .Field("closeImage", &FillImage::closeImage)
                              .Field("fillImage", &FillImage::fillImage)
                              .Field("stepText", &FillImage::stepText)
                              .Method("OnSelect", &FillImage::OnSelect);
}
