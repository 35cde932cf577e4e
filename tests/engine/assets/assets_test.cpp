/*
 * Exercises the loader that turns JSON files into assets, templates and scenes, and pins the
 * wording of its errors. Small types are registered with the reflection system, and the fixture
 * points a loader at a scratch folder, so a test writes files, loads them by path and inspects the
 * objects or the captured log. Refusals are table-driven: two parameterised suites feed bad files
 * in and compare the single message exactly. Loaded results, failures included, are cached per
 * path, so within a test the order of writing and loading matters.
 */
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "engine/assets/assets.h"
#include "support/scratch.h"

using engine::Assets;
using engine::World;

namespace {

enum class Shape { Cube, Ball };

// An asset with a number, a list and an enum. The defaults let a file with nothing but {"type":
// "Settingsish"} load.
class Settingsish : public engine::Asset {
public:
    float speed = 5;
    std::vector<int> steps;
    Shape shape = Shape::Cube;
};

class Part : public engine::Component {
public:
    // The default of 1 differs from the 3 and 9 in the data, so a field left unread would show.
    int health = 1;
    engine::Vector3 offset{0, 0, 0};
    // This and the next three cover the kinds of reference: a path to an object, a path to an
    // object whose Part is wanted, an asset path and a template path.
    engine::Ref<engine::SceneObject> buddy;
    engine::Ref<Part> partner;
    engine::Ref<Settingsish> settings;
    engine::Ref<engine::Template> spawn;
};

// Fields with declared rules: a range, required references (one inside a
// record), a required list, an index into a list.
struct Hooks {
    engine::Ref<Settingsish> first;
    engine::Ref<Settingsish> later;
    // A plain record lists its fields here instead of in a Register call. The first is required
    // and the second is not, so a record with later alone is refused.
    static void Describe(engine::reflect::RecordBuilder<Hooks>& b) {
        b.Field("first", &Hooks::first).Required().Field("later", &Hooks::later);
    }
};

class Ruled : public engine::Component {
public:
    int count = 0;
    std::vector<float> weights;
    engine::Ref<Settingsish> settings;
    Hooks hooks;
    std::vector<std::string> options;
    // An index into options, checked against the list as loaded: with three options, 3 and -7 are
    // refused.
    int value = 0;
};

class Catalogue : public engine::Asset {
public:
    std::vector<engine::Ref<engine::Template>> templates;
};

// Types with a field called "type", which data reaches by naming the type
// under "component" or "asset".
class Pickup : public engine::Component {
public:
    Shape type = Shape::Cube;
    int value = 0;
};
class Kind : public engine::Asset {
public:
    Shape type = Shape::Cube;
};

// Runs during static initialisation, so the types are known before a test loads data. The files
// here use the name without its prefix: "Part" for Tests::Part.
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
    // A rule belongs to the field just before it. On a list, Range covers the entries one by one,
    // so weights [0.5, -0.25] fails at weights/1.
    engine::reflect::Register<Ruled>("Tests::Ruled")
        .Base<engine::Component>()
        .Field("count", &Ruled::count).Range(0, 100)
        .Field("weights", &Ruled::weights).Range(0, 1)
        .Field("settings", &Ruled::settings).Required()
        .Field("hooks", &Ruled::hooks)
        .Field("options", &Ruled::options)
        .Field("value", &Ruled::value).IndexInto("options");
    // For a list, Required means at least one entry: [] is refused.
    engine::reflect::Register<Catalogue>("Tests::Catalogue")
        .Base<engine::Asset>()
        .Field("templates", &Catalogue::templates).Required();
    engine::reflect::Register<Pickup>("Tests::Pickup")
        .Base<engine::Component>()
        .Field("type", &Pickup::type)
        .Field("value", &Pickup::value);
    engine::reflect::Register<Kind>("Tests::Kind").Base<engine::Asset>().Field("type", &Kind::type);
    return true;
}();

