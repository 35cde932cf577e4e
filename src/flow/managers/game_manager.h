// Fixes the frame rate, pauses and resumes play through the time scale, and
// removes a duplicate user-interface event system.
#pragma once

#include <functional>

#include "core/utilities/singleton.h"

namespace VantorGame::Managers {

class GameManager : public VantorGame::Utilities::Singleton<GameManager> {
public:
    void PauseGame();
    // Back to the time scale captured at this manager's first frame.
    void ResumeGame();
    // True when the time scale is exactly 0.
    bool IsPaused() const;
    // With exactly two event systems in the loaded scenes, destroys the second
    // one's object (at the end of the frame).
    void CheckEventSystem();

    // Resumes play after the buff offer or an advertisement: the time scale
    // becomes exactly 1 (not the default captured at the first frame), the next
    // buff-offer countdown starts, and the offer closes.
    void ContinueGame();
    // The buff offer's decline: shows an interstitial advertisement when one is
    // ready, and resumes play at once (ContinueGame) without waiting for it.
    void NoThanks();

    // The steps of ContinueGame and NoThanks that belong to the layers above the
    // flow. Those layers fill them in as their libraries load: the menu flow the
    // countdown and the offer panel, the advertising wrapper the interstitial.
    // A step nobody filled in is skipped.
    struct OfferSteps {
        std::function<void()> startCountdown;    // UIController.Instance.StartContdown()
        std::function<void()> closeOffer;        // MenuManager.Instance.GamePanel.buffsOpener.CloseBuffers()
        std::function<void()> showInterstitial;  // ADManager.instance.ShowInterstitial(none, none)
    };
    static OfferSteps& Steps();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    float _defaultTimeScale = 1;
};

}  // namespace VantorGame::Managers
