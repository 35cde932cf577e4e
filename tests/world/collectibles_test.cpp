/*
 * Runs the currency manager and its pickups inside a small engine scene and checks amounts, stored
 * preferences and raised events. SetUp writes the assets that Start's scene JSON names by path;
 * Start launches the scene, hooks the counter to the change event and runs the first frame, which
 * builds the currency list. A test then calls the manager directly, or moves a collider onto a
 * pickup and runs frames. Two tallies are shared: counter for raises of the change event and
 * refreshed for calls of the currency display, so a test can tell which of the two an action
 * triggers.
 */
#include "core/events/events.h"
#include "world/collectible.h"
#include "world/collectible_manager.h"
#include "world_fixture.h"

using Game::Scripts::Play::Collectibles::Collectible;
using Game::Scripts::Play::Collectibles::CollectibleItem;
using Game::Scripts::Play::Collectibles::CollectibleManager;
using Game::Scripts::Play::Collectibles::CurrencyItem;
using Type = Game::Scripts::Play::Collectibles::CollectibleItem::Type;
using namespace world_testing;

namespace {

using sinkhole::test::Counter;
using VantorGame::EventBroadcastSystem::Events::GameEvent;

// A manager with the item list of `items` (asset paths), the change event, and
// the currency display counted.
class CollectiblesTest : public WorldTest {
protected:
    void SetUp() override {
        env.Write("Events/OnCurrencyChange", R"({"type": "GameEvent"})");
        env.Write("Items/None", R"({"asset": "CollectibleItem", "type": "None"})");
        env.Write("Items/Coin", R"({"asset": "CollectibleItem", "type": "CollectibleType1", "factorType": "Positive"})");
        CollectibleManager::CurrencyDisplay() = [this] { ++refreshed; };
    }
    void TearDown() override {
        // The callback captures this fixture but sits in a slot reached without a manager
        // instance, so it is emptied here; a later call would otherwise increment a member of a
        // destroyed fixture.
        CollectibleManager::CurrencyDisplay() = nullptr;
        // change stays null until Start has loaded the event, hence the check. The event holds the
        // address of counter, a member, so it has to let go before the fixture is destroyed.
        if (change) change->UnregisterListener(&counter);
    }
    // Both arguments are pasted into the scene as raw JSON: items is a whole array such as
    // ["Items/Coin"], objects is a run of nodes separated by commas. An empty objects adds no
    // comma, which keeps the scene valid.
    void Start(const std::string& items, const std::string& objects = "") {
        StartScene(R"({"name": "Collectibles", "components": [{"type": "CollectibleManager",
            "onCurrencyChange": "Events/OnCurrencyChange", "allCollectableItems": )" +
                   items + "}]}" + (objects.empty() ? "" : ", " + objects));
        change = *env.Get().GetAssets().Load<GameEvent>("Events/OnCurrencyChange");
        // Registered before the first frame runs, so changes raised in that frame count too.
        change->RegisterListener(&counter);
        Frames();
    }
    CollectibleManager& Manager() { return *CollectibleManager::Instance(); }
    // Keeps the order of the list, so comparisons against the result check order as well as
    // content. The list must already be built, since it is dereferenced unchecked.
    std::vector<Type> Types() {
        std::vector<Type> out;
        for (const CurrencyItem& c : *Manager().currencies) out.push_back(c.type);
        return out;
    }
    engine::Prefs& Prefs() { return env.Get().GetPrefs(); }

    GameEvent* change = nullptr;
    Counter counter;
    int refreshed = 0;
};

