#include "ui/ui_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "flow/level/level_manager.h"
#include "flow/managers/game_manager.h"
#include "engine/tween/tween.h"
#include "ui/menu_manager.h"

namespace Game::Scripts::UI {

namespace {

using Play::Idle::BuffOpener;

// MenuManager.GamePanel.buffsOpener, reported when the scene lacks it.
BuffOpener* Offer() {
    UI::GamePanel* panel = MenuManager::Instance()->GamePanel();
    BuffOpener* offer = panel ? panel->buffsOpener.Get() : nullptr;
    if (!offer) engine::log::Error("ui", "the game panel has no buffsOpener: no buff offer can open or close");
    return offer;
}

}  // namespace

void UIController::OnFirstFrame() {
    // The chain's controller is a manager of the game scene; scenes without one
    // (a menu, a test bench) keep the plain level caption.
    _ground = engine::World::Current().FindFirst<Play::MineIdle::GroundController>();
    engine::time::Start(*this, CreateCanvas());
}

void UIController::OnFrame() {
    if (!_ground) return;
    if (_ground->Index() != _shownAreas) {
        // The index goes up as the walk to the next area begins; the area left
        // stays current until the walk ends, and shows as not begun meanwhile.
        _passedGround = _shownAreas >= 0 ? _ground->CurrentGround() : nullptr;
        _shownAreas = _ground->Index();
        _shownProgress = -1;
    }
    const Play::MineIdle::Ground* area = _ground->CurrentGround();
    const int total = area ? area->Score() : 0;
    const float progress = area != _passedGround.Get() && _ground->IsCountTaken() && total > 0
                               ? 1.0f - static_cast<float>(std::max(_ground->ScoreAmount(), 0)) / static_cast<float>(total)
                               : 0.0f;
    if (progress == _shownProgress) return;
    _shownProgress = progress;
    if (UI::GamePanel* panel = MenuManager::Instance()->GamePanel()) panel->UpdateProgressBar(progress);
}

void UIController::OnLevelLoad() {
    _shownProgress = -1;  // the menu flow has just set the bar back
    UpdateLevelIndex(LevelManagement::LevelManager::Instance()->DisplayingLevelIdx());
}

void UIController::UpdateLevelIndex(int displayingLevelIndex) {
    const std::string text = fmt::format("LEVEL {}", displayingLevelIndex);
    if (UI::GamePanel* panel = MenuManager::Instance()->GamePanel()) panel->UpdateLevelIndex(text, displayingLevelIndex);
}

void UIController::StartContdown() {
    if (isFinished) {
        if (BuffOpener* offer = Offer()) offer->Owner().SetActive(false);
        return;
    }
    engine::time::Start(*this, CreateCanvas());
}

namespace {
// The bar's own box (the fill's parent, with its label), or the fill alone.
engine::SceneObject* CountdownBar(engine::Image& fill) {
    engine::Transform* box = fill.GetTransform().Parent();
    return box ? &box->Owner() : &fill.Owner();
}
}  // namespace

engine::time::Routine UIController::CreateCanvas() {
    if (xPImage) {
        CountdownBar(*xPImage)->SetActive(true);
        xPImage->SetFillAmount(0);
    }
    const int seconds = engine::random::Range(30, 50);
    if (xPImage) {
        // The bar's tween is not kept: a later countdown's tween writes over it.
        const engine::Ref<engine::Image> bar = xPImage;
        engine::tween::To([bar] { return bar ? bar->FillAmount() : 0.0f; },
                          [bar](float v) {
                              if (bar) bar->SetFillAmount(v);
                          },
                          1.0f, static_cast<float>(seconds))
            ->SetTarget(&bar->Owner())
            .SetLink(bar->Owner());
    }
    if (BuffOpener* offer = Offer()) offer->CloseBuffers();
    co_await engine::time::WaitSeconds(static_cast<float>(seconds));
    if (BuffOpener* offer = Offer()) {
        offer->Owner().SetActive(true);
        offer->SetBuffers(3, false);
        // Every track bought to its end: no countdown starts again, and a full
        // bar that leads nowhere would stay on screen.
        if (offer->IsAllBuffsFinished() && xPImage) CountdownBar(*xPImage)->SetActive(false);
    }
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<UIController>("Game::Scripts::UI::UIController")
        .Base<engine::Component>()
        .Field("dontDestroy", &UIController::dontDestroy)
        .Field("isFinished", &UIController::isFinished)
        .Field("xPImage", &UIController::xPImage)
        .Method("OnLevelLoad", &UIController::OnLevelLoad)
        .Method("UpdateLevelIndex", &UIController::UpdateLevelIndex)
        .Method("StartContdown", &UIController::StartContdown);
    // Resuming play after the offer (the flow's GameManager.ContinueGame) starts
    // the next countdown and closes the offer.
    auto& steps = VantorGame::Managers::GameManager::Steps();
    steps.startCountdown = [] { UIController::Instance()->StartContdown(); };
    steps.closeOffer = [] {
        if (BuffOpener* offer = Offer()) offer->CloseBuffers();
    };
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::UI
