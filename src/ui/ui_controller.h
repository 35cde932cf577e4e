// Writes the level caption, fills the top bar's progress with the current area,
// and runs the buff offer's countdowns: each one fills the countdown bar over a
// whole number of seconds from 30 to 49 of scaled time (so it stands still while
// the game is paused), then opens an offer of three tracks. Several countdowns
// may run at once: each call of StartContdown starts one more (play resumes
// several times around one rewarded advertisement, each time starting one).
#pragma once

#include "core/utilities/singleton.h"
#include "economy/buffs/buff_opener.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "mining/ground_controller.h"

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
    // One level lasts the whole chain of areas, so the progress bar shows the
    // current area: it fills as the area's blocks are counted, and starts again
    // with each area. Written only when it changes.
    void OnFrame() override;

private:

    engine::time::Routine CreateCanvas();

    engine::Ref<Play::MineIdle::GroundController> _ground;
    engine::Ref<Play::MineIdle::Ground> _passedGround;
    int _shownAreas = -1;
    float _shownProgress = -1;
};

}  // namespace Game::Scripts::UI
