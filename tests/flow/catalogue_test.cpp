/*
 * Exercises how LevelSettings gets its template lists from the authored data, from remote orders
 * and from a folder scan. Each fixture test writes its data first and then starts the engine,
 * because loading is when the files are read. The checks then change the current settings object
 * and compare template names, so order and repeats count as well as size.
 */
#include "flow_fixture.h"

using Game::Settings::LevelOrders;
using Game::Settings::LevelSettings;
using namespace flow_testing;

namespace {

// Keeps list order and repeats, so a comparison on the result also checks sorting. Each entry is
// dereferenced and must not be null.
std::vector<std::string> Names(const LevelSettings::TemplateList& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(LevelSettings::NameOf(*t));
    return out;
}

class CatalogueTest : public FlowTest {};

TEST_F(CatalogueTest, AuthoredOrdersAreCopiedAtLoad) {
    WriteLevels(3, {2, 0}, {1});
    Start();
    LevelSettings* s = LevelSettings::Current();
    EXPECT_THAT(Names(s->sortedLevelTemplates), testing::ElementsAre("L2", "L0"));
    EXPECT_THAT(Names(s->randomLevelTemplates), testing::ElementsAre("L1"));
    s->sortedLevelTemplates.clear();
    EXPECT_EQ(s->editorSortedLevelTemplates.size(), 2u);  // separate copies
}

struct RemoteCase {
    const char* name;
    LevelOrders orders;
    std::vector<std::string> sorted;
    std::vector<std::string> random;
};

class RemoteOrderTest : public CatalogueTest, public testing::WithParamInterface<RemoteCase> {};

TEST_P(RemoteOrderTest, ReplacesOrdersByName) {
    WriteLevels(3, {0, 1, 2}, {0});
    Start();
    LevelSettings* s = LevelSettings::Current();
    // The remote orders must be set before the sort call below, which is what puts them in place
    // of the authored lists.
    s->SetRemoteLevelOrders(GetParam().orders);
    s->SortLevelsIfRemoteConfigExist();
    EXPECT_EQ(Names(s->sortedLevelTemplates), GetParam().sorted);
    EXPECT_EQ(Names(s->randomLevelTemplates), GetParam().random);
    // Remote orders touch the two play lists and leave the full list at three templates.
    EXPECT_EQ(s->allLevelTemplates.size(), 3u);
}

// The two lists are replaced independently. In the first case "Missing" is dropped and L2, L0
// remain, while the empty random order leaves the authored L0. An order whose names all fail to
// match counts like an empty one, so a bad remote order cannot empty the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteOrderTest,
    testing::Values(RemoteCase{"MissingNamesSkipped", {{"L2", "L0", "Missing"}, {}}, {"L2", "L0"}, {"L0"}},
                    RemoteCase{"NoMatchKeepsAuthored", {{"Missing"}, {}}, {"L0", "L1", "L2"}, {"L0"}},
                    RemoteCase{"DuplicatesRepeat", {{}, {"L1", "L1"}}, {"L0", "L1", "L2"}, {"L1", "L1"}},
                    RemoteCase{"Both", {{"L1"}, {"L2"}}, {"L1"}, {"L2"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CatalogueTest, AbsentRemoteOrderChangesNothing) {
    WriteLevels(3, {1, 2}, {});
    Start();
    LevelSettings* s = LevelSettings::Current();
    s->SortLevelsIfRemoteConfigExist();
    EXPECT_THAT(Names(s->sortedLevelTemplates), testing::ElementsAre("L1", "L2"));
}

TEST(LevelOrdersTest, TextForm) {
    // Names are joined with a comma and a newline and the last has no comma, so an empty list
    // still leaves one blank line between its brackets.
    LevelOrders o{{"A", "B"}, {"C"}};
    EXPECT_EQ(o.ToString(), "defaults: [\nA,\nB\n]\n---------\nrandoms: [\nC\n]");
    EXPECT_EQ(LevelOrders{}.ToString(), "defaults: [\n\n]\n---------\nrandoms: [\n\n]");
}

TEST_F(CatalogueTest, LoadAllLevelTemplatesUsesTheFoldersLastSegment) {
    WriteLevels(3, {0}, {});
    Start();
    LevelSettings* s = LevelSettings::Current();
    struct Case {
        std::string folder;
        size_t count;
    };
    for (const Case& c :
         {Case{"some/project/LevelTemplates", 3}, Case{"LevelTemplates", 3}, Case{"LevelTemplates/", 0}}) {
        s->levelTemplatesFolder = c.folder;
        // The scan replaces the list instead of adding to it: the counts run 3, 3, 0, not 3, 6, 6.
        // A trailing slash leaves nothing after the last separator, so no template matches.
        s->LoadAllLevelTemplates();
        EXPECT_EQ(s->allLevelTemplates.size(), c.count) << c.folder;
        EXPECT_EQ(s->totalLevelCount, static_cast<int>(c.count));
    }
}

}  // namespace