// A valid Ruled component, with `extra` fields after its settings.
std::string RuledComponent(const std::string& extra = "") {
    // Both settings and hooks.first are required and point at Tuning, so a test has to write that
    // file before loading the result. An extra such as "count": 101 becomes the last field.
    return R"({"type": "Ruled", "settings": "Tuning", "hooks": {"first": "Tuning"})" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// A template whose objects are nested `levels` deep.
std::string NestedTemplate(int levels) {
    // Wraps from the inside out: 1 gives {"template": {}}, and 2 gives {"template": {"children":
    // [{}]}}.
    std::string text = "{}";
    for (int i = 1; i < levels; ++i) text = R"({"children": [)" + text + "]}";
    return R"({"template": )" + text + "}";
}
// JSON pointer to the innermost object of NestedTemplate: 3 levels give
// /template/children/0/children/0.
std::string NestedPointer(int levels) {
    std::string out = "/template";
    for (int i = 1; i < levels; ++i) out += "/children/0";
    return out;
}
// The same object as a path of names. The root takes the file's name, Bad, and a nameless child is
// called Object, so 3 levels give Bad/Object/Object.
std::string NestedObject(int levels) {
    std::string out = "Bad";
    for (int i = 1; i < levels; ++i) out += "/Object";
    return out;
}

// Gives a test a loader with a valid project already loaded. The order of the members matters: dir
// refers into scratch and must be declared after it.
class AssetsTest : public testing::Test {
protected:
    AssetsTest() {
        // The scene file has to exist before LoadProject, which refuses a project that lists a
        // missing one. Layers are numbered by their place in the list, so Blocks is 1.
        Write("project",
              R"({"tags": ["Player"], "layers": ["Default", "Blocks"], "scenes": ["Scenes/Main"]})");
        Write("Scenes/Main", R"({"scene": []})");
        assets = std::make_unique<Assets>(dir);
        EXPECT_TRUE(assets->LoadProject(world));
    }
    // Lets the loader go while the world and the scratch folder are still there.
    ~AssetsTest() override { assets.reset(); }
    // Takes the path without .json, as Load does: "Tuning" ends up as Tuning.json in the scratch
    // folder.
    void Write(const std::string& path, const std::string& text) { sinkhole::test::WriteDataFile(dir, path, text); }

    World world;
    sinkhole::test::ScratchDir scratch{"assets"};
    const std::filesystem::path& dir = scratch.Path();
    std::unique_ptr<Assets> assets;
};

TEST_F(AssetsTest, AssetFieldsLoadOnceAndAreShared) {
    Write("Tuning", R"({"type": "Settingsish", "speed": 7.5, "steps": [1, 2, 3], "shape": "Ball"})");
    auto* s = assets->Load<Settingsish>("Tuning").ValueOr(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->speed, 7.5f);
    EXPECT_THAT(s->steps, testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(s->shape, Shape::Ball);
    // Changes the object in memory, away from the file's 7.5. The second load returns this same
    // pointer, so callers share one mutable object.
    s->speed = 1;
    EXPECT_EQ(*assets->Load<Settingsish>("Tuning"), s);  // same object
    EXPECT_EQ(s->Path(), "Tuning");
}

TEST_F(AssetsTest, TemplateWithReferencesAndNestedInstanceOverrides) {
    Write("Tuning", R"({"type": "Settingsish"})");
    // The "." is the root of this inner template, not Body, so Body's partner is the Part at the
    // top of whichever copy it belongs to.
    Write("Blocks/Stone", R"({"template": {"layer": "Blocks", "components": [{"type": "Part", "health": 3}],
        "children": [{"name": "Body", "components": [{"type": "Part", "partner": "."}]}]}})");
    // Keys in "set" are Component.field for the instance's root, or Path:Component.field for an
    // object below it. S1 refers to S2 before S2 appears in the file, so a reference cannot be
    // resolved until the objects exist.
    Write("Area", R"({"template": {"name": "Area", "tag": "Player", "children": [
        {"instance": "Blocks/Stone", "name": "S1", "position": [1, 0, 2], "set": {"Part.health": 9, "Body:Part.buddy": "S2"}},
        {"instance": "Blocks/Stone", "name": "S2"}
      ], "components": [{"type": "Part", "buddy": "S1/Body", "partner": "S2", "settings": "Tuning", "spawn": "Blocks/Stone"}]}})");
    auto* tpl = assets->Load<engine::Template>("Area").ValueOr(nullptr);
    ASSERT_NE(tpl, nullptr);
    auto& area = world.Instantiate(tpl->Root());
    EXPECT_EQ(area.Name(), "Area");
    EXPECT_EQ(area.Tag(), "Player");
    auto& s1 = *world.FindObject("Area/S1");
    auto& s2 = *world.FindObject("Area/S2");
    EXPECT_EQ(s1.GetComponent<Part>()->health, 9);
    // The override touched S1's copy alone; S2 keeps the template's 3.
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
    // The path names an object, and the field's type picks the Part on it.
    EXPECT_EQ(top->partner.Get(), s2.GetComponent<Part>());
    EXPECT_EQ(top->settings.Get(), *assets->Load<Settingsish>("Tuning"));
    // A template field holds the cached template itself, not a copy of its objects.
    EXPECT_EQ(top->spawn.Get(), *assets->Load<engine::Template>("Blocks/Stone"));
    EXPECT_EQ(world.Validate(), "");
}

