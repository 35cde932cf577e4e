#include "autoplay/autopilot.h"

#include <malloc.h>

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "core/settings/game_settings.h"
#include "economy/buffs/buff_opener.h"
#include "economy/incremental/incremental_controller.h"
#include "engine/base/sanitizers.h"
#include "engine/input/input.h"
#include "engine/sdk/ads.h"
#include "engine/sdk/platform.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "flow/level/level_manager.h"
#include "flow/managers/input_manager.h"
#include "mining/blocks.h"
#include "mining/bullet.h"
#include "mining/ground_controller.h"

namespace Autoplay {

using engine::Vector2;
using engine::Vector3;
using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::GroundController;

namespace {

// Finger ids of the pilot's two fingers: one taps to start, one holds the stick.
constexpr std::int64_t kTapFinger = 901;
constexpr std::int64_t kStickFinger = 902;
// Real seconds past an advertisement's own length after which it is closed anyway.
constexpr double kAdPatience = 3;
// Real seconds between two taps (a button that did not take one is tried again).
constexpr double kTapEvery = 0.5;
// Closer than this to its target (in x-z) the character stands still.
constexpr float kThere = 0.2f;
// Closer than this it eases off the stick, so it does not overshoot.
constexpr float kSlowDown = 1.0f;
// Half the width of the ring of places from which the blades reach a block.
constexpr float kBand = 0.2f;
// How far past the area's edge a dead block may lie and still be swallowed by
// the opening round a character standing at the edge.
constexpr float kSwallow = 0.9f;
// Where it stands off a living block when the character has no blades.
constexpr float kNoBlades = 1.5f;
// A dead block higher than this (its centre) has not gone into the opening yet.
constexpr float kOnTheGround = -0.3f;

#if defined(ENGINE_ADDRESS_SANITIZER)
// The sanitizer runtime's count of live heap bytes (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program's heap holds for live allocations: what would grow if
// something leaked while it ran (the sanitizer's allocator keeps its own count).
std::size_t HeapInUse() {
#if defined(ENGINE_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // The browser's C library has only the older call (int counts; its heap stays under 2 GB).
    return static_cast<std::size_t>(mallinfo().uordblks);
#else
    return mallinfo2().uordblks;
#endif
}

template <class T>
T* FirstLive() {
    for (T* t : engine::World::Current().Live<T>()) return t;
    return nullptr;
}

engine::Component* Player() {
    auto* levels = FirstLive<Game::Scripts::LevelManagement::LevelManager>();
    auto* level = levels ? levels->CurrentLevel() : nullptr;
    return level ? level->player() : nullptr;
}

engine::Joystick* Stick() {
    if (auto* input = FirstLive<VantorGame::Managers::InputManager>()) {
        if (engine::Joystick* j = input->joystick.Get(); j && j->IsActiveAndEnabled()) return j;
    }
    return FirstLive<engine::Joystick>();
}

// The stick's rectangle on the screen (the background's when it has one).
std::optional<engine::Rect> StickRect(engine::Joystick& stick) {
    engine::RectTransform* rect = stick.background.Get();
    if (!rect) rect = stick.GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    return rect->ScreenRect();
}

int StepsOnTracks() {
    using Game::Scripts::Play::Idle::IncrementalController;
    auto* tracks = FirstLive<IncrementalController>();
    if (!tracks) return 0;
    int sum = 0;
    for (const auto* track : {&tracks->sawSize, &tracks->speedIncremental, &tracks->holeSizeAmount,
                              &tracks->powerIncremental, &tracks->bombIncremental, &tracks->drillIncremental,
                              &tracks->shockwaveIncremental}) {
        if (*track) sum += tracks->CurrentStep(*track);
    }
    return sum;
}

std::vector<Blocks*> LivingBlocks(Ground& area) {
    std::vector<Blocks*> out;
    for (Blocks* b : area.Owner().GetComponentsInChildren<Blocks>()) {
        if (!b->isKilled && !b->isClone) out.push_back(b);
    }
    return out;
}

float Across(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// How far from the character its blades cut: the farthest blade of its ring.
float BladeReach(const engine::Component& player) {
    float reach = 0;
    for (const auto* blade : player.Owner().GetComponentsInChildren<Game::Scripts::Play::MineIdle::Bullet>()) {
        if (blade->type == Game::Scripts::Play::MineIdle::BulletType::Saw)
            reach = std::max(reach, Across(blade->GetTransform().Position(), player.GetTransform().Position()));
    }
    return reach > 0 ? reach : kNoBlades;
}

}  // namespace

std::string Summary(const Tally& t) {
    return fmt::format("areas passed {}, blocks destroyed {}, offers taken {}, steps bought {}", t.areasPassed,
                       t.blocksDestroyed, t.offersTaken, t.stepsBought);
}

Autopilot* Autopilot::Find() { return FirstLive<Autopilot>(); }

void Autopilot::OnFirstFrame() {
    nextLog_ = engine::Clock::Current().Time();
    // It plays as on a phone: its fingers are touches, not a mouse.
    engine::Input::Current().SetTouchSupported(true);
}

void Autopilot::OnFrame() {
    Observe();
    Drive(Decide());
    Report();
}

void Autopilot::OnDisable() {
    engine::Input& input = engine::Input::Current();
    lastTap_ = -kTapEvery;
    if (finger_ == Finger::Tapping) input.InjectTouchUp(kTapFinger);
    if (finger_ == Finger::OnStick) input.InjectTouchUp(kStickFinger);
    finger_ = Finger::Up;
}

Vector2 Autopilot::Decide() {
    auto* areas = FirstLive<GroundController>();
    Ground* area = areas ? areas->CurrentGround() : nullptr;
    engine::Component* player = Player();
    // While the character is walked to the next area the stick does nothing.
    if (!area || !player || Game::Settings::GameSettings::Current()->thirdPersonForwardSpeed <= 0) return {0, 0};
    const Vector3 at = player->GetTransform().Position();
    const double now = engine::Clock::Current().Time();

    // Where to go, and how far from it to stand: on the pad, on a dead block
    // still lying on the ground (so that it drops into the opening), and at the
    // blades' reach from a living one (they cannot touch what is inside the ring).
    std::optional<Vector3> target;
    float standOff = 0;
    engine::ObjectId targetId = 0;
    int living = 0;
    if (area->nextLevelPoint && area->nextLevelPoint->ActiveInHierarchy()) {
        target = area->nextLevelPoint->GetTransform().Position();
    } else {
        std::vector<Blocks*> blocks;
        for (Blocks* block : area->Owner().GetComponentsInChildren<Blocks>()) {
            living += block->isKilled ? 0 : 1;
            const Vector3 p = block->GetTransform().Position();
            // A dead one is worth a detour only where the character can stand on it.
            const bool reachable = p.x >= area->clampX.x - kSwallow && p.x <= area->clampX.y + kSwallow &&
                                   p.z >= area->clampZ.x - kSwallow && p.z <= area->clampZ.y + kSwallow;
            if (!block->isKilled || (p.y > kOnTheGround && reachable)) blocks.push_back(block);
        }
        if (!blocks.empty()) {
            const size_t pick = std::min<size_t>(static_cast<size_t>(skip_), blocks.size() - 1);
            std::nth_element(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(pick), blocks.end(),
                             [&](Blocks* a, Blocks* b) {
                                 return Across(a->GetTransform().Position(), at) <
                                        Across(b->GetTransform().Position(), at);
                             });
            target = blocks[pick]->GetTransform().Position();
            // The character stops at the area's edge; the opening round it still takes a dead block past it.
            if (blocks[pick]->isKilled) {
                target->x = std::clamp(target->x, area->clampX.x, area->clampX.y);
                target->z = std::clamp(target->z, area->clampZ.x, area->clampZ.y);
            }
            targetId = blocks[pick]->Id();
            if (!blocks[pick]->isKilled) standOff = BladeReach(*player);
        }
    }
    // Progress (a block died) lets it go back to the nearest; a target held
    // for longer than `patience` (out of reach, say) gives way to the next one.
    if (living != living_) {
        living_ = living;
        skip_ = 0;
    }
    if (targetId != targetId_) {
        targetId_ = targetId;
        targetSince_ = now;
    } else if (targetId && now - targetSince_ > patience) {
        skip_ = (skip_ + 1) % 4;
        targetSince_ = now;
    }
    if (!target) return {0, 0};
    const Vector2 to(target->x - at.x, target->z - at.z);
    const float distance = glm::length(to);
    if (distance < 1e-4f) return {0, 0};
    const Vector2 toward = to / distance;
    if (standOff <= 0) {
        if (distance < kThere) return {0, 0};
        return toward * std::clamp(distance / kSlowDown, 0.35f, 1.0f);
    }
    if (distance > standOff + kBand) return toward * std::clamp((distance - standOff) / kSlowDown, 0.35f, 1.0f);
    if (distance < standOff - 2 * kBand) return -toward * 0.6f;
    return {0, 0};
}

// One line of what the pilot does, not repeated while it keeps trying the same.
void Autopilot::Say(const std::string& what) {
    if (what == lastSaid_) return;
    lastSaid_ = what;
    engine::log::Info("autoplay", "{:.2f} s: {}", engine::Clock::Current().Time(), what);
}

// The first touch, away from the stick and the panels, starts a loaded level
// (after any offer: a tap on the offer's backdrop is no first touch).
std::optional<Vector2> Autopilot::LevelStart(Vector2 screen, bool& hold) {
    auto* levels = FirstLive<Game::Scripts::LevelManagement::LevelManager>();
    auto* level = levels ? levels->CurrentLevel() : nullptr;
    if (!level || level->state != Game::Scripts::LevelManagement::Level::State::Loaded) return std::nullopt;
    hold = true;
    return Vector2(screen.x * 0.5f, screen.y * 0.7f);
}

std::optional<Vector2> Autopilot::WhatToTap(bool& hold) {
    hold = false;
    // The game running again (under an advertisement, say) ends an offer for
    // the pilot, even where its backdrop stayed up: the next one is answered
    // from its start.
    if (engine::Clock::Current().TimeScale() > 0) offerStage_ = OfferStage::None;
    Vector2 screen = engine::Input::Current().ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) screen = {720, 1280};

