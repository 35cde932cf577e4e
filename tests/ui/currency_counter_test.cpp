/*
 * Checks when the coin counter follows the stored amount and when it counts by itself. Amounts
 * enter through the manager and reach the text at a save, a load or a call of
 * UpdateCollectibleBar, while OnCoinCollect writes a figure that the panel keeps apart from the
 * manager.
 */
#include "support/menu_test.h"
#include "world/collectible_manager.h"

using namespace sinkhole::test;
using Game::Scripts::Play::Collectibles::CollectibleItem;
using Game::Scripts::Play::Collectibles::CollectibleManager;
using Game::Scripts::UI::GamePanel;

namespace {

// The shipped game panel's currency counter over a currency manager that lists
// the one currency type.
class CurrencyCounterTest : public MenuTest {
protected:
    CurrencyCounterTest() : MenuTest("ui") {}
    void SetUp() override {
        // The item files come before StartMenu, whose scene object names them in its list.
        env.Write("Items/None", R"({"asset": "CollectibleItem", "type": "None"})");
        env.Write("Items/Coin", R"({"asset": "CollectibleItem", "type": "CollectibleType1"})");
        StartMenu(R"({"name": "Collectibles", "components": [{"type": "CollectibleManager",
                       "allCollectableItems": ["Items/None", "Items/Coin"]}]})");
        Frames(2);
    }
    std::string Counter() { return Get<engine::Text>("Canvas/Game/Coins/Amount")->text; }
    CollectibleManager& Manager() { return *CollectibleManager::Instance(); }
    GamePanel& Panel() { return *MenuManager::Instance()->GamePanel(); }
};

TEST_F(CurrencyCounterTest, ShowsTheFirstCurrencyAfterASaveOrALoad) {
    Manager().AddAmount(5, CollectibleItem::Type::CollectibleType1);
    EXPECT_EQ(Counter(), "0");  // an addition alone does not refresh it
    Manager().SetTotalCollectibleCount();
    EXPECT_EQ(Counter(), "5");
    // Never saved, so the load drops it: 1000005 goes back to 5.
    Manager().AddAmount(1000000, CollectibleItem::Type::CollectibleType1);
    Manager().GetTotalCollectibleCount();  // back to the saved 5
    EXPECT_EQ(Counter(), "5");
}

TEST_F(CurrencyCounterTest, CoinsCountedByTheResponseAreOverwrittenByTheNextRefresh) {
    for (int i = 0; i < 3; ++i) Panel().OnCoinCollect();
    EXPECT_EQ(Counter(), "3");
    Manager().AddAmount(12, CollectibleItem::Type::CollectibleType1);
    Panel().UpdateCollectibleBar();
    // 12 and not 15: the three collected coins were never added to the manager.
    EXPECT_EQ(Counter(), "12");
    Panel().OnCoinCollect();
    // The panel's own count went on from 3 and knows nothing of the 12 shown in between, so the
    // text drops to 4 rather than rising to 13.
    EXPECT_EQ(Counter(), "4");
}

}  // namespace