TEST_F(AssetsTest, SceneLoadsFromTheBuildListWithAllObjectsPresentBeforeHooks) {
    // Replaces the empty scene after the project was loaded, which works because the content is
    // read at LoadScene. A refers to B, which comes later in the list.
    Write("Scenes/Main",
          R"({"scene": [{"name": "A", "components": [{"type": "Part", "buddy": "B"}]}, {"name": "B"}]})");
    // Finds Scenes/Main by its last part; 0 is its place in the project's list.
    EXPECT_EQ(assets->SceneIndex("Main"), 0);
    auto load = world.LoadScene(0);
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(world.ActiveScene().Name(), "Main");
    EXPECT_EQ(world.FindObject("A")->GetComponent<Part>()->buddy.Get(), world.FindObject("B"));
}

TEST_F(AssetsTest, AFieldCalledTypeIsReadWhenTheTypeIsNamedUnderComponentOrAsset) {
    Write("Ball", R"({"asset": "Kind", "type": "Ball"})");
    // Under "component" the key "type" is free to be a field, so the first Pickup reads Ball. In
    // the second, "type" names the component and the field keeps its default, Cube.
    Write("Coin", R"({"template": {"components": [{"component": "Pickup", "type": "Ball", "value": 5},
        {"type": "Pickup", "value": 2}]}})");
    EXPECT_EQ((*assets->Load<Kind>("Ball"))->type, Shape::Ball);
    auto* tpl = assets->Load<engine::Template>("Coin").ValueOr(nullptr);
    ASSERT_NE(tpl, nullptr);
    const auto pickups = tpl->Root().GetComponents<Pickup>();
    ASSERT_EQ(pickups.size(), 2u);
    EXPECT_EQ(pickups[0]->type, Shape::Ball);
    EXPECT_EQ(pickups[0]->value, 5);
    EXPECT_EQ(pickups[1]->type, Shape::Cube);  // "type" named the component here
}

TEST_F(AssetsTest, ASceneFileThatCannotBeReadFailsItsLoadWithTheReasonLoggedOnce) {
    Write("Scenes/Main", R"({"scene": [{"name": "A", "components": [{"type": "Prat"}]}]})");
    engine::log::Capture log;
    auto load = world.LoadScene(0);
    // A failed load still hands back an operation, already done, that carries the error.
    ASSERT_TRUE(load);
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_THAT(load->Error(), testing::HasSubstr("unknown component type 'Prat'"));
    EXPECT_THAT(log.Texts("assets"), testing::ElementsAre(load->Error()));
    EXPECT_EQ(assets->ErrorCount(), 1);
}

TEST_F(AssetsTest, ListSortsNumbersNaturally) {
    // Written out of order and with a 10, which a plain text sort would put before 2.
    for (int i : {10, 2, 0, 1}) Write("Levels/" + std::to_string(i), R"({"type": "Settingsish"})");
    EXPECT_THAT(assets->List("Levels"),
                testing::ElementsAre("Levels/0", "Levels/1", "Levels/2", "Levels/10"));
}

// One refused file: name labels the test, text becomes Bad.json, and message may hold %DIR% for
// the scratch folder, whose path is not known until the test runs.
struct BadCase {
    std::string name;
    std::string text;
    std::string message;  // expected after "<file>: "
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture to a case, so each row of the table gets its own folder and loader.
class BadDataTest : public AssetsTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadDataTest, RefusedWithOneMessageNamingFilePathAndExpectation) {
    const BadCase& c = GetParam();
    // Tuning, Picker and Deep are helpers that some cases refer to. They are valid by themselves,
    // so the one message has to come from Bad.
    Write("Tuning", R"({"type": "Settingsish"})");
    Write("Picker", R"({"template": {"components": [)" + RuledComponent(R"("options": ["a", "b", "c"])") + "]}}");
    // Within the depth limit alone, beyond it two levels down in another template.
    Write("Deep", NestedTemplate(63));
    Write("Bad", c.text);
    engine::log::Capture log;
    // Asking for the base type lets a template or a Settingsish through, so the failure comes from
    // the content and not from a type mismatch.
    auto loaded = assets->Load("Bad", engine::reflect::TypeOf<engine::Asset>());
    EXPECT_FALSE(loaded.Ok());
    const auto errors = log.Texts("assets");
    // Stops here on any other count, because errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u);
    std::string expected = c.message;
    // Replaces the markers one after another; 5 is the length of %DIR%.
    for (size_t at; (at = expected.find("%DIR%")) != std::string::npos;)
        expected.replace(at, 5, dir.string());
    EXPECT_EQ(errors[0], (dir / "Bad.json").string() + ": " + expected);
    EXPECT_EQ(loaded.Error(), errors[0]);
    EXPECT_EQ(assets->ErrorCount(), 1);
    // Nothing half-loaded is kept, and asking again neither reads the file again
    // nor reports it a second time.
    EXPECT_EQ(assets->Load("Bad", engine::reflect::TypeOf<engine::Asset>()).Error(), errors[0]);
    EXPECT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_EQ(assets->ErrorCount(), 1);
}

