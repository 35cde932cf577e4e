#include <fstream>

#include <unistd.h>

#include <gmock/gmock.h>

#include "engine/assets/assets.h"

using engine::Assets;
using engine::World;

namespace {

enum class Shape { Cube, Ball };

class Settingsish : public engine::Asset {
public:
    float speed = 5;
    std::vector<int> steps;
    Shape shape = Shape::Cube;
};

class Part : public engine::Component {
public:
    int health = 1;
    engine::Vector3 offset{0, 0, 0};
    engine::Ref<engine::SceneObject> buddy;
    engine::Ref<Part> partner;
    engine::Ref<Settingsish> settings;
    engine::Ref<engine::Template> spawn;
};

const bool g_registered = [] {
    engine::reflect::RegisterEnum<Shape>("Shape", {{"Cube", Shape::Cube}, {"Ball", Shape::Ball}});
    engine::reflect::Register<Settingsish>("Tests::Settingsish")
        .Base<engine::Asset>()
        .Field("speed", &Settingsish::speed)
        .Field("steps", &Settingsish::steps)
        .Field("shape", &Settingsish::shape);
    engine::reflect::Register<Part>("Tests::Part")
        .Base<engine::Component>()
        .Field("health", &Part::health)
        .Field("offset", &Part::offset)
        .Field("buddy", &Part::buddy)
        .Field("partner", &Part::partner)
        .Field("settings", &Part::settings)
        .Field("spawn", &Part::spawn);
    return true;
}();

class AssetsTest : public testing::Test {
protected:
    AssetsTest() {
        dir = std::filesystem::temp_directory_path() /
              ("sinkhole-assets-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Write("project",
              R"({"tags": ["Player"], "layers": ["Default", "Blocks"], "scenes": ["Scenes/Main"]})");
        assets = std::make_unique<Assets>(dir);
        assets->LoadProject(world);
    }
    ~AssetsTest() override {
        assets.reset();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& path, const std::string& text) {
        const auto file = dir / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    World world;
    std::filesystem::path dir;
    std::unique_ptr<Assets> assets;
};

TEST_F(AssetsTest, AssetFieldsLoadOnceAndAreShared) {
    Write("Tuning", R"({"type": "Settingsish", "speed": 7.5, "steps": [1, 2, 3], "shape": "Ball"})");
    auto* s = assets->Load<Settingsish>("Tuning");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->speed, 7.5f);
    EXPECT_THAT(s->steps, testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(s->shape, Shape::Ball);
    s->speed = 1;
    EXPECT_EQ(assets->Load<Settingsish>("Tuning")->speed, 1);  // same object
    EXPECT_EQ(s->Path(), "Tuning");
}

TEST_F(AssetsTest, TemplateWithReferencesAndNestedInstanceOverrides) {
    Write("Tuning", R"({"type": "Settingsish"})");
    Write("Blocks/Stone", R"({"template": {"layer": "Blocks", "components": [{"type": "Part", "health": 3}],
        "children": [{"name": "Body", "components": [{"type": "Part", "partner": "."}]}]}})");
    Write("Area", R"({"template": {"name": "Area", "tag": "Player", "children": [
        {"instance": "Blocks/Stone", "name": "S1", "position": [1, 0, 2], "set": {"Part.health": 9, "Body:Part.buddy": "S2"}},
        {"instance": "Blocks/Stone", "name": "S2"}
      ], "components": [{"type": "Part", "buddy": "S1/Body", "partner": "S2", "settings": "Tuning", "spawn": "Blocks/Stone"}]}})");
    auto* tpl = assets->Load<engine::Template>("Area");
    ASSERT_NE(tpl, nullptr);
    auto& area = world.Instantiate(tpl->Root());
    EXPECT_EQ(area.Name(), "Area");
    EXPECT_EQ(area.Tag(), "Player");
    auto& s1 = *world.FindObject("Area/S1");
    auto& s2 = *world.FindObject("Area/S2");
    EXPECT_EQ(s1.GetComponent<Part>()->health, 9);
    EXPECT_EQ(s2.GetComponent<Part>()->health, 3);
    EXPECT_EQ(s1.Layer(), 1);
    EXPECT_EQ(s1.GetTransform().Position(), engine::Vector3(1, 0, 2));
    // A reference inside the inner template follows each copy.
    auto* body1 = world.FindObject("Area/S1/Body")->GetComponent<Part>();
    EXPECT_EQ(body1->partner.Get(), s1.GetComponent<Part>());
    // An override's reference is a path from the outer file's root.
    EXPECT_EQ(body1->buddy.Get(), &s2);
    auto* top = area.GetComponent<Part>();
    EXPECT_EQ(top->buddy.Get(), world.FindObject("Area/S1/Body"));
    EXPECT_EQ(top->partner.Get(), s2.GetComponent<Part>());
    EXPECT_EQ(top->settings.Get(), assets->Load<Settingsish>("Tuning"));
    EXPECT_EQ(top->spawn.Get(), assets->Load<engine::Template>("Blocks/Stone"));
    EXPECT_EQ(world.Validate(), "");
}

TEST_F(AssetsTest, SceneLoadsFromTheBuildListWithAllObjectsPresentBeforeHooks) {
    Write("Scenes/Main",
          R"({"scene": [{"name": "A", "components": [{"type": "Part", "buddy": "B"}]}, {"name": "B"}]})");
    EXPECT_EQ(assets->SceneIndex("Main"), 0);
    auto load = world.LoadScene(0);
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(world.ActiveScene().Name(), "Main");
    EXPECT_EQ(world.FindObject("A")->GetComponent<Part>()->buddy.Get(), world.FindObject("B"));
}

