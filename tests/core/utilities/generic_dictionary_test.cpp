/*
 * Tests a dictionary that keeps its entries in two forms: a list in stored order, duplicates
 * included, and an index from each key to its position in that list. OnAfterDeserialize rebuilds
 * the index from the list, and a later add, set or removal has to keep both in step. That is why
 * the tests ask for a key's value or position and also read the list itself. The last test takes
 * the same structure through a data file, a template and an instantiated copy.
 */
#include <gmock/gmock.h>

#include "core/utilities/generic_dictionary.h"
#include "support/test_engine.h"

using VantorGame::Utilities::KeyNotFoundException;
using VantorGame::Utilities::CustomSerializable::GenericDictionary;

namespace {

using Dict = GenericDictionary<std::string, int>;

// Keys of the stored list, in order.
std::vector<std::string> ListKeys(const Dict& d) {
    std::vector<std::string> keys;
    for (const auto& e : d.list) keys.push_back(e.key);
    return keys;
}

// A call that does not throw yields a text that none of the expected messages equals, so the
// comparison fails and shows what happened.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

Dict Abc() {
    Dict d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    return d;
}

TEST(GenericDictionary, LoadKeepsTheFirstOfDuplicateKeys) {
    Dict d;
    // The second "a" stays in the list but gets no place in the index, so the list has three
    // entries and Count is 2.
    d.list = {{"a", 1}, {"b", 2}, {"a", 3}};
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 2);
    EXPECT_TRUE(d.keyCollision);
    EXPECT_EQ(d.Get("a"), 1);
    EXPECT_EQ(d.Get("b"), 2);
    EXPECT_EQ(d.list.size(), 3u);

    // Assigning the list goes past the index; the two agree again only after the next
    // OnAfterDeserialize.
    d.list = {{"a", 1}, {"b", 2}};
    d.OnAfterDeserialize();
    EXPECT_FALSE(d.keyCollision) << "a clean load clears the flag";
}

TEST(GenericDictionary, EmptyReferenceKeyIsFlaggedAndLeftOut) {
    engine::World world;
    engine::SceneObject& a = world.CreateObject("A");
    GenericDictionary<engine::Ref<engine::SceneObject>, int> d;
    // A null key raises the same flag as a duplicate, and only one of the two entries is counted.
    d.list = {{engine::Ref<engine::SceneObject>(a), 1}, {nullptr, 2}};
    d.OnAfterDeserialize();
    EXPECT_TRUE(d.keyCollision);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Get(engine::Ref<engine::SceneObject>(a)), 1);
    // Adding a null key by hand throws, whereas loading one only sets the flag.
    EXPECT_EQ(MessageOf([&] { d.Add(nullptr, 3); }), "Value cannot be null. (Parameter 'key')");
}

TEST(GenericDictionary, SettingReplacesInPlaceOrAppends) {
    Dict d = Abc();
    // An existing key keeps its position and only its value changes. The new key "d" further down
    // goes to the end, at position 3.
    d["b"] = 5;
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("a", "b", "c"));
    EXPECT_EQ(d.list[1].value, 5);
    d["d"] = 4;
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("a", "b", "c", "d"));
    EXPECT_EQ(d.IndexOf("d"), 3);
    EXPECT_EQ(d.Get("d"), 4);
    const int read = d["b"];
    EXPECT_EQ(read, 5);
}

TEST(GenericDictionary, RemoveRenumbersTheLaterEntries) {
    Dict d = Abc();
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("a", "c"));
    // Taking out "b" at position 1 moves "c" from 2 to 1, and its index entry has to follow.
    EXPECT_EQ(d.IndexOf("c"), 1);
    // Writing through the key proves the new position: an index still holding 2 would point past
    // the end of the two remaining entries.
    d["c"] = 30;
    EXPECT_EQ(d.list[1].value, 30);
    EXPECT_EQ(d.list.size(), 2u);
    EXPECT_FALSE(d.Remove("b"));
    EXPECT_EQ(d.IndexOf("b"), -1);
}