// The arithmetic behind some rows: an out-of-range number is reported at its last character, so
// 1e400, in columns 34 to 38, gives 38, and the 400 digits, in 35 to 434, give 434.
// NestedTemplate(65) is one object past the limit of 64. In InstancesNestedTooDeep the instance
// sits at level 3 and Deep brings 63 levels, so the lowest object is at 2 + 63 = 65. The lambda at
// the end makes the name part of the test's name, so names must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDataTest,
    testing::Values(
        BadCase{"UnknownComponent", R"({"template": {"components": [{"type": "Prat"}]}})",
                "/template/components/0/type (object 'Bad'): unknown component type 'Prat'"},
        BadCase{"UnknownComponentNamedUnderComponent",
                R"({"template": {"components": [{"component": "Prat", "type": "Ball"}]}})",
                "/template/components/0/component (object 'Bad'): unknown component type 'Prat'"},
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
                "is a Settingsish, expected a Template"},
        // Numbers, keys and nesting the parser must refuse.
        BadCase{"NumberBeyondADouble", R"({"type": "Settingsish", "speed": 1e400})",
                "/speed: a number beyond the range of ±1.79769e+308 (line 1, column 38)"},
        BadCase{"IntegerOf400Digits", R"({"type": "Settingsish", "steps": [)" + std::string(400, '9') + "]}",
                "/steps/0: a number beyond the range of ±1.79769e+308 (line 1, column 434)"},
        BadCase{"NumberBeyondAFloat", R"({"type": "Settingsish", "speed": -1e300})",
                "/speed: expected a number within ±3.40282e+38 (the range of a float), got the number -1e+300"},
        BadCase{"DuplicateTypeKey", R"({"template": {"components": [{"type": "Part", "type": "Part"}]}})",
                "/template/components/0: the key \"type\" appears twice"},
        BadCase{"DuplicateFieldKey", R"({"type": "Settingsish", "speed": 1, "speed": 2})",
                "/: the key \"speed\" appears twice"},
        BadCase{"ListsNestedTooDeep", R"({"type": "Settingsish", "steps": )" + std::string(100000, '['),
                "lists and objects nested deeper than 256 levels"},
        BadCase{"ObjectsNestedTooDeep", NestedTemplate(65),
                NestedPointer(65) + " (object '" + NestedObject(65) + "'): scene objects nested deeper than 64 levels"},
        BadCase{"InstancesNestedTooDeep",
                R"({"template": {"children": [{"children": [{"instance": "Deep"}]}]}})",
                "/template/children/0/children/0/instance (object 'Bad/Object/Object'): scene objects nested "
                "deeper than 64 levels with the objects of template 'Deep'"},
        BadCase{"NulInAnAssetPath",
                R"({"template": {"components": [{"type": "Part", "settings": "Tuning\u0000.json"}]}})",
                "/template/components/0/settings (object 'Bad'): cannot use asset 'Tuning\\u0000.json': "
                "'Tuning\\u0000.json.json' is not a data path (a path under the data folder, without \"..\" or "
                "NUL characters)"},
        BadCase{"NegativeScale", R"({"template": {"scale": -1}})",
                "/template/scale (object 'Bad'): expected a number in [0, 10000], got the number -1"},
        BadCase{"NegativeScaleOfOneAxis", R"({"template": {"scale": [1, -2, 1]}})",
                "/template/scale/1 (object 'Bad'): expected a number in [0, 10000], got the number -2"},
        // Rules declared with the fields.
        BadCase{"CountAboveItsRange", R"({"template": {"components": [)" + RuledComponent(R"("count": 101)") + "]}}",
                "/template/components/0/count (object 'Bad'): expected a whole number in [0, 100], got the number "
                "101"},
        BadCase{"ListEntryOutsideItsRange",
                R"({"template": {"components": [)" + RuledComponent(R"("weights": [0.5, -0.25])") + "]}}",
                "/template/components/0/weights/1 (object 'Bad'): expected a number in [0, 1], got the number "
                "-0.25"},
        BadCase{"RequiredReferenceMissing", R"({"template": {"components": [{"type": "Ruled"}]}})",
                "/template/components/0/settings (object 'Bad'): required reference to Settingsish is not set"},
        BadCase{"RequiredReferenceInARecordMissing",
                R"({"template": {"components": [{"type": "Ruled", "settings": "Tuning", "hooks": {"later": "Tuning"}}]}})",
                "/template/components/0/hooks/first (object 'Bad'): required reference to Settingsish is not set"},
        BadCase{"RequiredListEmpty", R"({"type": "Catalogue", "templates": []})",
                "/templates: required list of reference to Template is empty"},
        BadCase{"IndexOutsideItsList",
                R"({"template": {"components": [)" + RuledComponent(R"("options": ["a", "b", "c"], "value": -7)") + "]}}",
                "/template/components/0/value (object 'Bad'): expected an index into options (0 to 2), got the "
                "number -7"},
        BadCase{"IndexOutsideItsListThroughAnOverride",
                R"({"template": {"children": [{"instance": "Picker", "set": {"Ruled.value": 3}}]}})",
                "/template/children/0/set/Ruled.value (object 'Bad/Object'): expected an index into options (0 to "
                "2), got the number 3"}),
    [](const testing::TestParamInfo<BadCase>& p) { return p.param.name; });

