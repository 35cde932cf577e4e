// sinkhole --validate over a small data folder that passes, broken one way per
// case: each problem is reported with its file, JSON pointer and object, and
// the run exits 2.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "engine/base/base.h"
#include "support/scratch.h"

namespace {

using Json = nlohmann::json;

// A ground with a rim of eight vertices round (0, -3) and a frame far from it.
Json Mesh() {
    // The rim's vertices come first, so they hold indices 0 to 7. They lie 1 unit from (0, -3) at
    // 45 degree steps (0.785398 is a quarter of pi). The hole in Area() has radius 1.2 and so
    // takes them in, while the NoRim case shrinks it to 0.5 and finds none.
    Json v = Json::array();
    for (int i = 0; i < 8; ++i)
        v.push_back({std::cos(i * 0.785398) * 1.0, 0, -3 + std::sin(i * 0.785398) * 1.0});
    // The frame's corners get indices 8 to 11. The nearest ones, at z = -8, are about 7.8 from the
    // hole's centre, so they never count as rim.
    for (auto [x, z] : {std::pair{-6, -8}, {6, -8}, {6, 8}, {-6, 8}}) v.push_back({x, 0, z});
    Json t = Json::array();
    // One triangle per rim edge, reaching out to a corner. The modulo closes the ring and i / 2
    // gives two neighbouring edges the same corner: i = 2 gives (2, 3, 9) and i = 7 gives (7, 0,
    // 11).
    for (int i = 0; i < 8; ++i) {
        t.push_back(i);
        t.push_back((i + 1) % 8);
        t.push_back(8 + (i / 2));
    }
    // The JSON library turns a list made up only of pairs that begin with a string into an object,
    // so this is an object with three keys and not an array of arrays.
    return {{"type", "Mesh"}, {"vertices", v}, {"triangles", t}};
}

// The cases below address this template by position, so the order of children and components must
// hold: children 0 to 6 are Surface, Hole, Start, NextArea, Pad, Destroyer and Stack. Add new ones
// at the end, or the pointers will break something other than what they name. The positions matter
// too: the pad at z = 4 is inside clampZ [-3, 5], and the stack at (2, 2) is well clear of the
// hole's start at (0, -3).
Json Area(int k) {
    // The text goes through fmt, so each literal brace is doubled. The one single pair, after
    // "Area", takes k, which makes the object names in the reports tell the areas apart, as in
    // 'Area4'.
    return Json::parse(fmt::format(R"({{"template": {{"name": "Area{}",
      "components": [{{"type": "Ground", "holeMovemment": "Hole", "instantiatePoint": "NextArea",
        "startPoint": "Start", "nextLevelPoint": "Pad", "clampX": [-3, 3], "clampZ": [-3, 5]}}],
      "children": [
        {{"name": "Surface", "components": [{{"type": "MeshRenderer", "mesh": "Grounds/T"}}, {{"type": "MeshCollider"}}]}},
        {{"name": "Hole", "position": [0, 0, -3], "components": [{{"type": "HoleCenter"}},
          {{"type": "HoleMovement", "meshFilter": "Surface", "meshCollider": "Surface", "radius": 1.2, "holeCenter": "Hole"}},
          {{"type": "GameEventListener", "gameEvent": "Events/HoleSize",
           "eventResponse": [{{"target": "Hole", "method": "HoleMovement.OnExtendHole"}}]}}]}},
        {{"name": "Start", "position": [0, 0, -3]}},
        {{"name": "NextArea", "position": [0, 0, 17]}},
        {{"name": "Pad", "position": [0, 0, 4], "components": [{{"type": "NextLevelPoint", "fillImage": "Pad/Fill"}},
          {{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}}],
          "children": [{{"name": "Fill", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}}]}},
        {{"name": "Destroyer", "tag": "Destroyer", "position": [0, -2, 0],
          "components": [{{"type": "BoxCollider", "isTrigger": true, "size": [20, 1, 20]}}]}},
        {{"name": "Stack", "position": [2, 0, 2], "components": [{{"type": "StackParent"}}], "children": [
          {{"name": "Block0", "position": [0, 0.3, 0], "components": [{{"type": "BoxCollider", "isTrigger": true}},
            {{"type": "Blocks", "relatedGround": ".", "moneyAmount": 3}}]}}]}}]}}}})",
                                   k));
}