    // An advertisement covers everything: closed once its countdown is over.
    auto* platform = engine::Platform::TryCurrent();
    if (!platform || !platform->Ads().IsShowing()) adSince_.reset();
    if (platform && platform->Ads().IsShowing()) {
        hold = true;
        engine::DesktopAdNetwork& ads = platform->Ads();
        // Watched to its end: the countdown of this ad, timed from when it came up.
        const double now = engine::Clock::Current().RealTime();
        if (!adSince_) adSince_ = now;
        const auto& behaviour = ads.GetBehaviour();
        const bool rewarded = ads.Showing()->format == engine::AdFormat::Rewarded;
        const double length = rewarded ? behaviour.rewardedSeconds : behaviour.interstitialSeconds;
        // A countdown that never ends (seen with a second advertisement right
        // after the first) is closed as a player would, a while after its time.
        const bool overdue = now - *adSince_ > length + kAdPatience;
        if (!overdue && (!ads.CountdownEnded() || ads.SecondsLeft() > 0 || now - *adSince_ < length))
            return std::nullopt;
        Say("closes the advertisement");
        return engine::DesktopAdNetwork::LayoutFor(screen).close.Centre();
    }
    // The buff offer: one item for free, then an advertisement for another or the decline.
    using Game::Scripts::Play::Idle::BuffOpener;
    BuffOpener* offer = FirstLive<BuffOpener>();
    const bool open = offer && offer->backGround && offer->backGround->ActiveInHierarchy();
    if (!open) {
        offerStage_ = OfferStage::None;
        return LevelStart(screen, hold);
    }
    hold = true;
    if (offerStage_ == OfferStage::None) {
        offerStage_ = OfferStage::Pick;
        watchAd_ = engine::random::Range(0, 2) == 1;
        pickIndex_ = engine::random::Range(0, 3);
        stepsAtOffer_ = StepsOnTracks();
    }
    std::vector<engine::Button*> buy, ads;
    for (const auto& item : offer->SelectedList()) {
        if (!item) continue;
        if (item->buyButton && item->buyButton->IsInteractable()) buy.push_back(item->buyButton.Get());
        if (item->adsUI && item->adsUI->ActiveInHierarchy())
            if (auto* b = item->adsUI->GetComponent<engine::Button>(); b && b->IsInteractable()) ads.push_back(b);
    }
    auto centre = [](engine::Component& widget) -> std::optional<Vector2> {
        auto* rect = widget.GetComponent<engine::RectTransform>();
        if (!rect) return std::nullopt;
        return rect->ScreenRect().Centre();
    };
    // The pick counts once a track has gained its step; until then it is tapped again.
    if (offerStage_ == OfferStage::Pick && StepsOnTracks() > stepsAtOffer_) {
        offerStage_ = OfferStage::Picked;
        ++tally_.offersTaken;
    }
    if (offerStage_ == OfferStage::Pick && !buy.empty()) {
        engine::Button& pick = *buy[static_cast<size_t>(pickIndex_ % static_cast<int>(buy.size()))];
        Say(fmt::format("takes {} from the offer", pick.Owner().Path()));
        return centre(pick);
    }
    if (offerStage_ == OfferStage::Picked && watchAd_ && !ads.empty()) {
        Say(fmt::format("watches an advertisement for {}", ads.front()->Owner().Path()));
        return centre(*ads.front());
    }
    if (offerStage_ == OfferStage::Picked && offer->noThanksButton && offer->noThanksButton->ActiveInHierarchy())
        if (auto* no = offer->noThanksButton->GetComponent<engine::Button>(); no && no->IsInteractable()) {
            Say("declines the rest of the offer");
            return centre(*no);
        }
    return std::nullopt;
}

void Autopilot::Drive(Vector2 stick) {
    engine::Input& input = engine::Input::Current();
    const double now = engine::Clock::Current().RealTime();
    if (finger_ == Finger::Tapping) {
        input.InjectTouchUp(kTapFinger);
        finger_ = Finger::Up;
        return;
    }
    bool hold = false;
    const std::optional<Vector2> tap = WhatToTap(hold);
    if (hold) {
        // A tap must be the only finger on the screen: the stick lets go first.
        if (finger_ == Finger::OnStick) {
            input.InjectTouchUp(kStickFinger);
            finger_ = Finger::Up;
            return;
        }
        if (tap && now - lastTap_ >= kTapEvery) {
            input.InjectTouchDown(kTapFinger, *tap);
            finger_ = Finger::Tapping;
            lastTap_ = now;
        }
        return;
    }
    engine::Joystick* joystick = Stick();
    const auto rect = joystick ? StickRect(*joystick) : std::nullopt;
    if (!rect) return;
    if (finger_ != Finger::OnStick) {
        if (glm::length(stick) <= 0) return;
        stickCentre_ = rect->Centre();
        input.InjectTouchDown(kStickFinger, stickCentre_);
        finger_ = Finger::OnStick;
        return;
    }
    const float reach = std::min(rect->size.x, rect->size.y) * 0.5f * joystick->handleRange;
    input.InjectTouchMove(kStickFinger, stickCentre_ + stick * reach);
}

void Autopilot::Observe() {
    auto* areas = FirstLive<GroundController>();
    if (areas) {
        if (!firstIndex_) firstIndex_ = areas->Index();
        if (areas->Index() - *firstIndex_ != tally_.areasPassed) {
            // Once a round of areas has been played, this should stay flat.
            engine::log::Info("autoplay", "area index {}: {:.1f} MiB of heap in use", areas->Index(),
                              static_cast<double>(HeapInUse()) / (1024.0 * 1024.0));
        }
        tally_.areasPassed = areas->Index() - *firstIndex_;
    }
    const int steps = StepsOnTracks();
    if (!firstSteps_) firstSteps_ = steps;
    tally_.stepsBought = steps - *firstSteps_;

    // Blocks seen alive are watched until they die (counted) or go without dying.
    std::erase_if(watched_, [&](const engine::Ref<Blocks>& b) {
        if (!b) return true;
        if (!b->isKilled) return false;
        ++tally_.blocksDestroyed;
        return true;
    });
    Ground* area = areas ? areas->CurrentGround() : nullptr;
    if (area && area->Id() != watchedArea_) {
        watchedArea_ = area->Id();
        for (Blocks* b : LivingBlocks(*area)) watched_.emplace_back(b);
    }
}

void Autopilot::Report() {
    const double now = engine::Clock::Current().Time();
    if (logEvery <= 0 || now + 1e-6 < nextLog_) return;
    auto* areas = FirstLive<GroundController>();
    Ground* area = areas ? areas->CurrentGround() : nullptr;
    engine::Component* player = Player();
    if (!area || !player) return;
    nextLog_ = now + logEvery;
    const Vector3 p = player->GetTransform().Position();
    const auto& hole = area->holeMovemment;
    const Vector3 h = hole && hole->holeCenter ? hole->holeCenter->Position() : Vector3(0);
    engine::log::Info("autoplay",
                      "{:.2f} s: player at ({:.2f}, {:.2f}), hole of {} at ({:.2f}, {:.2f}), {} to clear; {}", now,
                      p.x, p.z, area->Name(), h.x, h.z, areas->ScoreAmount(), Summary(tally_));
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<Autopilot>("Autoplay::Autopilot")
        .Base<engine::Component>()
        .Field("logEvery", &Autopilot::logEvery)
        .Field("patience", &Autopilot::patience);
    return true;
}();
}  // namespace

}  // namespace Autoplay
