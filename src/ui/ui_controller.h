// Writes the level caption and keeps the top bar with the chain of areas (see
// OnFrame), and runs the buff offer's countdown: it fills the
// countdown bar over a whole number of seconds from 30 to 49 of scaled time (so
// it stands still while the game is paused), then opens an offer of three
// tracks. One countdown runs at a time: StartContdown starts it afresh. (Play
// resumes several times around one advertisement; had each resume added a
// countdown, offers would open in bursts, one under the advertisement that
// followed a decline.)
#pragma once

#include "core/utilities/singleton.h"
#include "economy/buffs/buff_opener.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "mining/ground_controller.h"

namespace Game::Scripts::UI {

class UIController : public VantorGame::Utilities::Singleton<UIController> {
public:
    // When true, restarting the countdown hides the offer panel instead.
    bool isFinished = false;
    // The countdown bar, filling from empty to full.
    engine::Ref<engine::Image> xPImage;

    // Response to the level's load: the caption for LevelManager.DisplayingLevelIdx,
    // counted on by the areas passed.
    void OnLevelLoad();
    // "LEVEL " and the number, on the game panel (and its progress bar).
    void UpdateLevelIndex(int displayingLevelIndex);
    // Starts the countdown afresh (a running one stops, its bar with it), or
    // with isFinished hides the offer panel.
    void StartContdown();

protected:
    void OnFirstFrame() override;
    // The areas are what a player passes, one level of the level template lasting
    // the whole chain: the caption counts the areas passed on from the displayed
    // level ("LEVEL 2" on the second area), and the progress bar fills as the
    // current area's blocks are counted. Refreshed only when either changes.
    void OnFrame() override;

private:
    void RestartCountdown();
    int AreasPassed() const;
    engine::time::Routine CreateCanvas();

    engine::Ref<Play::MineIdle::GroundController> _ground;
    engine::Ref<Play::MineIdle::Ground> _passedGround;
    int _shownAreas = -1;
    float _shownProgress = -1;
    engine::time::RoutineHandle _countdown;
    engine::tween::TweenHandle _barTween;
};

}  // namespace Game::Scripts::UI
