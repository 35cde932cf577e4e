/*
 * Runs one upgrade item through two counters: _currentStep is the level reached, _settedLoop the
 * position up to which values are applied. Creation loads the first from the save, and the delayed
 * StartSet walks the second up to it. A purchase then moves both by one. Replay and purchase share
 * SetLevelText, which applies the entry at _settedLoop, and SetPriceText, which closes the track;
 * they differ in whether the counter moves before or after those calls.
 */
#include "economy/incremental/ui_incremental.h"

#include <fmt/format.h>

#include "economy/buffs/buff_opener.h"
#include "economy/pool/particle_manager.h"
#include "engine/time/time.h"
#include "flow/idle/save_system.h"
#include "flow/managers/game_manager.h"
#include "services/ads/ad_manager.h"
#include "services/feedback/feedback_manager.h"

namespace Game::Scripts::Play::Idle {

namespace {

// Lets a scene leave out pictures and controls: an unset reference is skipped.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void UIIncremental::OnCreate() {
    // The name is the save key, so two items with the same object name share one stored step, and
    // a renamed object no longer finds its old one.
    _uniqueId = Owner().Name();
    // A track's steps run from 0 to one per price (the last purchase finishes
    // it): a stored step beyond that would be counted on to one at a time.
    _currentStep = SaveSystem::Instance()->GetUnitDegree(_uniqueId, 0, static_cast<int>(priceAmountList.size()));
    engine::Scheduler::Current().Schedule(*this, "StartSet", 0.05f);
    OnChangeMoneyAmount();
}

void UIIncremental::OnEnable() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Enter");
}

void UIIncremental::OnDisable() {
    // Undoes OpenAdsUI, so an item switched off during the offer comes back with its buy button
    // showing.
    if (buyButton) buyButton->Owner().SetActive(true);
    SetActive(adsUI, false);
}

void UIIncremental::StartSet() {
    SetPriceText();
    SetLevelText(true);
    // The counter moves after the calls, so a saved step of 2 applies entries 0 and 1 and leaves
    // _settedLoop at 2. The level text reads LVL3 throughout, since _currentStep does not change
    // here.
    while (_settedLoop < _currentStep) {
        SetLevelText(false);
        SetPriceText();
        ++_settedLoop;
    }
    // Has no effect if the replay finished the track, because isFinish is set by then.
    OnChangeMoneyAmount();
}

void UIIncremental::SetPriceText() {
    // The cast comes before the subtraction: an empty list gives -1 and finishes the track at
    // once, where an unsigned size would wrap to a huge limit. One price also finishes it at step
    // 0.
    if (_settedLoop < static_cast<int>(priceAmountList.size()) - 1) return;
    SetActive(openSprite, false);
    if (buyButton) buyButton->SetInteractable(false);
    isFinish = true;
}

void UIIncremental::SetLevelText(bool isFirst) {
    if (levelText) levelText->text = fmt::format("LVL{}", _currentStep + 1);
    if (isFirst) {
        if (isCountType) OpenFirstSprite();
        return;
    }
    // Zero occurs here only for the first replayed step, as a purchase has already incremented the
    // counter. So restoring one step keeps the first picture, while buying one switches to the
    // second.
    if (_settedLoop == 0) {
        if (isCountType) OpenFirstSprite();
    } else if (isCountType) {
        SetActive(firstOpenSprite, false);
        SetActive(secondOpenSprite, true);
    }
    if (bottomBufferImage) bottomBufferImage->OnSelect();
    standartIncremental.SetIncremenntalValue(_settedLoop);
}

void UIIncremental::OpenFirstSprite() {
    SetActive(firstOpenSprite, true);
    SetActive(secondOpenSprite, false);
}

void UIIncremental::OnChangeMoneyAmount() {
    if (isFinish) return;
    if (buyButton) buyButton->SetInteractable(true);
    SetActive(openSprite, true);
}

void UIIncremental::OpenAdsUI() {
    if (buyButton) buyButton->Owner().SetActive(false);
    SetActive(adsUI, true);
}

void UIIncremental::CloseAdsUI() {
    SetActive(adsUI, false);
}

void UIIncremental::OnClickButton() {
    if (isFinish) return;
    // Both counters move before anything is shown or applied. With 5 prices, buying from step 3
    // saves 4, shows LVL5, applies entry 4 and finishes the track, as 4 reaches 5 - 1.
    ++_currentStep;
    ++_settedLoop;
    Services::FeedbackManager::Instance()->GenerateHaptic(Services::HapticType::MediumImpact);
    Game::Scripts::Play::MineIdle::ParticleManager::Instance()->CreateZoneParticle();
    SaveSystem::Instance()->SetUnitDegree(_uniqueId, _settedLoop);
    SetLevelText(false);
    SetPriceText();
    if (_upgradeType == UpgradeType::Buffs) {
        // The callable may be empty or return null; the item is then handed to no one but still
        // plays its exit.
        const auto& offer = BuffOpener::GamePanelOffer();
        if (BuffOpener* opener = offer ? offer() : nullptr) opener->OpenAdsBuffer(*this);
        if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Exit");
    }
}

void UIIncremental::OnClickAddButton() {
    ADManager* ads = ADManager::instance.Get();
    if (ads && ads->ReadyForShow()) {
        // The step is granted at once, whether or not the advertisement is watched to its end.
        ads->ShowRewardedAd({}, {}, {});
        OnClickButton();
    } else if (ads) {
        ads->LoadRewardedAd();
    } else {
        engine::log::Warning("economy", "'{}': no ADManager to show a rewarded advertisement; no step granted",
                             Owner().Path());
    }
    VantorGame::Managers::GameManager::Instance()->ContinueGame();
}

// A struct rather than a free function, so that the header can befriend it and the private
// _upgradeType can be registered.
struct UIIncrementalRegistration {
    static bool Register() {
        using Type = UIIncremental::UpgradeType;
        engine::reflect::RegisterEnum<Type>("UIIncremental.UpgradeType",
                                            {{"Incremental", Type::Incremental}, {"Buffs", Type::Buffs}});
        return engine::reflect::Register<UIIncremental>("Game::Scripts::Play::Idle::UIIncremental")
            .Base<engine::Component>()
            .Field("levelText", &UIIncremental::levelText)
            .Field("openSprite", &UIIncremental::openSprite)
            .Field("firstOpenSprite", &UIIncremental::firstOpenSprite)
            .Field("secondOpenSprite", &UIIncremental::secondOpenSprite)
            .Field("bottomBufferImage", &UIIncremental::bottomBufferImage)
            .Field("buyButton", &UIIncremental::buyButton)
            .Field("isCountType", &UIIncremental::isCountType)
            .Field("priceAmountList", &UIIncremental::priceAmountList)
            .Field("isFinish", &UIIncremental::isFinish)
            .Field("adsUI", &UIIncremental::adsUI)
            .Field("standartIncremental", &UIIncremental::standartIncremental)
            .Field("_upgradeType", &UIIncremental::_upgradeType)
            .Method("OnClickButton", &UIIncremental::OnClickButton)
            .Method("OnClickAddButton", &UIIncremental::OnClickAddButton)
            .Method("OnChangeMoneyAmount", &UIIncremental::OnChangeMoneyAmount)
            .Method("OpenAdsUI", &UIIncremental::OpenAdsUI)
            .Method("CloseAdsUI", &UIIncremental::CloseAdsUI)
            .Method("StartSet", &UIIncremental::StartSet);
    }
};

namespace {
const bool g_registered = UIIncrementalRegistration::Register();
}

}  // namespace Game::Scripts::Play::Idle