// One level with a character and its cameras, addressed by position like Area(): the character is
// child 0 and the cameras are child 1. The Bullet sits on Edge, one step below Blade, because a
// Bullet on the holder's first child is itself an error that a case provokes. The follower camera
// starts at priority 10, and the case that raises it to 11 is reported. This text is parsed as it
// stands, without fmt, so its braces are single.
Json Level() {
    return Json::parse(R"({"template": {"name": "L", "components": [{"type": "Level", "levelEvents": {
        "onLevelLoad": "Events/E", "onLevelStart": "Events/E", "onLevelSuccess": "Events/E", "onLevelFail": "Events/E"}}],
      "children": [{"name": "Character", "tag": "Player", "components": [
        {"type": "CapsuleCollider", "isTrigger": true}, {"type": "ThirdPersonMovement", "speedList": [200]},
        {"type": "Player", "blackArea": "Character/Patch"}], "children": [{"name": "Patch"},
        {"name": "Ring", "components": [{"type": "SawSkills", "centerTransform": "Character/Ring/Hub",
                                         "mainTemplate": "Character/Ring/Hub/Holder"}],
         "children": [{"name": "Hub", "children": [{"name": "Holder", "children": [{"name": "Blade", "children": [
           {"name": "Edge", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Bullet"}]}]}]}]}]}]},
       {"name": "Cameras", "components": [{"type": "CameraControl", "followerCameras": ["Cameras/Follow"]}], "children": [
         {"name": "Follow", "tag": "FollowerCam", "components": [{"type": "VirtualCamera", "priority": 10},
           {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "isTrigger": true}]}]}]}})");
}

// Runs --validate over `data`: the exit code and the error lines.
std::pair<int, std::vector<std::string>> RunValidate(const std::filesystem::path& data,
                                                     const std::filesystem::path& prefs) {
    // The capture has to exist before the run starts, since it is what the error lines are read
    // from afterwards.
    engine::log::Capture log;
    const int code =
        sinkhole::test::RunInProcessQuietly({"--validate", "--data", data.string(), "--prefs", prefs.string()});
    // Only lines at error level are kept, so a warning neither fails the intact fixture nor
    // satisfies a broken case.
    std::vector<std::string> errors;
    for (const auto& line : log.Lines())
        if (line.level == engine::log::Level::Error) errors.push_back(line.text);
    return {code, errors};
}

// One way to break the fixture: a change to one file, and what the report says.
struct Broken {
    // Also becomes the test's name, so it must be unique in the table and made of letters, digits
    // or underscores.
    const char* name;
    const char* file;     // data path of the file changed
    const char* pointer;  // JSON pointer of the value replaced (or removed, when `value` is null)
    const char* value;    // JSON text, or nullptr to remove
    const char* expected;  // part of the report's line
};

// The files are held as JSON in memory and written out only by Validate(), so a test edits files_
// first and validates after. The test framework builds a new fixture for each test, so one case's
// damage does not reach the next.
class ValidateTest : public testing::TestWithParam<Broken> {
protected:
    ValidateTest() {
        files_["project"] = Json::parse(R"({"tags": ["Player", "Destroyer", "MainCamera", "FollowerCam"],
            "layers": ["Default", "Untouched"], "scenes": ["Scenes/S"]})");
        // A scene with a single bare object. Cases about scene rules hang their components or
        // children on it through /scene/0.
        files_["Scenes/S"] = Json::parse(R"({"scene": [{"name": "Nothing"}]})");
        files_["Events/HoleSize"] = Json::parse(R"({"type": "GameEvent"})");
        files_["Events/E"] = Json::parse(R"({"type": "GameEvent"})");
        // The two items are there for the CurrencyItemsOutOfOrder case, which lists Coin before
        // None so that position 0 holds type 1.
        files_["None"] = Json::parse(R"({"asset": "CollectibleItem", "type": "None"})");
        files_["Coin"] = Json::parse(R"({"asset": "CollectibleItem", "type": "CollectibleType1"})");
        files_["Grounds/T"] = Mesh();
        files_["LevelTemplates/L"] = Level();
        // Thirteen areas, Levels/0 to Levels/12. A gap in the run is an error of its own, which
        // the AreaMissing case shows by taking out Levels/7.
        for (int k = 0; k < 13; ++k) files_[fmt::format("Levels/{}", k)] = Area(k);
    }

    // Writes the files, runs --validate over them: the exit code and the error lines.
    std::pair<int, std::vector<std::string>> Validate() {
        // An entry that is null is not written, which is how a case makes a file missing: its key
        // stays in the map but nothing reaches the disk.
        for (const auto& [path, json] : files_)
            if (!json.is_null()) sinkhole::test::WriteDataFile(scratch.Path() / "data", path, json.dump());
        return RunValidate(scratch.Path() / "data", scratch.Path() / "prefs.json");
    }

    // Data path, without the .json ending, to the file's content.
    std::map<std::string, Json> files_;
    sinkhole::test::ScratchDir scratch{"validate"};
};

// The baseline for the cases below: with no errors here, what a broken case reports comes from its
// one change. It takes no parameter, so it must not call GetParam().
TEST_F(ValidateTest, TheFixturePasses) {
    auto [code, errors] = Validate();
    EXPECT_EQ(code, 0);
    EXPECT_THAT(errors, testing::IsEmpty());
}

TEST_P(ValidateTest, ReportsTheBrokenRuleWithItsPlace) {
    const Broken& b = GetParam();
    // The path has to match a key set in the constructor. The map's operator[] would quietly add
    // an unknown one as null, and the case would then edit a file of its own making.
    Json& file = files_[b.file];
    if (std::string(b.pointer) == "") {
        file = Json();  // the whole file goes
    } else if (b.value) {
        // Assigning through a pointer also creates what is not there yet. /template/position is
        // absent from Area() and gets added, and /template/children/6/children/1 is one past the
        // stack's only block, so it appends a second child.
        file[Json::json_pointer(b.pointer)] = Json::parse(b.value);
    } else {
        // Removal goes through the parent, because an array erases by index and an object by key.
        // For /template/children/1/components/2 the parent is the hole's component list and "2"
        // becomes the index of its GameEventListener. For /template/children/0/tag the parent is
        // the character and the key is "tag".
        const Json::json_pointer at(b.pointer);
        Json& parent = file[at.parent_pointer()];
        if (parent.is_array()) parent.erase(std::stoul(at.back()));
        else parent.erase(at.back());
    }
    auto [code, errors] = Validate();
    EXPECT_EQ(code, 2);
    // One change may upset several rules, so the expected line only has to be among the errors.
    EXPECT_THAT(errors, testing::Contains(testing::HasSubstr(b.expected))) << testing::PrintToString(errors);
}

// Numbers in the pointers count from 0 into Area() and Level(): in Levels/3,
// /template/children/4/components/1 is the pad's BoxCollider. The expected texts also quote object
// paths such as 'Area1/Hole', so renaming a fixture object means changing them as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateTest,
    testing::Values(
        Broken{"AreaMissing", "Levels/7", "", nullptr, "Levels/7.json: the ground area is missing"},
        Broken{"NotAtZeroZ", "Levels/2", "/template/position", "[0, 0, 4]",
               "Levels/2.json: /template (object 'Area2'): the area is not authored at z = 0"},
        Broken{"AnotherX", "Levels/5", "/template/position", "[1, 0, 0]", "the area stands at x = 1"},
        Broken{"NextPointOffItsX", "Levels/4", "/template/children/3/position", "[2, 0, 17]",
               "Levels/4.json: /template/components/0/instantiatePoint (object 'Area4'): the next area's point"},
        Broken{"HoleCentreInAnotherSpace", "Levels/1", "/template/children/0/position", "[0, 0.5, 0]",
               "the hole centre's parent is not in the ground mesh's space"},
        Broken{"NoRim", "Levels/1", "/template/children/1/components/1/radius", "0.5",
               "/template/children/1/components/1/radius (object 'Area1/Hole'): only 0 ground vertices"},
        Broken{"PadWithoutTrigger", "Levels/3", "/template/children/4/components/1/isTrigger", "false",
               "Levels/3.json: /template/children/4 (object 'Area3/Pad'): the pad has no trigger collider"},
        Broken{"PadOutOfReach", "Levels/3", "/template/children/4/position", "[0, 0, 9]",
               "the pad is out of the player's reach"},
        Broken{"StackChildWithoutBlocks", "Levels/6", "/template/children/6/children/1", R"({"name": "Deco"})",
               "/template/children/6/children/1 (object 'Area6/Stack/Deco'): a direct child of a stack carries no Blocks"},
        Broken{"BlockOfAnotherArea", "Levels/6", "/template/children/6/children/0/components/1/relatedGround",
               R"("Stack")", "relatedGround"},
        Broken{"SolidLivingBlock", "Levels/6", "/template/children/6/children/0/components/0/isTrigger", "false",
               "the living block's collider is no trigger"},
        Broken{"BlockOverTheStart", "Levels/8", "/template/children/6/position", "[0.5, 0, -3]",
               "the block stands over the opening where the hole starts"},
        Broken{"NoDestroyer", "Levels/9", "/template/children/5/tag", nullptr,
               "no trigger volume tagged \"Destroyer\" below the ground"},
        Broken{"NoWidening", "Levels/10", "/template/children/1/components/2", nullptr,
               "nothing binds HoleMovement.OnExtendHole"},
        Broken{"EmptyClamp", "Levels/11", "/template/components/0/clampX", "[3, -3]", "clampX is empty"},
        Broken{"CharacterUntagged", "LevelTemplates/L", "/template/children/0/tag", nullptr,
               "no collider of the character is on an object tagged \"Player\""},
        Broken{"NoSpeeds", "LevelTemplates/L", "/template/children/0/components/1/speedList", "[]",
               "speedList"},
        Broken{"BladeBulletOnTheBladeTheWideningScales", "LevelTemplates/L",
               "/template/children/0/children/1/children/0/children/0/children/0",
               R"({"name": "Blade", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Bullet"}]})",
               "/template/children/0/children/1/children/0/children/0/children/0/components/1 (object "
               "'L/Character/Ring/Hub/Holder/Blade'): the blade's Bullet is on the holder's first child"},
        Broken{"FollowCameraUntagged", "LevelTemplates/L", "/template/children/1/children/0/tag", nullptr,
               "LevelTemplates/L.json: /template (object 'L'): the level has virtual cameras but no collider tagged "
               "\"FollowerCam\""},
        Broken{"FollowerCameraAboveTheFirstPriority", "LevelTemplates/L",
               "/template/children/1/children/0/components/0/priority", "11",
               "/template/children/1/components/0/followerCameras (object 'L/Cameras'): follower camera 0 ('Follow') "
               "starts at priority 11"},
        Broken{"FollowerCamTagMissing", "project", "/tags", R"(["Player", "Destroyer", "MainCamera"])",
               "project.json: /tags: the tag \"FollowerCam\" is missing"},
        Broken{"TagMissing", "project", "/tags", R"(["Player", "MainCamera"])",
               "project.json: /tags: the tag \"Destroyer\" is missing"},
        Broken{"LayerMissing", "project", "/layers", R"(["Default"])", "the layer \"Untouched\" is missing"},
        Broken{"PoolMissing", "Scenes/S", "/scene/0/components", R"([{"type": "GroundController"}])",
               "no pool named \"Text\""},
        Broken{"TwoTracksOneName", "Scenes/S", "/scene/0/children",
               R"([{"name": "Saw", "components": [{"type": "UIIncremental"}]},
                   {"name": "Saw", "components": [{"type": "UIIncremental"}]}])",
               "a second upgrade-track item named 'Saw'"},
        Broken{"ObstacleGoingNowhere", "Levels/5", "/template/children/6/children/0/children",
               R"([{"name": "Post", "components": [{"component": "Obstacle", "type": "Moving", "speed": 1,
                    "model": "Stack/Block0/Post"}]}])",
               "/template/children/6/children/0/children/0/components/0/moving (object 'Area5/Stack/Block0/Post'): "
               "the travelling obstacle has no waypoints"},
        Broken{"PickupWithoutTrigger", "Levels/5", "/template/children/6/children/0/children",
               R"([{"name": "Coin", "components": [{"component": "Collectible", "type": "CollectibleType1"}]}])",
               "the pickup has no trigger collider"},
        Broken{"CurrencyItemsOutOfOrder", "Scenes/S", "/scene/0/components",
               R"([{"type": "CollectibleManager", "allCollectableItems": ["Coin", "None"]}])",
               "position 0 holds the item of type 1"},
        Broken{"MalformedFile", "Levels/12", "/template/components/0/clampZ", R"("wide")", "Levels/12.json"}),
    [](const testing::TestParamInfo<Broken>& param) { return param.param.name; });