TEST(GenericDictionary, RemovePairNeedsTheSameValue) {
    Dict d = Abc();
    // The key exists but its value is 1, not 9, so nothing is removed.
    EXPECT_FALSE(d.Remove(std::pair<std::string, int>("a", 9)));
    EXPECT_TRUE(d.Contains(std::pair<std::string, int>("a", 1)));
    EXPECT_TRUE(d.Remove(std::pair<std::string, int>("a", 1)));
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("b", "c"));
    EXPECT_EQ(d.IndexOf("b"), 0);
}

// After a load with collisions, only the recorded entry of each key is renumbered.
TEST(GenericDictionary, RemoveAfterALoadWithCollisionsKeepsTheIndexRight) {
    Dict d;
    // The index records "a" at 0, "b" at 1 and "c" at 3; the "a" at 2 is not recorded. Removing
    // "b" moves the duplicate to 1 and "c" to 2, while the recorded "a" must stay at 0.
    d.list = {{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}};
    d.OnAfterDeserialize();
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("a", "a", "c"));
    EXPECT_EQ(d.IndexOf("a"), 0) << "the duplicate a must not move the first one";
    EXPECT_EQ(d.IndexOf("c"), 2);
    d["c"] = 40;
    d["a"] = 10;
    EXPECT_EQ(d.list[2].value, 40);
    EXPECT_EQ(d.list[0].value, 10);
    EXPECT_EQ(d.list[1].value, 3) << "the duplicate stays as stored";
    // The flag still describes the last load; removing and setting entries does not work it out
    // again.
    EXPECT_TRUE(d.keyCollision);

    // Removing a key with a later duplicate leaves the duplicate, which the next load finds.
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.ContainsKey("a"));
    // The list is now the old duplicate "a" followed by "c", so "c" moves from 2 to 1 although "a"
    // is no longer a known key.
    EXPECT_EQ(d.IndexOf("c"), 1);
    // Loading again finds a single "a", so its value 3 becomes visible and the flag clears.
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Get("a"), 3);
    EXPECT_FALSE(d.keyCollision);
}

TEST(GenericDictionary, FailedCallsChangeNothing) {
    Dict d = Abc();
    // Unlike setting through the brackets, Add refuses a key that is present and leaves its value
    // at 1.
    EXPECT_EQ(MessageOf([&] { d.Add("a", 9); }), "An item with the same key has already been added. Key: a");
    EXPECT_THAT(ListKeys(d), testing::ElementsAre("a", "b", "c"));
    EXPECT_EQ(d.Get("a"), 1);
    EXPECT_THROW(d.Get("zzz"), KeyNotFoundException);
    EXPECT_EQ(MessageOf([&] { d.Get("zzz"); }), "The given key 'zzz' was not present in the dictionary.");
    // The preset -1 shows that a failed lookup does not touch the output variable.
    int value = -1;
    EXPECT_FALSE(d.TryGetValue("zzz", value));
    EXPECT_EQ(value, -1);
}

// Float keys were written with six fixed decimals ("1.500000").
TEST(GenericDictionary, MessagesPrintedFloatKeysWithSixDecimals) {
    GenericDictionary<float, int> f;
    f.Add(1.5f, 1);
    EXPECT_EQ(MessageOf([&] { f.Add(1.5f, 2); }),
              "An item with the same key has already been added. Key: 1.5");
    // The key prints as 0.1, not as the longer 0.100000001 that more digits of the float would
    // show.
    EXPECT_EQ(MessageOf([&] { f.Get(0.1f); }), "The given key '0.1' was not present in the dictionary.");
    GenericDictionary<double, int> d;
    // Very small values switch to an exponent with a capital E and at least two digits.
    EXPECT_EQ(MessageOf([&] { d.Get(1e-7); }), "The given key '1E-07' was not present in the dictionary.");
    GenericDictionary<int, int> i;
    EXPECT_EQ(MessageOf([&] { i.Get(-3); }), "The given key '-3' was not present in the dictionary.");
}