TEST_F(AssetsTest, MalformedJsonIsReportedWithItsPositionButNotItsText) {
    // The text stops inside a string after 42 characters, so the error is at column 43. Comparing
    // the whole message shows that the value read so far is not quoted in the log.
    Write("Broken", R"({"type": "Settingsish", "secret": "hunter2)");
    engine::log::Capture log;
    EXPECT_FALSE(assets->Load<Settingsish>("Broken").Ok());
    ASSERT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_EQ(log.Texts("assets")[0], (dir / "Broken.json").string() +
                                          ": not valid JSON: line 1, column 43: syntax error while parsing value - "
                                          "invalid string: missing closing quote");
}

TEST_F(AssetsTest, PathsCannotLeaveTheDataFolder) {
    engine::log::Capture log;
    EXPECT_FALSE(assets->Load<Settingsish>("../etc/passwd").Ok());
    // The complaint is about the form of the path, not about a missing file.
    EXPECT_THAT(log.Texts("assets")[0], testing::HasSubstr("is not a data path"));
}

TEST_F(AssetsTest, APathWithANulIsRefusedNotCutShort) {
    Write("Tuning", R"({"type": "Settingsish"})");
    // The length is given because a C string would end at the NUL: 6 + 1 + 4 = 11. Tuning exists,
    // so a path cut short would load and the test would fail.
    auto loaded = assets->TryLoad<Settingsish>(std::string("Tuning\0copy", 11));
    ASSERT_FALSE(loaded.Ok());
    EXPECT_THAT(loaded.Error(), testing::StartsWith("'Tuning\\u0000copy.json' is not a data path"));
}

TEST_F(AssetsTest, ANamedPipeInPlaceOfADataFileIsRefusedWithoutWaitingForAWriter) {
    // Opening a pipe for reading normally blocks until something opens it for writing, so the
    // loader has to find out the kind of file without such a wait.
    ASSERT_EQ(::mkfifo((dir / "Pipe.json").c_str(), 0600), 0);
    auto loaded = assets->TryLoad<Settingsish>("Pipe");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), (dir / "Pipe.json").string() + ": cannot be read: it is not a regular file");
}

TEST_F(AssetsTest, AFileBeyondTheSizeLimitIsRefusedUnread) {
    // Created empty and then stretched to one byte past the limit, the smallest size that must be
    // refused.
    Write("Huge", "");
    // Sparse: the size is what counts, not the content.
    std::filesystem::resize_file(dir / "Huge.json", Assets::kMaxFileBytes + 1);
    auto loaded = assets->TryLoad<Settingsish>("Huge");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error(), (dir / "Huge.json").string() + ": cannot be read: it is larger than 8 MiB");
}

