// Owns the one live level: picks the template for a level index, instantiates it
// in place of the previous one, and keeps the level index and the displayed level
// number across launches.
#pragma once

#include "core/utilities/singleton.h"
#include "engine/time/time.h"
#include "flow/level/level.h"
#include "flow/level/level_settings.h"

namespace Game::Scripts::LevelManagement {

// The same three values as the manager keeps; nothing reads or writes it.
struct LevelData {
    std::int32_t currentLevelIndex = 0;
    std::int32_t displayLevelIndex = 1;
    bool isLevelRandomly = false;
};

class LevelManager : public VantorGame::Utilities::Singleton<LevelManager> {
public:
    static constexpr const char* CurrentLevelIndexKey = "CurrentLevelIndex";
    static constexpr const char* DisplayingLevelKey = "DisplayingLevel";

    bool IsLevelRandomly() const { return _isLevelRandomly; }
    Level* CurrentLevel() const { return _currentLevel.Get(); }
    int CurrentLevelIdx() const { return _currentLevelIdx; }
    int DisplayingLevelIdx() const { return _displayingLevelIdx; }

    // Loads the level for `levelIdx`: an entry of the fixed order, or past its end
    // a random draw (never the template of the live level while another is left).
    void LoadLevel(int levelIdx);
    void RestartCurrentLevel();
    void LoadNextLevel();

    void StartCurrentLevelBeforeSuccess();
    void StartCurrentLevelBeforeFail();
    void SuccessCurrentLevel();
    void FailCurrentLevel();
    // A timed routine for the caller to start on this manager: after `delay`
    // scaled seconds, sets the live level's state without a guard.
    engine::time::Routine FinishLevelAfter(float delay, Level::State newState);

protected:
    void OnFirstFrame() override;

private:
    const engine::Template* ChooseTemplate(int levelIdx);

    bool _isLevelRandomly = false;
    engine::Ref<Level> _currentLevel;
    engine::Ref<engine::Template> _currentTemplate;  // what the live level was made from
    int _currentLevelIdx = 0;
    int _displayingLevelIdx = 1;
    engine::Ref<Game::Settings::LevelSettings> _levelSettings;
};

}  // namespace Game::Scripts::LevelManagement