TEST(GenericDictionary, CopyToChecksInOrder) {
    const Dict d = Abc();
    std::vector<std::pair<std::string, int>> three(3);
    // The first row breaks two rules at once, a null array and a negative index, and its message
    // shows that the array is checked first. In the last row three entries from index 1 need 1 + 3
    // = 4 places, one more than there are.
    const struct {
        std::vector<std::pair<std::string, int>>* array;
        int index;
        const char* message;
    } cases[] = {
        {nullptr, -1, "The array cannot be null."},
        {&three, -1, "The starting array index cannot be negative."},
        {&three, 1, "The destination array has fewer elements than the collection."},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf([&] { d.CopyTo(c.array, c.index); }), c.message);
    EXPECT_THROW(d.CopyTo(&three, -1), std::out_of_range);
    EXPECT_EQ(three, (std::vector<std::pair<std::string, int>>(3))) << "a failed copy writes nothing";

    std::vector<std::pair<std::string, int>> four(4);
    // Four places from index 1 are an exact fit. Slot 0 must keep its default value, and the rest
    // is compared without regard to order.
    d.CopyTo(&four, 1);
    EXPECT_EQ(four[0], (std::pair<std::string, int>{}));
    std::vector<std::pair<std::string, int>> copied(four.begin() + 1, four.end());
    EXPECT_THAT(copied, testing::UnorderedElementsAre(std::pair<std::string, int>("a", 1),
                                                      std::pair<std::string, int>("b", 2),
                                                      std::pair<std::string, int>("c", 3)));
}

TEST(GenericDictionary, ClearEmptiesEverything) {
    Dict d = Abc();
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(d.list.empty());
    d.Add("x", 1);
    // Position 0 shows that the index was emptied together with the list; leftover entries would
    // give a higher number.
    EXPECT_EQ(d.IndexOf("x"), 0);
}

// A dictionary stored in a data file, loaded, instantiated and written back.
class Shop : public engine::Component {
public:
    GenericDictionary<std::string, int> prices;
};
// The constant exists so that registration runs during static initialization, before the tests
// start. Data files can then name the type as "Shop", without its namespace.
const bool g_registered =
    engine::reflect::Register<Shop>("Tests::Shop").Base<engine::Component>().Field("prices", &Shop::prices);

TEST(GenericDictionary, LoadsFromDataAndCopiesWithItsObject) {
    sinkhole::test::TestEngine env("core");
    env.Write("Shop", R"({"template": {"name": "Shop", "components": [{"type": "Shop", "prices": [
        {"key": "Sword", "value": 30}, {"key": "Shield", "value": 12}, {"key": "Sword", "value": 99}]}]}})");
    // The entry has "price" where "value" is required, so it is not a pair and the whole template
    // fails to load.
    env.Write("BadShop", R"({"template": {"name": "Shop", "components": [{"type": "Shop", "prices": [
        {"key": "Sword", "price": 30}]}]}})");
    engine::Engine& e = env.Start();
    auto* shopTemplate = e.GetAssets().Load<engine::Template>("Shop").ValueOr(nullptr);
    ASSERT_TRUE(shopTemplate);
    engine::SceneObject& copy = e.GetWorld().Instantiate(shopTemplate->Root());
    // The prices are read from the copy, so the index and the flag must survive instantiation:
    // "Sword" gives the first price, 30, and the two distinct keys give a Count of 2.
    const auto& prices = copy.GetComponent<Shop>()->prices;
    EXPECT_EQ(prices.Get("Sword"), 30);
    EXPECT_EQ(prices.Count(), 2);
    EXPECT_TRUE(prices.keyCollision);
    const auto* field = engine::reflect::TypeOf<Shop>().FindField("prices");
    EXPECT_EQ(field->write(&prices).size(), 3u) << "the stored form keeps the duplicate";

    engine::log::Capture log;
    EXPECT_FALSE(e.GetAssets().Load<engine::Template>("BadShop").Ok());
    EXPECT_TRUE(log.Contains("expected a pair")) << testing::PrintToString(log.Texts());
}

}  // namespace