// Doubled braces are fmt's escape for literal ones; only the single pairs take arguments.
std::string Pickup(const char* name, engine::Vector3 at, int value) {
    return fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "components": [
        {{"type": "SphereCollider", "radius": 0.5, "isTrigger": true}},
        {{"component": "Collectible", "type": "CollectibleType1", "valueOfCollectible": {}}}]}})",
                       name, at.x, at.y, at.z, value);
}
// Carries two solid colliders on one kinematic body, so that arriving at a pickup makes two
// contacts at once.
std::string Walker(const char* name, const char* tag, engine::Vector3 at) {
    return fmt::format(R"({{"name": "{}", "tag": "{}", "position": [{}, {}, {}], "components": [
        {{"type": "Rigidbody", "isKinematic": true, "useGravity": false}},
        {{"type": "SphereCollider", "radius": 0.5}}, {{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}}]}})",
                       name, tag, at.x, at.y, at.z);
}

// The two contacts must count as one pickup: 2 held plus 5 gives 7 and one event, where counting
// both would give 12 and two events. The hero starts 10 units away, so nothing is collected before
// the test moves it.
TEST_F(CollectiblesTest, WalkingIntoAPickupAddsItsValueOnceAndRemovesIt) {
    Start(R"(["Items/None", "Items/Coin"])",
          Pickup("Coin", {0, 0, 5}, 5) + ", " + Walker("Hero", "Player", {0, 0, -5}));
    EXPECT_EQ(Object("Coin").GetComponent<Collectible>()->collectableItem.Get(),
              *env.Get().GetAssets().Load<CollectibleItem>("Items/Coin"));
    Manager().AddAmount(2, Type::CollectibleType1);
    // AddAmount raises the change event itself, so the tally restarts here to count the pickup
    // alone.
    counter.count = 0;
    // Both of the walker's colliders reach the pickup in the same step.
    Object("Hero").GetTransform().SetPosition({0, 0, 5});
    Frames(2);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Manager().GetCollectibleType1Amount(), 7);
    EXPECT_EQ(env.Get().GetWorld().FindObject("Coin"), nullptr);
}

// The crate has the same body and colliders as the hero above and already overlaps the pickup,
// which leaves the tag to decide.
TEST_F(CollectiblesTest, APickupTouchedByAnythingButThePlayerStays) {
    Start(R"(["Items/None", "Items/Coin"])",
          Pickup("Coin", {0, 0, 5}, 5) + ", " + Walker("Crate", "Untagged", {0, 0, 5}));
    Frames(3);
    EXPECT_NE(env.Get().GetWorld().FindObject("Coin"), nullptr);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(Manager().GetCollectibleType1Amount(), 0);
}

// The pickup asks for CollectibleType1 while the list holds just the None item; the result is
// null, not a fallback to the last entry.
TEST_F(CollectiblesTest, APickupWhoseTypeIsPastTheItemListHasNoItem) {
    Start(R"(["Items/None"])", Pickup("Coin", {0, 0, 5}, 5));
    EXPECT_EQ(Object("Coin").GetComponent<Collectible>()->collectableItem.Get(), nullptr);
}

// Even an empty item list yields a currency, so the first frame builds them from the types and not
// from the listed items.
TEST_F(CollectiblesTest, TheFirstFrameBuildsOneCurrencyPerTypeButNone) {
    Start("[]");
    EXPECT_THAT(Types(), testing::ElementsAre(Type::CollectibleType1));
}

struct Removal {
    int held, removed, left;
};
class RemovalTest : public CollectiblesTest, public testing::WithParamInterface<Removal> {};

// The event is expected exactly once in each case, including those where the amount is capped.
TEST_P(RemovalTest, NeverLeavesANegativeAmountAndRaisesTheChange) {
    Start("[]");
    Manager().AddAmount(GetParam().held, Type::CollectibleType1);
    counter.count = 0;
    Manager().RemoveAmount(GetParam().removed, Type::CollectibleType1);
    EXPECT_EQ(Manager().GetCollectibleType1Amount(), GetParam().left);
    EXPECT_EQ(counter.count, 1);
}
// 4 - 10 stops at 0 instead of -6. A negative removal adds, so 4 - (-3) is 7, and taking -1 from
// INT32_MAX stays at the maximum instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Amounts, RemovalTest,
                         testing::Values(Removal{4, 10, 0}, Removal{4, 4, 0}, Removal{10, 4, 6},
                                         Removal{4, -3, 7}, Removal{INT32_MAX, -1, INT32_MAX}));

