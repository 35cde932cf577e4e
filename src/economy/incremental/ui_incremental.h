// One upgrade track on screen: counts the steps bought, shows the level, offers
// a free buy button, and owns the track's values (StandartIncremental). Buying a
// step costs nothing: the price list is read only for its length N, which
// limits how many steps can be bought. Every purchase is saved at once under the
// name of the item's scene object and replayed 0.05 s after the item's creation
// at the next start.
//
// A purchase applies the entry at the incremented count, a restore the entry
// before it, so the two differ (N = price list length, M = valueList length):
//   after k purchases from step 0:  value valueList[k] (k < M), finished when k >= N - 1
//   after restoring saved step S:   value valueList[S - 1] (S - 1 < M), finished when S >= N
// Entry 0 is never applied in a run that starts from step 0, and a track
// restored at N - 1 is open for one more purchase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "economy/incremental/fill_image.h"
#include "economy/incremental/standart_incremental.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::Play::Idle {

class UIIncremental : public engine::Component {
public:
    enum class UpgradeType : std::int32_t {
        Incremental = 0,  // an ordinary item
        Buffs = 1,        // an item the buff offer shows
    };

    engine::Ref<engine::Text> levelText;             // "LVL" and the level number
    engine::Ref<engine::SceneObject> openSprite;     // shown while the track can be bought
    engine::Ref<engine::SceneObject> firstOpenSprite;   // count-type picture of the first level
    engine::Ref<engine::SceneObject> secondOpenSprite;  // count-type picture of later levels
    engine::Ref<FillImage> bottomBufferImage;        // the step badge and cooldown fill
    engine::Ref<engine::Button> buyButton;           // the free buy button (OnClickButton)
    bool isCountType = false;                        // switches between the two count-type pictures
    std::vector<std::int32_t> priceAmountList;       // only its length is used
    bool isFinish = false;                           // no further step can be bought; never cleared
    engine::Ref<engine::SceneObject> adsUI;          // the advertisement control; may be absent
    StandartIncremental standartIncremental;

    // Steps bought (saved); shown as level CurrentStep() + 1.
    int CurrentStep() const { return _currentStep; }
    float GetIncremantalValue() const { return standartIncremental.Value(); }
    UpgradeType Type() const { return _upgradeType; }
    // The save key's identifier: the item's scene-object name, taken at creation.
    const std::string& UniqueId() const { return _uniqueId; }
    // Steps whose value was applied in this run.
    int SettedLoop() const { return _settedLoop; }

    // Buys one step (the buy button's action); nothing once finished. A Buffs
    // item then hands itself to the game panel's offer and plays its "Exit".
    void OnClickButton();
    // The advertisement control's action: with an interstitial ready, shows a
    // rewarded advertisement and grants the step at once; otherwise asks for a
    // rewarded one to load and grants nothing. Either way play resumes
    // (GameManager.ContinueGame), which closes the offer.
    void OnClickAddButton();
    // Re-opens the buy button unless the track is finished (no money is looked at).
    void OnChangeMoneyAmount();
    // The advertisement control instead of the buy button, and back (the buff offer).
    void OpenAdsUI();
    void CloseAdsUI();

    // Scheduled by name 0.05 s after creation: replays the saved steps.
    void StartSet();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct UIIncrementalRegistration;

    // Finishes the track once _settedLoop >= N - 1.
    void SetPriceText();
    // Writes the level; unless isFirst, also counts a step on the badge and
    // applies entry _settedLoop.
    void SetLevelText(bool isFirst);
    void OpenFirstSprite();

    UpgradeType _upgradeType = UpgradeType::Incremental;
    std::string _uniqueId;
    int _currentStep = 0;
    int _settedLoop = 0;
};

}  // namespace Game::Scripts::Play::Idle