// The shipped data with, for each case, every listener of one event taken out
// of one file: each binding the game needs is reported missing. One run checks
// them all (a run of the content check over the shipped data is the cost).
struct Unbound {
    const char* file;   // data path of the file whose listeners go
    const char* event;  // the event they listen to
    // Part of the report's line. All rows share one run, so it must be specific enough not to be
    // met by another row's report.
    const char* expected;
};

// Rows may name the same file: Scenes/Game and UI/GameCanvas each lose the listeners of two events
// in the same copy.
const Unbound kUnbound[] = {
    {"Scenes/Game", "Events/OnLevelLoad",
     "Scenes/Game.json: /scene: nothing in the scene answers onLevelLoad of the level 'Level 1' with "
     "InputManager.OnLevelLoad"},
    {"Scenes/Game", "Events/OnLevelFail", "with AnalyticsManager.OnLevelFail"},
    {"UI/GameCanvas", "Events/OnLevelStart", "with MenuManager.OnLevelStart"},
    {"UI/GameCanvas", "Events/OnDeveloperHold", "nothing in the scene answers the hold button's event"},
    {"LevelTemplates/Level2", "Events/OnLevelBeforeFail",
     "LevelTemplates/Level2.json: /template/components/0/levelEvents (object 'Level 2'): nothing answers "
     "onLevelBeforeFail with Level.OnLevelBeforeFail"},
    {"LevelTemplates/Level3", "Events/OnFirstTouch",
     "nothing answers the input manager's onFirstTouch with Level.OnFirstTouch"},
    {"Characters/Player", "Events/SpeedIncremental", "answers the track event 'Events/SpeedIncremental'"},
};

