#include "flow/level/level_manager.h"

#include <algorithm>
#include <limits>

#include "engine/app/app.h"
#include "flow/idle/save_system.h"
#include "flow/managers/input_manager.h"

namespace Game::Scripts::LevelManagement {

namespace {
engine::Prefs& Store() {
    return engine::Engine::Current().GetPrefs();
}

const engine::Template* Draw(const Game::Settings::LevelSettings::TemplateList& pool) {
    if (pool.empty()) return nullptr;
    return pool[static_cast<size_t>(engine::random::Range(0, static_cast<int>(pool.size())))].Get();
}

// Honest play never brings a level counter near the largest int, but a hand-edited
// or damaged store can hold it, and one more would wrap. The counter stops there.
int CountOnFrom(const char* key, int stored) {
    if (stored < std::numeric_limits<int>::max()) return stored + 1;
    engine::log::Warning("level", "stored {} is {}, the largest count it can hold; it stays there", key,
                         stored);
    return stored;
}
}  // namespace

void LevelManager::OnFirstFrame() {
    _levelSettings = Game::Settings::LevelSettings::Current();
    _levelSettings->SortLevelsIfRemoteConfigExist();
    // Levels are shown from 1 and indexed from 0; an index past the list is a
    // level drawn at random.
    _displayingLevelIdx = Game::Scripts::Play::Idle::StoredCount(DisplayingLevelKey, 1, 1);
    LoadLevel(Game::Scripts::Play::Idle::StoredCount(CurrentLevelIndexKey, 0, 0));
}

const engine::Template* LevelManager::ChooseTemplate(int levelIdx) {
    const auto& sorted = _levelSettings->sortedLevelTemplates;
    if (levelIdx < static_cast<int>(sorted.size())) {
        _isLevelRandomly = false;
        return levelIdx >= 0 ? sorted[static_cast<size_t>(levelIdx)].Get() : nullptr;
    }
    _isLevelRandomly = true;
    const auto& pool = _levelSettings->randomLevelTemplates.empty() ? _levelSettings->allLevelTemplates
                                                                    : _levelSettings->randomLevelTemplates;
    if (!_currentLevel) return Draw(pool);
    Game::Settings::LevelSettings::TemplateList others;
    std::copy_if(pool.begin(), pool.end(), std::back_inserter(others),
                 [&](const auto& t) { return t.Get() != _currentTemplate.Get(); });
    // A pool holding only the live level's template has nothing else to offer:
    // the live template is played again rather than nothing.
    return Draw(others.empty() ? pool : others);
}

void LevelManager::LoadLevel(int levelIdx) {
    if (!_levelSettings) _levelSettings = Game::Settings::LevelSettings::Current();
    const engine::Template* chosen = ChooseTemplate(levelIdx);
    engine::World& world = *Owner().GetWorld();
    if (_currentLevel) world.DestroyImmediate(_currentLevel->Owner());
    VantorGame::Managers::InputManager::Instance()->didFirstTouch = false;
    if (!chosen) chosen = Draw(_levelSettings->allLevelTemplates);
    if (!chosen) {
        // A catalogue refused at load has been reported (and stops the game); its
        // stand-in has no templates, which says nothing new.
        if (engine::Assets::Current().ErrorCount() == 0) {
            engine::log::Error("level", "LevelSettings lists no level template to load for index {}", levelIdx);
        }
        return;
    }
    engine::SceneObject& made = world.Instantiate(chosen->Root());
    _currentLevel = made.GetComponent<Level>();
    _currentTemplate = const_cast<engine::Template*>(chosen);
    if (!_currentLevel) {
        engine::log::Error("level", "level template '{}' has no Level component on its root", chosen->Path());
    }
    _currentLevelIdx = levelIdx;
    // A refused value and a failed save are logged by the store; play goes on.
    if (Store().SetInt(CurrentLevelIndexKey, levelIdx)) (void)Store().Save();
    engine::log::Info("level", "loaded level index {} from '{}' ({}), shown as level {}; stored {} = {}",
                      levelIdx, chosen->Path(), _isLevelRandomly ? "random" : "in order", _displayingLevelIdx,
                      CurrentLevelIndexKey, levelIdx);
}

void LevelManager::RestartCurrentLevel() {
    engine::time::StopAll(*this);
    LoadLevel(_currentLevelIdx);
}

void LevelManager::LoadNextLevel() {
    engine::Prefs& prefs = Store();
    const int d = CountOnFrom(DisplayingLevelKey, prefs.GetInt(DisplayingLevelKey, 1));
    _displayingLevelIdx = d;
    const int c = CountOnFrom(CurrentLevelIndexKey, prefs.GetInt(CurrentLevelIndexKey, 0));
    // A refused value and a failed save are logged by the store; play goes on.
    if (prefs.SetInt(DisplayingLevelKey, d) && prefs.SetInt(CurrentLevelIndexKey, c)) (void)prefs.Save();
    LoadLevel(c);
}

void LevelManager::StartCurrentLevelBeforeSuccess() {
    Level* l = CurrentLevel();
    if (!l || l->state == Level::State::BeforeSuccess || !l->hasLevelBeforeSuccess) return;
    l->state = Level::State::BeforeSuccess;
    l->Raise(l->levelEvents.onLevelBeforeSuccess, "onLevelBeforeSuccess");
}

void LevelManager::StartCurrentLevelBeforeFail() {
    Level* l = CurrentLevel();
    if (!l || l->state == Level::State::BeforeFail || !l->hasLevelBeforeFail) return;
    l->state = Level::State::BeforeFail;
    l->Raise(l->levelEvents.onLevelBeforeFail, "onLevelBeforeFail");
}

void LevelManager::SuccessCurrentLevel() {
    Level* l = CurrentLevel();
    if (!l || l->state == Level::State::Succeed) return;
    l->state = Level::State::Succeed;
    l->Raise(l->levelEvents.onLevelSuccess, "onLevelSuccess");
}

void LevelManager::FailCurrentLevel() {
    Level* l = CurrentLevel();
    if (!l || l->state == Level::State::Failed) return;
    l->state = Level::State::Failed;
    l->Raise(l->levelEvents.onLevelFail, "onLevelFail");
}

engine::time::Routine LevelManager::FinishLevelAfter(float delay, Level::State newState) {
    co_await engine::time::WaitSeconds(delay);
    Level* l = CurrentLevel();
    if (!l) co_return;
    l->state = newState;
    if (newState == Level::State::Failed) l->Raise(l->levelEvents.onLevelFail, "onLevelFail");
    if (newState == Level::State::Succeed) l->Raise(l->levelEvents.onLevelSuccess, "onLevelSuccess");
}

namespace {
const bool g_registered =
    engine::reflect::Register<LevelManager>("Game::Scripts::LevelManagement::LevelManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &LevelManager::dontDestroy)
        .Method("RestartCurrentLevel", &LevelManager::RestartCurrentLevel)
        .Method("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("StartCurrentLevelBeforeSuccess", &LevelManager::StartCurrentLevelBeforeSuccess)
        .Method("StartCurrentLevelBeforeFail", &LevelManager::StartCurrentLevelBeforeFail)
        .Method("SuccessCurrentLevel", &LevelManager::SuccessCurrentLevel)
        .Method("FailCurrentLevel", &LevelManager::FailCurrentLevel);
}

}  // namespace Game::Scripts::LevelManagement