TEST_F(AssetsTest, AFileThatFailedStaysFailedAndIsNotParsedAgain) {
    Write("Flaky", R"({"type": "Settingsish", "speed": "fast"})");
    EXPECT_FALSE(assets->TryLoad<Settingsish>("Flaky").Ok());
    // Mended on disk after the first request: the run keeps what it saw.
    Write("Flaky", R"({"type": "Settingsish", "speed": 2})");
    engine::log::Capture log;
    auto again = assets->Load<Settingsish>("Flaky");
    ASSERT_FALSE(again.Ok());
    EXPECT_THAT(again.Error(), testing::HasSubstr("/speed: expected a number, got the string \"fast\""));
    // TryLoad left the report to Load, which gives it once.
    EXPECT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_FALSE(assets->Load<Settingsish>("Flaky").Ok());
    EXPECT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_EQ(assets->ErrorCount(), 1);
}

TEST_F(AssetsTest, DeclaredRulesAcceptValuesWithinThem) {
    Write("Tuning", R"({"type": "Settingsish"})");
    // Both ends of a range are allowed: scale 0 and 10000, count 100, weights 0 and 1. The value 0
    // passes although options is empty.
    Write("Good", R"({"template": {"scale": [0, 10000, 1], "components": [)" +
                      RuledComponent(R"("count": 100, "weights": [0, 1], "options": [], "value": 0)") + "]}}");
    auto loaded = assets->Load<engine::Template>("Good");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_EQ((*loaded)->Root().GetComponent<Ruled>()->count, 100);
}

// project.json: refused whole, with the file, the JSON pointer and the reason.
struct BadProject {
    std::string name;
    std::string text;
    std::string message;  // after "<dir>/project.json: "
};

void PrintTo(const BadProject& c, std::ostream* os) {
    *os << c.name;
}

// Keeps the fixture for its folder and scene file; the loader under test is a second one made in
// the test body.
class BadProjectTest : public AssetsTest, public testing::WithParamInterface<BadProject> {};

TEST_P(BadProjectTest, IsRefusedWithOneMessage) {
    Write("Scenes/Main", R"({"scene": []})");
    Write("project", GetParam().text);
    // A new world and loader, as the fixture's own have already taken a valid project and the
    // failure has to come from a first load.
    World other;
    Assets fresh(dir);
    engine::log::Capture log;
    auto loaded = fresh.LoadProject(other);
    ASSERT_FALSE(loaded.Ok());
    ASSERT_EQ(log.Texts("assets").size(), 1u);
    std::string expected = GetParam().message;
    // One replacement is enough here, since no message in this table has more than one marker.
    if (const auto at = expected.find("%DIR%"); at != std::string::npos) expected.replace(at, 5, dir.string());
    EXPECT_EQ(log.Texts("assets")[0], (dir / "project.json").string() + ": " + expected);
    EXPECT_EQ(loaded.Error(), log.Texts("assets")[0]);
    EXPECT_EQ(fresh.ErrorCount(), 1);
}

// Columns count from 1 here too: -1e400 fills columns 29 to 34 and is reported at 34. The
// truncated text is 12 characters long, so the parser meets the end at column 13. In MissingScene
// the index is 1 because Scenes/Main, at 0, exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadProjectTest,
    testing::Values(
        BadProject{"MissingScene", R"({"scenes": ["Scenes/Main", "Scenes/Later"]})",
                   "/scenes/1: no such data file %DIR%/Scenes/Later.json"},
        BadProject{"SceneOutsideTheDataFolder", R"({"scenes": ["../Scenes/Main"]})",
                   "/scenes/0: '../Scenes/Main.json' is not a data path (a path under the data folder, without "
                   "\"..\" or NUL characters)"},
        BadProject{"DuplicateScenesList", R"({"scenes": ["Scenes/Main"], "scenes": []})",
                   "/: the key \"scenes\" appears twice"},
        BadProject{"NumberBeyondADouble", R"({"physics": {"gravity": [0, -1e400, 0]}})",
                   "/physics/gravity/1: a number beyond the range of ±1.79769e+308 (line 1, column 34)"},
        BadProject{"NotAnObject", R"(["Scenes/Main"])",
                   "/: expected an object with \"tags\", \"layers\" and \"scenes\""},
        BadProject{"Truncated", R"({"scenes": [)",
                   "not valid JSON: line 1, column 13: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal"}),
    [](const testing::TestParamInfo<BadProject>& p) { return p.param.name; });

}  // namespace