// Edits the tree in place, walking down through arrays and objects; strings, numbers and other
// plain values end the descent.
void DropListeners(Json& node, const std::string& event) {
    if (node.is_array()) {
        for (auto& child : node) DropListeners(child, event);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("components") && node["components"].is_array()) {
        Json& list = node["components"];
        // Runs from the back so that an erase does not shift entries still to be visited. The test
        // comes before the decrement takes effect in the body, so a list of three visits 2, 1, 0
        // and an empty one is skipped, with no trouble from the unsigned index.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].value("type", "") == "GameEventListener" && list[i].value("gameEvent", "") == event)
                list.erase(i);
    }
    // The component list was dealt with above; the other keys are followed, which reaches nested
    // children wherever they sit.
    for (auto& [key, value] : node.items())
        if (key != "components") DropListeners(value, event);
}

TEST(ShippedBindingsTest, EachMissingBindingIsReported) {
    const char* shipped = std::getenv("SINKHOLE_DATA");
    // The path must be absolute because it becomes the target of the links made below. A relative
    // target is resolved from the link's own folder, so "data/x.json" would point nowhere inside
    // the scratch folder.
    const std::filesystem::path data = std::filesystem::absolute(shipped ? shipped : "data");
    sinkhole::test::ScratchDir scratch{"bindings"};
    const auto here = scratch.Path() / "data";
    std::map<std::string, Json> changed;
    for (const Unbound& u : kUnbound) {
        // The file is read only the first time it is named. A later row finds the tree already
        // edited and takes its own event out of that, so the earlier removal is kept.
        auto [it, fresh] = changed.try_emplace(u.file);
        if (fresh) it->second = Json::parse(sinkhole::test::ReadText(data / (std::string(u.file) + ".json")));
        DropListeners(it->second, u.event);
    }
    // Every other shipped file is linked.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        // The place below the data folder, reused under the scratch one so that the copy has the
        // same layout.
        const auto rel = entry.path().lexically_relative(data);
        std::string path = rel.generic_string();
        if (entry.is_directory()) {
            std::filesystem::create_directories(here / rel);
        } else if (path.ends_with(".json") && changed.count(path.substr(0, path.size() - 5))) {
            // The keys of changed have no ending, so the five characters of ".json" are cut off:
            // "Scenes/Game.json" looks up "Scenes/Game". The edited text is written as a file of
            // its own, not through a link, which leaves the shipped one as it was.
            sinkhole::test::WriteText(here / rel, changed[path.substr(0, path.size() - 5)].dump());
        } else {
            std::filesystem::create_directories((here / rel).parent_path());
            // Linking spares copying the whole data folder while the run still sees every file in
            // its usual place.
            std::filesystem::create_symlink(entry.path(), here / rel);
        }
    }
    auto [code, errors] = RunValidate(here, scratch.Path() / "prefs.json");
    EXPECT_EQ(code, 2);
    for (const Unbound& u : kUnbound)
        EXPECT_THAT(errors, testing::Contains(testing::HasSubstr(u.expected))) << u.file << " without " << u.event;
}

}  // namespace
