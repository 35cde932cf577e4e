// The buff offer: when a countdown ends, the game pauses and a row of three
// upgrade-track items is offered. The player takes one for free; the items left
// then slide to two fixed places and each offers itself for a rewarded
// advertisement, and a decline button fades in 6 s after the pick. Resuming
// (GameManager.ContinueGame) closes the offer.
//
// Everything that moves while the offer is open runs in real time, because the
// game's time scale is 0 then: the slides, the picked item's exit, the decline
// button's delay.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "economy/incremental/ui_incremental.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::Play::Idle {

class BuffOpener : public engine::Component {
public:
    // Every item that can be offered, each once.
    std::vector<engine::Ref<UIIncremental>> buffList;
    // The decline button (its action GameManager.NoThanks), with its own animator.
    engine::Ref<engine::SceneObject> noThanksButton;
    // The backdrop behind an open offer.
    engine::Ref<engine::SceneObject> backGround;
    // Where the two items left after a pick move to (entries 0 and 1).
    std::vector<engine::Ref<engine::Transform>> pointsList;
    // Already-chosen marks used while an offer is drawn; every buffList item is
    // in it (false) once CloseAll has run.
    std::map<const UIIncremental*, bool> selectedDictionary;

    // Draws an offer of `openCount` distinct unfinished items, shows it and
    // pauses the game (time scale 0). With every item finished it shows nothing
    // and leaves the game running. With fewer unfinished items than
    // `openCount`, the offer holds just those.
    void SetBuffers(int openCount, bool isAds);
    // Shows the backdrop and the drawn items: with isAds their advertisement
    // controls and the decline button, else their free buy buttons.
    void OpenRelatedBuffers(bool isAds);
    // A Buffs item was bought (it has counted its step): the offer turns into
    // its advertisement stage.
    void OpenAdsBuffer(UIIncremental& incremental);
    // Closes the offer; the time scale is left alone.
    void CloseBuffers();
    // The first reset (scheduled by name one tiny step after the first frame).
    void CloseAll();

    // The items of the current offer, in offer order (left to right after a pick).
    const std::vector<engine::Ref<UIIncremental>>& SelectedList() const { return _selectedList; }

    // The game panel's offer (MenuManager.GamePanel.buffsOpener), where a bought
    // Buffs item hands itself over. The menu flow lives one library up and
    // installs the lookup as it loads; until then there is none.
    static std::function<BuffOpener*()>& GamePanelOffer();

    // Every item of buffList is finished (an empty list counts as finished).
    bool IsAllBuffsFinished() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    // Draws one item; true when it must draw again (the item was taken or finished).
    bool SelectElement();
    void FindLayout();
    // Real time: shows the decline button at scale 0, hides the picked item
    // after 1 s, and lets the decline button appear 5 s later.
    engine::time::Routine CloseItemCoroutine(engine::Ref<engine::SceneObject> closeObject);
    // Real time: moves _selectedList[index] to pointsList[index] over `time` seconds.
    engine::time::Routine SmoothLerp(float time, int index);

    std::vector<engine::Ref<UIIncremental>> _selectedList;
    engine::Ref<engine::HorizontalLayoutGroup> _horizontalLayout;
    engine::time::RoutineHandle _noThanksCoroutine;
};

}  // namespace Game::Scripts::Play::Idle
