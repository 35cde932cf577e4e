/*
 * Moves a level through the start of its life and reports each step as an event. The first frame
 * finds the player and ends in Loaded, and the first touch turns Loaded into Started. The
 * before-success and before-fail responses hand over to LevelManager, which sets the end state and
 * raises the closing event through Raise. The registration at the end makes the fields and
 * responses available by name.
 */
#include "flow/level/level.h"

#include "flow/level/level_manager.h"

namespace Game::Scripts::LevelManagement {

void LevelEvents::Describe(engine::reflect::RecordBuilder<LevelEvents>& b) {
    // Every level raises these in its normal life; the others depend on the
    // level's own choices (or are never raised) and may stay empty.
    b.Field("onLevelLoad", &LevelEvents::onLevelLoad).Required()
        .Field("onLevelUnload", &LevelEvents::onLevelUnload)
        .Field("onLevelStart", &LevelEvents::onLevelStart).Required()
        .Field("onLevelSuccess", &LevelEvents::onLevelSuccess).Required()
        .Field("onLevelBeforeSuccess", &LevelEvents::onLevelBeforeSuccess)
        .Field("onLevelFail", &LevelEvents::onLevelFail).Required()
        .Field("onLevelBeforeFail", &LevelEvents::onLevelBeforeFail);
}

bool Level::IsFinished() const {
    // The two Before states already count as finished, although LevelManager has yet to set the
    // final one.
    return state == State::BeforeSuccess || state == State::Succeed || state == State::BeforeFail ||
           state == State::Failed;
}

void Level::Raise(const engine::Ref<GameEvent>& event, const char* name) const {
    // Callers change the state before raising, so an empty event costs only the broadcast: the
    // level still moves on.
    if (!event) {
        engine::log::Error("level", "level '{}' has no {} event to raise", Name(), name);
        return;
    }
    event->Raise();
}

void Level::OnFirstFrame() {
    state = State::NotLoaded;
    // The player type belongs to the mining play; look it up by name so the
    // level works before and without it.
    _player = nullptr;
    // A failed look-up becomes null here, which skips the search and leaves _player empty.
    if (const auto* type =
            engine::reflect::Registry::Get().FindByName("Game::Scripts::Play::Player").ValueOr(nullptr)) {
        Owner().VisitDepthFirst(false, [&](const engine::SceneObject& o) {
            if (engine::Component* c = o.GetComponent(*type)) {
                _player = c;
                // Returning false ends the walk, so the first match is kept; true carries on to
                // the next object.
                return false;
            }
            return true;
        });
    }
    // Set before the event goes out, so a listener already sees Loaded and can ask for the player.
    state = State::Loaded;
    engine::log::Info("level", "level '{}' loaded", Name());
    Raise(levelEvents.onLevelLoad, "onLevelLoad");
}

void Level::OnFirstTouch() {
    // Only a loaded level can start: a touch that comes too early, or a second one, changes
    // nothing and raises nothing.
    if (state != State::Loaded) return;
    state = State::Started;
    engine::log::Info("level", "level '{}' started", Name());
    Raise(levelEvents.onLevelStart, "onLevelStart");
}

void Level::OnLevelBeforeSuccess() {
    // Works on the manager's current level. A repeat finds Succeed already set, so onLevelSuccess
    // is not raised again.
    LevelManager::Instance()->SuccessCurrentLevel();
}

void Level::OnLevelBeforeFail() {
    LevelManager::Instance()->FailCurrentLevel();
}

namespace {
// The lambda lets one static initialiser make both registrations, with the enum ahead of the class
// whose state field uses it.
const bool g_registered = [] {
    using State = Level::State;
    engine::reflect::RegisterEnum<State>("Level.State", {{"NotLoaded", State::NotLoaded},
                                                         {"Loaded", State::Loaded},
                                                         {"Started", State::Started},
                                                         {"BeforeSuccess", State::BeforeSuccess},
                                                         {"Succeed", State::Succeed},
                                                         {"BeforeFail", State::BeforeFail},
                                                         {"Failed", State::Failed}});
    engine::reflect::Register<Level>("Game::Scripts::LevelManagement::Level")
        .Base<engine::Component>()
        .Field("levelEvents", &Level::levelEvents)
        .Field("hasLevelBeforeSuccess", &Level::hasLevelBeforeSuccess)
        .Field("hasLevelBeforeFail", &Level::hasLevelBeforeFail)
        .Field("state", &Level::state)
        .Method("OnFirstTouch", &Level::OnFirstTouch)
        .Method("OnLevelBeforeSuccess", &Level::OnLevelBeforeSuccess)
        .Method("OnLevelBeforeFail", &Level::OnLevelBeforeFail);
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::LevelManagement
