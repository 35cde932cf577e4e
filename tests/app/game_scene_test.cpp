// The shipped game scene (data/Scenes/Game) played through the engine's input.
#include <algorithm>

#include "economy/money/money_controller.h"
#include "economy/pool/particle_manager.h"
#include "economy/pool/pool_manager.h"
#include "flow/idle/save_data.h"
#include "flow/idle/save_system.h"
#include "flow/managers/game_manager.h"
#include "flow/managers/input_manager.h"
#include "flow/managers/language_manager.h"
#include "flow/managers/load_async_manager.h"
#include "flow/managers/persist_manager.h"
#include "mining/buff_spawner.h"
#include "services/ads/ad_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/analytics/social_sdk_manager.h"
#include "services/feedback/feedback_manager.h"
#include "services/feedback/sound_manager.h"
#include "world/collectible_manager.h"
#include "world/obstacle.h"
#include "economy/incremental/incremental_controller.h"
#include "mining/bullet.h"
#include "mining/damageable_skills.h"
#include "mining/ground_controller.h"
#include "mining/saw_skills.h"
#include "support/shipped_game.h"

using namespace sinkhole::test;

namespace {

class GameSceneTest : public ShippedGameTest {
public:
    using ShippedGameTest::Active;
    using ShippedGameTest::E;
    using ShippedGameTest::Frames;
    using ShippedGameTest::Get;
    using ShippedGameTest::Offered;
    using ShippedGameTest::RunUntil;
    using ShippedGameTest::Seconds;
    using ShippedGameTest::Track;

protected:
    void SetUp() override {
        StartGame();
        Frames(2);
        TapGround();
    }
    bool BackdropUp() { return Active("Canvas/Game/OfferBackdrop"); }
    // Runs until the buff offer opens (its countdown is 30 to 49 s).
    void UntilOffer() { ASSERT_TRUE(RunUntil([&] { return BackdropUp(); }, 60)); }
    void TakeFirstFree() {
        ASSERT_FALSE(Offered().empty());
        Seconds(0.5);  // the cards grow into their places first
        Tap("Canvas/Game/Offer/" + Offered().front() + "/Buy");
    }
};

// The splash shows the title and a loading bar that fills with the load of the
// game scene, which then replaces it.
class SplashTest : public ShippedGameTest {};

TEST_F(SplashTest, TheLoadingBarFillsWithTheLoadOfTheGameScene) {
    StartGame(0);
    std::vector<float> fills;
    while (Find("Canvas/Loading/Bar/Fill") && fills.size() < 20) {
        EXPECT_EQ(TextOf("Canvas/Title"), "SINKHOLE");
        fills.push_back(Get<engine::Image>("Canvas/Loading/Bar/Fill")->FillAmount());
        Frames(1);
    }
    ASSERT_GE(fills.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills.back(), fills.front());
    EXPECT_NE(Find("Canvas/Game/TopBar"), nullptr) << "the game scene replaced the splash";
}

// Every manager of the start-up stands in the scene data (none is made on the
// spot by a first look-up), and there is exactly one of each once play runs;
// the splash's loader comes from the splash scene and survives into the game.
TEST_F(SplashTest, EveryManagerIsAuthoredOnceAndTheLoaderSurvivesTheSplash) {
    using namespace Game::Scripts;
    using namespace VantorGame::Managers;
    StartGame(0);
    EXPECT_EQ(E().GetWorld().FindAll<LoadAsyncManager>().size(), 1u) << "authored in the splash, before any frame";
    ASSERT_TRUE(RunUntil([&] { return Find("Canvas/Game/TopBar") != nullptr; }, 5));
    auto count = [&]<class T>(std::type_identity<T>) { return E().GetWorld().FindAll<T>().size(); };
    auto all = [&](std::size_t expected, const char* when) {
        const std::vector<std::pair<const char*, std::size_t>> counts = {
            {"GameManager", count(std::type_identity<GameManager>{})},
            {"PersistManager", count(std::type_identity<PersistManager>{})},
            {"InputManager", count(std::type_identity<InputManager>{})},
            {"LanguageManager", count(std::type_identity<LanguageManager>{})},
            {"LoadAsyncManager", count(std::type_identity<LoadAsyncManager>{})},
            {"SaveSystem", count(std::type_identity<Play::Idle::SaveSystem>{})},
            {"SaveData", count(std::type_identity<Play::SaveData>{})},
            {"LevelManager", count(std::type_identity<LevelManagement::LevelManager>{})},
            {"GroundController", count(std::type_identity<Play::MineIdle::GroundController>{})},
            {"MoneyController", count(std::type_identity<Play::MineIdle::MoneyController>{})},
            {"CollectibleManager", count(std::type_identity<Play::Collectibles::CollectibleManager>{})},
            {"ObstacleManager", count(std::type_identity<Play::Obstacles::ObstacleManager>{})},
            {"PoolManager", count(std::type_identity<Play::MineIdle::PoolManager>{})},
            {"ParticleManager", count(std::type_identity<Play::MineIdle::ParticleManager>{})},
            {"BuffSpawner", count(std::type_identity<Play::MineIdle::BuffSpawner>{})},
            {"FeedbackManager", count(std::type_identity<Services::FeedbackManager>{})},
            {"SoundManager", count(std::type_identity<Services::SoundManager>{})},
            {"MenuManager", count(std::type_identity<UI::MenuManager>{})},
            {"UIController", count(std::type_identity<UI::UIController>{})},
            {"IncrementalController", count(std::type_identity<Play::Idle::IncrementalController>{})},
            {"ADManager", count(std::type_identity<ADManager>{})},
            {"SocialSdkManager", count(std::type_identity<Services::SocialSdkManager>{})},
            {"AnalyticsManager", count(std::type_identity<Services::AnalyticsManager>{})},
        };
        for (const auto& [name, n] : counts) EXPECT_EQ(n, expected) << name << " " << when;
    };
    all(1, "as the game scene loads");
    Frames(2);
    TapGround();
    Seconds(5);
    all(1, "in play");
}

// Until the player first moves, the tutorial says how; the first key (or touch)
// starts the level and the hint goes.
TEST_F(SplashTest, TheHintShowsUntilThePlayerMovesWithTheKeys) {
    StartGame();
    Frames(2);
    ASSERT_TRUE(Active("Canvas/Tutorial"));
    EXPECT_EQ(TextOf("Canvas/Tutorial/Pill/Text"), "DRAG TO MOVE");
    Seconds(3);
    EXPECT_TRUE(Active("Canvas/Tutorial"));
    E().GetInput().InjectKey(engine::KeyFromName("Left"), true);
    Frames(2);
    EXPECT_FALSE(Active("Canvas/Tutorial"));
    EXPECT_EQ(CurrentLevel()->state, Level::State::Started);
}

TEST_F(SplashTest, TheHintGoesWhenThePlayerTakesTheStick) {
    StartGame();
    Frames(2);
    ASSERT_TRUE(Active("Canvas/Tutorial"));
    const engine::Vector2 stick = Get<engine::RectTransform>("StickCanvas/Stick")->ScreenRect().Centre();
    E().GetInput().InjectMouseMove(stick);
    E().GetInput().InjectMouseButton(0, true);
    Frames(1);
    E().GetInput().InjectMouseMove(stick + engine::Vector2(0, 60));
    Frames(2);
    EXPECT_FALSE(Active("Canvas/Tutorial"));
    EXPECT_EQ(CurrentLevel()->state, Level::State::Started);
    EXPECT_GT(Get<engine::Joystick>("StickCanvas/Stick")->Vertical(), 0.3f);
}

// Declining after an advertisement's several resumes: the decline closes the
// offer and resumes play at once, the interstitial showing over the game.
TEST_F(GameSceneTest, DecliningClosesTheOfferAndPlayGoesOnUnderTheInterstitial) {
    UntilOffer();
    TakeFirstFree();
    ads->AnswerShows(engine::AdFormat::Rewarded, {.rewardAt = 1, .hideAt = 2});
    Seconds(1.2);  // the two left slide to their places
    const std::string second = Offered().front();
    Tap("Canvas/Game/Offer/" + second + "/Ads");
    ASSERT_TRUE(ads->IsShowing());
    Seconds(3);  // reward, close: play resumed three times in all
    ASSERT_FALSE(ads->IsShowing());

    UntilOffer();
    TakeFirstFree();
    Seconds(6.5);  // the decline button comes into view 6 s after the pick
    ASSERT_TRUE(Active("Canvas/Game/NoThanks"));
    ads->AnswerShows(engine::AdFormat::Interstitial, {.hideAt = -1});
    Tap("Canvas/Game/NoThanks");
    ASSERT_TRUE(ads->IsShowing());
    EXPECT_FALSE(BackdropUp());
    EXPECT_EQ(TimeScale(), 1);
    ads->Hide();
    Frames(2);
    UntilOffer();
    EXPECT_EQ(Offered().size(), 3u);
}

// Regression: the "+…xp" texts were dark and hard to read over the black
// opening: a yellow label faded from its first moment. It is a bright face on
// a dark rim, which fades with it.
TEST_F(GameSceneTest, FloatingTextsAreBrightOnADarkOutlineAndReadableWhileTheyRise) {
    using Game::Scripts::Play::MineIdle::ParticleManager;
    auto luminance = [](const engine::Colour& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    engine::SceneObject& at = E().GetWorld().CreateObject("At");
    at.GetTransform().SetPosition({0, -1.2f, 0});
    ParticleManager::Instance()->CreateText(at.GetTransform(), "+12xp");
    std::vector<engine::WorldText*> labels;
    for (engine::WorldText* label : E().GetWorld().Live<engine::WorldText>()) {
        if (label->text == "+12xp") labels.push_back(label);
    }
    ASSERT_EQ(labels.size(), 1u) << "one label draws face and rim";
    engine::WorldText* face = labels.front();
    EXPECT_GT(luminance(face->colour), 0.85f);
    EXPECT_LT(luminance(face->outlineColour), 0.15f);
    EXPECT_EQ(face->outlineColour.a, 1);
    EXPECT_GT(face->outlineWidth, 0.03f);
    EXPECT_GT(face->GetTransform().Position().y, at.GetTransform().Position().y + 0.5f) << "it shows above where it was made";
    Seconds(0.35);  // half its rise
    EXPECT_GT(face->colour.a, 0.8f);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(face->colour.a, 0);
}

// Every button clicks through the sound manager (the settings panel's own
// buttons do it in their actions, tested with the menu flow).
void HoldCaption(GameSceneTest& game) {
    auto* rect = game.Get<engine::RectTransform>("Canvas/Game/TopBar/DeveloperHold");
    game.E().GetInput().InjectMouseMove(rect->ScreenRect().Centre());
    game.E().GetInput().InjectMouseButton(0, true);
    game.Seconds(2.2);
    game.E().GetInput().InjectMouseButton(0, false);
    game.Frames(2);
}
// Each brings its button on screen and names it.
std::string OfferFreePick(GameSceneTest& game) {
    EXPECT_TRUE(game.RunUntil([&] { return game.Active("Canvas/Game/OfferBackdrop"); }, 60));
    game.Seconds(0.5);
    return "Canvas/Game/Offer/" + game.Offered().front() + "/Buy";
}
std::string Next(GameSceneTest& game) {
    LevelManager::Instance()->SuccessCurrentLevel();
    game.Seconds(0.5);
    return "Canvas/Succeeded/Window/Action";
}
std::string TryAgain(GameSceneTest& game) {
    LevelManager::Instance()->FailCurrentLevel();
    game.Seconds(0.5);
    return "Canvas/Failed/Window/Action";
}
std::string DeveloperKeypad(GameSceneTest& game) {
    HoldCaption(game);
    return "Canvas/Editor/Login/Window/Keys/Key7";
}

struct ClickCase {
    const char* name;
    std::string (*reach)(GameSceneTest&);
};

class ButtonClickTest : public GameSceneTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, TappingItPlaysTheClick) {
    const std::string button = GetParam().reach(*this);
    auto* source = Get<engine::AudioSource>("SoundManager");
    const int before = source->VoiceCount();
    Tap(button);
    EXPECT_EQ(source->VoiceCount(), before + 1);
}

std::string CaseName(const testing::TestParamInfo<ClickCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonClickTest,
                         testing::Values(ClickCase{"OfferFreePick", OfferFreePick}, ClickCase{"Next", Next},
                                         ClickCase{"TryAgain", TryAgain},
                                         ClickCase{"DeveloperKeypad", DeveloperKeypad}),
                         CaseName);

// The developer panel is reached by holding the level caption for two seconds
// (the developer button shows only on listed devices); its keypad pauses play.
TEST_F(GameSceneTest, HoldingTheCaptionOpensTheDeveloperKeypadAndATapDoesNot) {
    Tap("Canvas/Game/TopBar/DeveloperHold");
    Seconds(3);
    EXPECT_FALSE(Active("Canvas/Editor"));
    HoldCaption(*this);
    EXPECT_TRUE(Active("Canvas/Editor/Login"));
    EXPECT_EQ(TimeScale(), 0);
    Tap("Canvas/Editor/Login/Window/Close");
    EXPECT_FALSE(Active("Canvas/Editor"));
    EXPECT_EQ(TimeScale(), 1);
}

// Every purchase on every shipped track changes what the player sees or gets,
// from the built-in defaults on. Regression: the first blade-size step shrank
// the blades (the ring's own scale is 2, the step's value was 1.15).
struct TrackCase {
    const char* track;
    float (*measure)(GameSceneTest&);  // what the track changes
};

Game::Scripts::Play::MineIdle::Bullet* Saw() {
    using Game::Scripts::Play::MineIdle::Bullet;
    for (Bullet* b : engine::World::Current().Created<Bullet>())
        if (b->type == Game::Scripts::Play::MineIdle::BulletType::Saw) return b;
    return nullptr;
}
float BladeScale(GameSceneTest&) { return Saw() ? Saw()->GetTransform().LocalScale().x : 0; }
float BladePower(GameSceneTest&) {
    // A new blade model a step (the power kills any block in one hit).
    using Game::Scripts::Play::MineIdle::Bullet;
    Bullet* saw = Saw();
    if (!saw) return 0;
    for (size_t i = 0; i < saw->sawList.size(); ++i)
        if (saw->sawList[i] && saw->sawList[i]->ActiveSelf()) return static_cast<float>(i) + saw->Power() / 1e6f;
    return -1;
}
float RingTurns(GameSceneTest& game) {
    // Degrees the ring turns in 3 s of play, after the half-second return a step starts.
    game.Seconds(0.6);
    auto* ring = engine::World::Current().Created<Game::Scripts::Play::MineIdle::SawSkills>().First();
    if (!ring || !ring->centerTransform) return 0;
    float turned = 0, last = ring->centerTransform->LocalEulerAngles().y;
    for (int i = 0; i < 180; ++i) {
        game.Frames(1);
        const float now = ring->centerTransform->LocalEulerAngles().y;
        turned += std::fmod(now - last + 720.0f, 360.0f);
        last = now;
    }
    return turned;
}
float HoleSteps(GameSceneTest&) {
    auto& tracks = *Game::Scripts::Play::Idle::IncrementalController::Instance();
    return static_cast<float>(tracks.CurrentStep(tracks.holeSizeAmount));
}
float Drills(GameSceneTest&) {
    float shown = 0;
    for (auto* drill : engine::World::Current().Created<Game::Scripts::Play::MineIdle::DrillController>())
        for (const auto& holder : drill->drillParentList) shown += holder && holder->ActiveInHierarchy() ? 1 : 0;
    return shown;
}
class TrackStepTest : public GameSceneTest, public testing::WithParamInterface<TrackCase> {};

TEST_P(TrackStepTest, EveryPurchaseIsFelt) {
    UIIncremental* track = Track(GetParam().track);
    ASSERT_NE(track, nullptr);
    Frames(2);
    float before = GetParam().measure(*this);
    int bought = 0;
    while (!track->isFinish) {
        track->OnClickButton();
        Frames(3);
        const float after = GetParam().measure(*this);
        EXPECT_GT(after, before) << GetParam().track << " step " << track->CurrentStep();
        before = after;
        ASSERT_LT(++bought, 10);
    }
    EXPECT_GE(bought, 1);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackStepTest,
                         testing::Values(TrackCase{"SawSize", BladeScale}, TrackCase{"SawSpeed", RingTurns},
                                         TrackCase{"HoleSize", HoleSteps}, TrackCase{"SawPower", BladePower},
                                         TrackCase{"Drill", Drills}),
                         [](const testing::TestParamInfo<TrackCase>& param) { return std::string(param.param.track); });

// The bomb and the shock wave have one step: it starts the skill, and a later
// one would change nothing.
TEST_F(GameSceneTest, TheBombAndTheShockWaveAreBoughtOnceAndThenFire) {
    for (const char* name : {"Bomb", "ShockWave"}) {
        UIIncremental* track = Track(name);
        ASSERT_NE(track, nullptr);
        Frames(2);
        EXPECT_FALSE(track->isFinish) << name;
        track->OnClickButton();
        EXPECT_TRUE(track->isFinish) << name;
    }
    Frames(3);
    for (const char* name : {"Bomb", "ShockWave"})
        EXPECT_GT(Track(name)->bottomBufferImage->fillImage->FillAmount(), 0.9f) << name << " fired: its cooldown runs";
}

// Regression: in the shipped game the top bar said "LEVEL 1" whatever the area,
// and the coin counter stayed at 0: nothing in the scene saved the coins (the
// save is what refreshes the counter), and the caption followed only the level.
class SavedAreaTest : public ShippedGameTest {
protected:
    void SetUp() override {
        WriteText(env.Dir() / "prefs.json", R"({"version": 1, "ints": {"GroundControllerunit": 1}})");
    }
    Game::Scripts::Play::MineIdle::GroundController& Areas() {
        return *Game::Scripts::Play::MineIdle::GroundController::Instance();
    }
    float Progress() { return Get<engine::Slider>("Canvas/Game/TopBar/Progress/Bar")->Value(); }
};

// The caption is the displayed level's, whatever the area (one level lasts the
// whole chain); the progress bar shows the current area.
TEST_F(SavedAreaTest, TheTopBarKeepsTheLevelAndFillsAsTheAreasBlocksGo) {
    StartGame();
    Frames(2);
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 1");
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Current/Number"), "1");
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Next/Number"), "2");
    Seconds(1);  // the area's count is taken half a second after it shows
    ASSERT_TRUE(Areas().IsCountTaken());
    const int total = Areas().CurrentGround()->Score();
    ASSERT_GT(total, 4);
    EXPECT_NEAR(Progress(), 0.06f, 1e-6);
    for (int i = 0; i < total / 2; ++i) Areas().ChangeScoreAmount();
    Frames(1);
    EXPECT_NEAR(Progress(), 1.0f - static_cast<float>(total - total / 2) / static_cast<float>(total), 1e-5);
    const auto* passed = Areas().CurrentGround();
    Areas().OnSetNewLevels();  // as the pad does; then the 2.7 s walk
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 1");
    EXPECT_NEAR(Progress(), 0.06f, 1e-6) << "on the walk the next area's bar shows, not begun";
    ASSERT_TRUE(RunUntil([&] { return Areas().CurrentGround() != passed; }, 5));
    Frames(1);
    // Blocks of the area left that die after the change count on the new one.
    EXPECT_LT(Progress(), 0.3f) << "the new area starts nearly empty";
}

TEST_F(SavedAreaTest, CoinsWalkedOverShowOnTheCounterAndAreThereAtTheNextLaunch) {
    StartGame();
    Frames(2);
    ASSERT_EQ(TextOf("Canvas/Game/Coins/Amount"), "0");
    // Area 1 has a line of coins straight ahead of its start.
    E().GetInput().InjectKey(engine::KeyFromName("Up"), true);
    ASSERT_TRUE(RunUntil([&] { return TextOf("Canvas/Game/Coins/Amount") != "0"; }, 40));
    E().GetInput().InjectKey(engine::KeyFromName("Up"), false);
    const std::string shown = TextOf("Canvas/Game/Coins/Amount");
    StartGame();
    Frames(3);
    EXPECT_EQ(TextOf("Canvas/Game/Coins/Amount"), shown);
}

}  // namespace
