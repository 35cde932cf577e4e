// Writes the level caption, and runs the buff offer's countdowns: each one
// fills the countdown bar over a whole number of seconds from 30 to 49 of
// scaled time (so it stands still while the game is paused), then opens an
// offer of three tracks. Several countdowns may run at once: each call of
// StartContdown starts one more.
#pragma once

#include "core/utilities/singleton.h"
#include "economy/buffs/buff_opener.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::UI {

class UIController : public VantorGame::Utilities::Singleton<UIController> {
public:
    // When true, restarting the countdown hides the offer panel instead.
    bool isFinished = false;
    // The countdown bar, filling from empty to full.
    engine::Ref<engine::Image> xPImage;

    // Response to the level's load: the caption for LevelManager.DisplayingLevelIdx.
    void OnLevelLoad();
    // "LEVEL " and the number, on the game panel (and its progress bar).
    void UpdateLevelIndex(int displayingLevelIndex);
    // Starts one more countdown (a running one goes on), or with isFinished
    // hides the offer panel.
    void StartContdown();

protected:
    void OnFirstFrame() override;

private:
    engine::time::Routine CreateCanvas();
};

}  // namespace Game::Scripts::UI
