// Fixes the frame rate, pauses and resumes play through the time scale, and
// removes a duplicate user-interface event system.
#pragma once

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

    // ContinueGame (resume after the buff offer or an advertisement) and NoThanks
    // (decline the offer) belong here; they arrive with the buff offer and the
    // advertising.

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    float _defaultTimeScale = 1;
};

}  // namespace VantorGame::Managers