TEST_F(AssetsTest, ListSortsNumbersNaturally) {
    for (int i : {10, 2, 0, 1}) Write("Levels/" + std::to_string(i), R"({"type": "Settingsish"})");
    EXPECT_THAT(assets->List("Levels"),
                testing::ElementsAre("Levels/0", "Levels/1", "Levels/2", "Levels/10"));
}

struct BadCase {
    const char* name;
    const char* text;
    const char* message;  // expected after "<file>: "
};

class BadDataTest : public AssetsTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadDataTest, RefusedWithOneMessageNamingFilePathAndExpectation) {
    const BadCase& c = GetParam();
    Write("Tuning", R"({"type": "Settingsish"})");
    Write("Bad", c.text);
    engine::log::Capture log;
    EXPECT_EQ(assets->Load(("Bad"), engine::reflect::TypeOf<engine::Asset>()), nullptr);
    const auto errors = log.Texts("assets");
    ASSERT_EQ(errors.size(), 1u);
    std::string expected = c.message;
    for (size_t at; (at = expected.find("%DIR%")) != std::string::npos;)
        expected.replace(at, 5, dir.string());
    EXPECT_EQ(errors[0], (dir / "Bad.json").string() + ": " + expected);
    EXPECT_EQ(assets->ErrorCount(), 1);
    // Nothing half-loaded is kept: a second attempt reads the file again.
    EXPECT_EQ(assets->Load(("Bad"), engine::reflect::TypeOf<engine::Asset>()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadDataTest,
    testing::Values(
        BadCase{"UnknownComponent", R"({"template": {"components": [{"type": "Prat"}]}})",
                "/template/components/0/type (object 'Bad'): unknown component type 'Prat'"},
        BadCase{
            "UnknownField",
            R"({"template": {"children": [{"name": "X", "components": [{"type": "Part", "helth": 1}]}]}})",
            "/template/children/0/components/0/helth (object 'Bad/X'): Part has no field 'helth' (fields: "
            "health, "
            "offset, buddy, partner, settings, spawn)"},
        BadCase{
            "WrongValueType", R"({"template": {"components": [{"type": "Part", "health": "lots"}]}})",
            "/template/components/0/health (object 'Bad'): expected a whole number, got the string \"lots\""},
        BadCase{"WrongVectorSize", R"({"template": {"components": [{"type": "Part", "offset": [1, 2]}]}})",
                "/template/components/0/offset (object 'Bad'): expected a list of 3 numbers, got a list"},
        BadCase{"MissingPath", R"({"template": {"components": [{"type": "Part", "buddy": "Nobody"}]}})",
                "/template/components/0/buddy (object 'Bad'): no object at path 'Nobody' in this file"},
        BadCase{"MissingAsset", R"({"template": {"components": [{"type": "Part", "settings": "Nope"}]}})",
                "/template/components/0/settings (object 'Bad'): cannot use asset 'Nope': %DIR%/Nope.json: "
                "no such data file"},
        BadCase{
            "AssetOfWrongType", R"({"template": {"components": [{"type": "Part", "spawn": "Tuning"}]}})",
            "/template/components/0/spawn (object 'Bad'): cannot use asset 'Tuning': %DIR%/Tuning.json: is a "
            "Settingsish, expected a Template"},
        BadCase{"UnknownTag", R"({"template": {"tag": "Enemy"}})",
                "/template/tag (object 'Bad'): unknown tag 'Enemy' (tags: Untagged, Player)"},
        BadCase{"UnknownLayer", R"({"template": {"layer": "Water"}})",
                "/template/layer (object 'Bad'): unknown layer 'Water' (layers: Default, Blocks)"},
        BadCase{"UnknownNodeKey", R"({"template": {"positon": [0, 0, 0]}})",
                "/template/positon (object 'Bad'): unknown key 'positon' (expected one of: name, tag, layer, "
                "active, "
                "position, rotation, scale, components, children)"},
        BadCase{"BadEnum", R"({"type": "Settingsish", "shape": "Cone"})",
                "/shape: expected one of Shape (Cube, Ball), got the string \"Cone\""},
        BadCase{
            "SelfInstance", R"({"template": {"children": [{"instance": "Bad"}]}})",
            "/template/children/0/instance (object 'Bad/Object'): cannot use template 'Bad': %DIR%/Bad.json: "
            "refers to itself through its own instances"},
        BadCase{"BadOverride", R"({"template": {"children": [{"instance": "Tuning"}]}})",
                "/template/children/0/instance (object 'Bad/Object'): cannot use template 'Tuning': "
                "%DIR%/Tuning.json: "
                "is a Settingsish, expected a Template"}),
    [](const testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

TEST_F(AssetsTest, MalformedJsonIsReportedWithItsPosition) {
    Write("Broken", R"({"type": "Settingsish", )");
    engine::log::Capture log;
    EXPECT_EQ(assets->Load<Settingsish>("Broken"), nullptr);
    ASSERT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_THAT(log.Texts("assets")[0], testing::HasSubstr("Broken.json: not valid JSON"));
    EXPECT_THAT(log.Texts("assets")[0], testing::HasSubstr("line 1"));
}

TEST_F(AssetsTest, PathsCannotLeaveTheDataFolder) {
    engine::log::Capture log;
    EXPECT_EQ(assets->Load<Settingsish>("../etc/passwd"), nullptr);
    EXPECT_THAT(log.Texts("assets")[0], testing::HasSubstr("is not a data path"));
}

}  // namespace
