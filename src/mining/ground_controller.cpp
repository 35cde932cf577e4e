/*
 * Moves the play along the chain of areas. At the start InstantiateLevel makes the saved area
 * current, waits half a second, prepares the next one and takes the block count. Block deaths then
 * lower that count until the pad is shown. OnSetNewLevels saves the next index and walks the
 * player over with tweens; when the walk ends, MovePlatform shifts the world and
 * CreateNewGroundArea moves the chain on by one, in that order. The player's limits and forward
 * speed are shared through GameSettings and change during the walk.
 */
#include "mining/ground_controller.h"

#include <limits>

#include <fmt/format.h>

#include "core/settings/game_settings.h"
#include "engine/assets/assets.h"
#include "engine/tween/tween.h"
#include "flow/idle/save_system.h"
#include "flow/level/level_manager.h"
#include "mining/player.h"

namespace Game::Scripts::Play::MineIdle {

using engine::Vector3;
using Game::Scripts::LevelManagement::LevelManager;
using Game::Settings::GameSettings;

namespace {

// The cycle position of an area index (a negative saved index still lands in the cycle).
int Cycle(int index) {
    // The remainder in C++ takes the sign of the dividend, hence the added count: -1 gives -1,
    // then 12, and stays 12, while 13 gives 0.
    return ((index % GroundController::kAreaCount) + GroundController::kAreaCount) %
           GroundController::kAreaCount;
}

std::string AreaPath(int k) {
    return fmt::format("Levels/{}", k);
}

Player* LevelPlayer() {
    const auto* level = LevelManager::Instance()->CurrentLevel();
    // The result is null without a level, and also when the level's player is not a Player.
    return level ? dynamic_cast<Player*>(level->player()) : nullptr;
}

}  // namespace

Ground* GroundController::LoadArea(int k) {
    const std::string path = AreaPath(k);
    // A missing or malformed template is a data error, reported by the loader.
    auto area = engine::Assets::Current().Load<engine::Template>(path);
    if (!area) return nullptr;
    engine::SceneObject& made = engine::World::Current().Instantiate((*area)->Root());
    auto* ground = made.GetComponent<Ground>();
    if (!ground) {
        engine::log::Error("mining", "{}: the root of the area template carries no Ground", path);
        // The copy already stands in the world, so it is taken out again before null is returned.
        engine::World::Current().DestroyImmediate(made);
    }
    return ground;
}

void GroundController::OnFirstFrame() {
    // Areas are counted from 0; the count goes on past the last area, which cycles.
    _index = Game::Scripts::Play::Idle::SaveSystem::Instance()->GetUnitDegree(uniqueId, 0,
                                                                              std::numeric_limits<int>::max());
    engine::time::Start(*this, InstantiateLevel());
}

// With areas 3, 4 and 5 as old, current and new, area 3 is destroyed, 4 becomes old and 5 current.
// The argument matters only when no area has been prepared, as at the start.
void GroundController::ShiftAreas(int a) {
    if (_oldGround) engine::World::Current().Destroy(_oldGround->Owner());
    if (_currentGround) _oldGround = _currentGround;
    if (_newGround) {
        // _newGround still refers to this same area afterwards; both callers replace it with the
        // area they load next.
        _currentGround = _newGround;
    } else {
        _currentGround = LoadArea(a);
        if (_currentGround) _currentGround->StartCalculation();
    }
    // Until CalculateScoreAmount runs for the new current area, its deaths are taken off the
    // area's own count.
    _isCountTaken = false;
    _diedBeforeCount = 0;
}

engine::time::Routine GroundController::InstantiateLevel() {
    const int a = Cycle(_index);
    const int n = (a + 1) % kAreaCount;
    ShiftAreas(a);
    if (!_currentGround) co_return;
    _currentGround->OpenHole();
    engine::log::Info("mining", "area {} is current (area index {})", AreaPath(a), _index);
    // The hole is already open, so blocks can die during this wait; ChangeScoreAmount keeps those
    // deaths out of the count taken below.
    co_await engine::time::WaitSeconds{0.5f};
    if (!_currentGround) co_return;  // gone with its scene meanwhile
    _newGround = LoadArea(n);
    if (_newGround) {
        _newGround->StartCalculation();
        if (_currentGround->instantiatePoint) {
            _newGround->GetTransform().SetPosition(_currentGround->instantiatePoint->Position());
        }
        engine::log::Info("mining", "area {} is prepared behind it", AreaPath(n));
    }
    CalculateScoreAmount();
    SetClampValues(false);
}

void GroundController::CreateNewGroundArea() {
    const int a = Cycle(_index);
    const int n = (a + 1) % kAreaCount;
    ShiftAreas(a);
    if (!_currentGround) return;
    _newGround = LoadArea(n);
    if (_newGround) _newGround->StartCalculation();
    _currentGround->OpenHole();
    // MovePlatform has already brought the current area to z = 0, so its instantiatePoint gives
    // the place in the shifted world.
    if (_newGround && _currentGround->instantiatePoint) {
        _newGround->GetTransform().SetPosition(_currentGround->instantiatePoint->Position());
    }
    CalculateScoreAmount();
    SetClampValues(false);
    engine::log::Info("mining", "area {} is current (area index {}), area {} is prepared behind it",
                      AreaPath(a), _index, AreaPath(n));
}

void GroundController::CalculateScoreAmount() {
    if (!_currentGround) return;
    _scoreAmount = _currentGround->Score();
    _isCountTaken = true;
    // Every block died before the count could be taken: the area is cleared all the same.
    if (_scoreAmount == 0 && _diedBeforeCount > 0) _currentGround->ActivateNextLevelPoint();
}

void GroundController::ChangeScoreAmount() {
    if (!_currentGround) return;
    // With 40 blocks and 2 deaths before the count, the area's score drops to 38 and 38 is what
    // the controller takes. The number of deaths tells an area emptied this early from one that
    // had no blocks registered.
    if (!_isCountTaken) {
        _currentGround->SetScore(_currentGround->Score() - 1);
        ++_diedBeforeCount;
        return;
    }
    const int before = _scoreAmount--;
    // Only the step from 1 to 0 shows the pad; further deaths take the count below zero without
    // showing it again.
    if (before == 1) _currentGround->ActivateNextLevelPoint();
}

void GroundController::SetClampValues(bool isPassing) {
    GameSettings& settings = *GameSettings::Current();
    if (_currentGround) {
        settings.playerTransformClampX = _currentGround->clampX;
        settings.playerTransformClampZ = _currentGround->clampZ;
    }
    // Written after the area's own limits so that it replaces them for the walk.
    // CreateNewGroundArea sets the limits of the area reached.
    if (isPassing) {
        settings.playerTransformClampX = {-100, 100};
        settings.playerTransformClampZ = {-100, 100};
    }
}

void GroundController::OnSetNewLevels() {
    if (_currentGround && _currentGround->holeMovemment) _currentGround->holeMovemment->CloseHole();
    InstantiateNewAreas();
}

void GroundController::InstantiateNewAreas() {
    Player* player = LevelPlayer();
    // These are checked before the index is raised, so a refused move leaves the index and the
    // save as they were.
    if (!_currentGround || !_newGround || !_newGround->startPoint || !player) {
        engine::log::Error("mining",
                           "no move to the next area: it needs the current and the prepared area, the "
                           "prepared area's startPoint and the live level's player");
        return;
    }
    // The largest count stays where it is rather than wrapping round to negative.
    if (_index < std::numeric_limits<int>::max()) ++_index;
    // Saved before the walk starts, so a run that ends in the middle of it resumes at the next
    // area.
    Game::Scripts::Play::Idle::SaveSystem::Instance()->SetUnitDegree(uniqueId, _index);
    engine::log::Info("mining", "on to the next area: saved area index {}", _index);
    SetClampValues(true);
    if (_currentGround->holeMovemment) _currentGround->holeMovemment->CloseHole();
    GameSettings& settings = *GameSettings::Current();
    // Kept by the completion callback, which puts it back; the forward speed is 0 until then.
    const float speed = settings.thirdPersonForwardSpeed;
    settings.thirdPersonForwardSpeed = 0;

    const Vector3 p = _newGround->startPoint->Position();
    engine::Transform& walker = player->GetTransform();
    const Vector3 from = walker.Position();
    auto sequence = engine::tween::NewSequence();
    player->OnPassingArea();
    // The walk has two legs at the player's present height: 0.7 s sideways to x = 0, then 2 s to
    // the start point.
    sequence->Append(engine::tween::Move(walker, {0, from.y, from.z}, 0.7f));
    auto onto = engine::tween::Move(walker, {p.x, from.y, p.z}, 2.0f);
    const engine::Ref<GroundController> self(this);
    const engine::Ref<Player> walking(player);
    onto->OnComplete([self, walking, speed] {
        if (walking) walking->OnPassedLevel();
        // Restored before the test of self, so the speed comes back even if the controller is gone
        // by then.
        GameSettings::Current()->thirdPersonForwardSpeed = speed;
        if (!self) return;
        // Must come before CreateNewGroundArea, which makes the area walked onto current and loads
        // another as _newGround.
        self->MovePlatform();
        self->CreateNewGroundArea();
    });
    sequence->Append(onto);
}

// If the new area stands at z = 60, it goes to 0 and the current area and the level both move by
// -60, which keeps their distances. The old area is left out because ShiftAreas destroys it right
// afterwards.
void GroundController::MovePlatform() {
    if (!_newGround) return;
    engine::Transform& next = _newGround->GetTransform();
    const Vector3 at = next.Position();
    const float z = at.z;
    next.SetPosition({at.x, at.y, 0});
    if (_currentGround) _currentGround->GetTransform().Translate({0, 0, -z}, engine::Space::World);
    if (auto* level = LevelManager::Instance()->CurrentLevel()) {
        level->GetTransform().Translate({0, 0, -z}, engine::Space::World);
    }
}

namespace {
const bool g_registered =
    engine::reflect::Register<GroundController>("Game::Scripts::Play::MineIdle::GroundController")
        .Base<engine::Component>()
        .Field("dontDestroy", &GroundController::dontDestroy)
        .Method("ChangeScoreAmount", &GroundController::ChangeScoreAmount)
        .Method("OnSetNewLevels", &GroundController::OnSetNewLevels);
}

}  // namespace Game::Scripts::Play::MineIdle