TEST_F(CollectiblesTest, AddingPastTheLargestAmountStopsThereInsteadOfWrapping) {
    Start("[]");
    Manager().AddAmount(INT32_MAX, Type::CollectibleType1);
    Manager().AddAmount(5, Type::CollectibleType1);
    EXPECT_EQ(Manager().currencies->front().amount, INT32_MAX);
}

TEST_F(CollectiblesTest, LargestAndSmallestIgnoreNoneAndGiveTiesToTheEarliest) {
    Start("[]");
    // A None entry with the most and a later CollectibleType1 copy cannot be made
    // through the manager, so the list is set up by hand.
    Manager().currencies = std::vector<CurrencyItem>{CurrencyItem(Type::None), CurrencyItem(Type::CollectibleType1),
                                                     CurrencyItem(Type::CollectibleType1)};
    (*Manager().currencies)[0].amount = 99;
    (*Manager().currencies)[1].amount = 3;
    (*Manager().currencies)[2].amount = 3;
    // Addresses are compared because entries 1 and 2 both hold 3, so their values could not show
    // which one was returned. Counting the None entry would make its 99 the largest.
    EXPECT_EQ(&Manager().MaxCurrencyItem(), &(*Manager().currencies)[1]);
    EXPECT_EQ(&Manager().MinCurrencyItem(), &(*Manager().currencies)[1]);
    (*Manager().currencies)[2].amount = 4;
    EXPECT_EQ(&Manager().MaxCurrencyItem(), &(*Manager().currencies)[2]);
    EXPECT_EQ(&Manager().MinCurrencyItem(), &(*Manager().currencies)[1]);
}

TEST_F(CollectiblesTest, SavingWritesEachListedTypeUnderItsNameAndRefreshesTheCounter) {
    Start(R"(["Items/None", "Items/Coin"])");
    Manager().AddAmount(12, Type::CollectibleType1);
    counter.count = 0;
    Manager().SetTotalCollectibleCount();
    EXPECT_EQ(Prefs().GetInt("CollectibleType1", -1), 12);
    // Listing a None item made a None currency and a "None" key ...
    EXPECT_EQ(Prefs().GetInt("None", -1), 0);
    // CollectibleType1 stays in front although the item list names None first.
    EXPECT_THAT(Types(), testing::ElementsAre(Type::CollectibleType1, Type::None));
    // ... which the searches still pass over.
    EXPECT_EQ(Manager().MaxCurrencyItem().type, Type::CollectibleType1);
    // None holds 0 against 12 here, so it would be the smallest if the search counted it.
    EXPECT_EQ(Manager().MinCurrencyItem().type, Type::CollectibleType1);
    // Saving refreshes the display but raises no change event, as no amount has changed.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(counter.count, 0);
    // Saved means on disk.
    EXPECT_EQ(engine::Prefs::Open(Prefs().Path()).GetInt("CollectibleType1", -1), 12);
}

TEST_F(CollectiblesTest, LoadingReadsTheStoredAmountsAndZeroWhereNoneIsStored) {
    Start(R"(["Items/Coin"])");
    Manager().AddAmount(8, Type::CollectibleType1);
    Manager().GetTotalCollectibleCount();
    // No key is stored yet, so loading replaces the 8 held in memory with 0 instead of keeping it.
    EXPECT_EQ(Manager().GetCollectibleType1Amount(), 0);
    EXPECT_TRUE(Prefs().SetInt("CollectibleType1", 31));
    Manager().GetTotalCollectibleCount();
    EXPECT_EQ(Manager().GetCollectibleType1Amount(), 31);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(counter.count, 1);  // the add only
}

}  // namespace
