/*
 * Tests runtime type information: finding types by name and kind, copying fields, invoking
 * methods, reading and writing records as JSON, enforcing field rules and mapping originals to
 * their copies. Small types are registered while the program's globals are initialised, so the
 * tests share one registry that is already filled when they run. The JSON tests pass a TestContext
 * along, which tracks the path of keys, and they check the pointer and message carried by the
 * DataError that is thrown. The remap test stands apart and uses the registry for nothing.
 */
#include <gmock/gmock.h>

#include "engine/reflect/reflect.h"

namespace reflect = engine::reflect;

namespace {

struct Root : engine::Object {};
// The member "last" is deliberately absent from the registered fields below, so it appears in no
// field list and changes only through Set or direct access.
struct Gadget : Root {
    int level = 1;
    std::string label;
    int last = 0;
    int Twice() { return level * 2; }
    void Set(int v) { last = v; }
};
struct Inherits : Gadget {
    float extra = 0;
};
// Two types that share a short name.
struct TwinA : engine::Object {};
struct TwinB : engine::Object {};

// An immediately called lambda lets registration run as the initialiser of a global, before any
// test body; the returned true merely gives the constant a value. Inherits comes first and names
// Gadget as its base before Gadget is registered, and Gadget does the same with Root, so linking
// can't depend on bases being known already.
const bool g_registered = [] {
    reflect::Register<Inherits>("Tests::Deep::Inherits").Base<Gadget>().Field("extra", &Inherits::extra);
    reflect::Register<Gadget>("Tests::Gadget")
        .Base<Root>()
        .Field("level", &Gadget::level)
        .Field("label", &Gadget::label)
        .Method("Twice", &Gadget::Twice)
        .Method("Set", &Gadget::Set);
    // Root alone states a kind; Gadget and Inherits must obtain Asset through their chain of
    // bases.
    reflect::Register<Root>("Tests::Root").Kind(reflect::TypeKind::Asset);
    reflect::Register<TwinA>("Tests::A::Twin");
    reflect::Register<TwinB>("Tests::B::Twin");
    return true;
}();

TEST(RegistryTest, BasesLinkWhateverTheRegistrationOrder) {
    const auto& t = reflect::TypeOf<Inherits>();
    EXPECT_EQ(t.shortName, "Inherits");
    ASSERT_NE(t.base, nullptr);
    EXPECT_EQ(t.base->shortName, "Gadget");
    EXPECT_EQ(t.kind, reflect::TypeKind::Asset);  // inherited from the root
    std::vector<std::string> names;
    // Fields of the base come before the type's own, each group in registration order: level and
    // label from Gadget, then extra.
    for (const auto* f : t.AllFields()) names.push_back(f->name);
    EXPECT_THAT(names, testing::ElementsAre("level", "label", "extra"));
    // Short and full names must lead to the same TypeInfo object, hence the comparison of
    // addresses.
    EXPECT_EQ(*reflect::Registry::Get().FindByName("Inherits"), &t);
    EXPECT_EQ(*reflect::Registry::Get().FindByName("Tests::Deep::Inherits"), &t);
}

TEST(RegistryTest, FieldsCopyAndMethodsInvokeByName) {
    Inherits a, b;
    a.level = 4;
    a.label = "x";
    a.extra = 2.5f;
    // Passing the most derived type copies inherited fields as well: level and label belong to
    // Gadget, extra to Inherits.
    reflect::CopyFields(reflect::TypeOf<Inherits>(), a, b);
    EXPECT_EQ(b.level, 4);
    EXPECT_EQ(b.label, "x");
    EXPECT_EQ(b.extra, 2.5f);
    const auto* twice = reflect::TypeOf<Inherits>().FindMethod("Twice");
    ASSERT_NE(twice, nullptr);
    // The copy set b.level to 4, so Twice gives 8. The result arrives in a std::any, and any_cast
    // throws unless it holds exactly an int.
    EXPECT_EQ(std::any_cast<int>(twice->invoke(b, {})), 8);
    const auto* set = reflect::TypeOf<Inherits>().FindMethod("Set");
    EXPECT_EQ(set->param, reflect::ParamKind::Int);
    set->invoke(b, 9);
    // "last" is not a registered field, so CopyFields can't have set it; the 9 must come from the
    // invoked method.
    EXPECT_EQ(b.last, 9);
    EXPECT_EQ(reflect::TypeOf<Inherits>().FindMethod("Nope"), nullptr);
}

}  // namespace

namespace {

// A record needs neither an engine::Object base nor a Register call: its static Describe supplies
// the names that FieldCodec uses for reading, writing and the field list in its error message.
struct Pair {
    int a = 1;
    std::vector<float> b;
    static void Describe(reflect::RecordBuilder<Pair>& r) { r.Field("a", &Pair::a).Field("b", &Pair::b); }
};

// Tracks the position in the JSON as a stack of keys. Pointer joins them, so "limits" then "count"
// gives "/limits/count", and an empty stack gives the empty string. Each Push needs its Pop, or
// later errors would report a path that is too deep.
struct TestContext : reflect::ReadContext {
    std::vector<std::string> keys;
    std::string Pointer() const override {
        std::string s;
        for (const auto& k : keys) s += "/" + k;
        return s;
    }
    void Push(std::string_view k) override { keys.emplace_back(k); }
    void Pop() override { keys.pop_back(); }
    // No reference in JSON resolves to an object here, so tests that need one set it directly in
    // C++.
    engine::Object* Resolve(const reflect::Json&, const reflect::TypeInfo&) override { return nullptr; }
};

TEST(RecordTest, ReadsKnownFieldsKeepsDefaultsAndRefusesUnknownOnes) {
    TestContext ctx;
    Pair p;
    // "a" is missing from the JSON and so keeps the 1 from its member initialiser.
    reflect::FieldCodec<Pair>::Read(reflect::Json::parse(R"({"b": [1.5, 2]})"), p, ctx);
    EXPECT_EQ(p.a, 1);
    EXPECT_THAT(p.b, testing::ElementsAre(1.5f, 2.0f));
    // The 2 was read into a float, so it is written back as 2.0.
    EXPECT_EQ(reflect::FieldCodec<Pair>::Write(p).dump(), R"({"a":1,"b":[1.5,2.0]})");
    try {
        reflect::FieldCodec<Pair>::Read(reflect::Json::parse(R"({"c": 1})"), p, ctx);
        FAIL() << "accepted an unknown field";
    } catch (const reflect::DataError& e) {
        EXPECT_EQ(e.Pointer(), "/c");
        EXPECT_EQ(e.Message(), "no field 'c' here (fields: a, b)");
    }
}

}  // namespace

namespace {

// Field rules declared at registration, checked as a loader checks them.
struct Limits {
    engine::Ref<Root> needed;
    int count = 0;
    static void Describe(reflect::RecordBuilder<Limits>& r) {
        // A rule applies to the Field call just before it: Required to needed, AtLeast to count.
        r.Field("needed", &Limits::needed).Required().Field("count", &Limits::count).AtLeast(0);
    }
};
struct Ruled : engine::Object {
    float angle = 60;
    std::vector<int> steps;
    std::vector<std::string> options;
    int value = 0;
    Limits limits;
    std::string label = "x";
};

// The chain converts to bool, which lets a global run the registration. AtLeast on a list limits
// each entry, not the list's length, and IndexInto names the sibling field whose size bounds the
// value.
const bool g_ruled = reflect::Register<Ruled>("Tests::Rules::Ruled")
                         .Field("angle", &Ruled::angle).Range(1, 179)
                         .Field("steps", &Ruled::steps).AtLeast(-1)
                         .Field("options", &Ruled::options)
                         .Field("value", &Ruled::value).IndexInto("options")
                         .Field("limits", &Ruled::limits)
                         .Field("label", &Ruled::label).Required();

struct RuleCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* field;
    const char* value;    // JSON given to the field; the other fields keep valid values
    const char* pointer;  // empty: accepted
    const char* message;
};

// GoogleTest finds this overload by argument type and prints the case's name in its output instead
// of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(FieldRuleTest, ValuesOutsideTheDeclaredRulesAreRefusedWithTheRule) {
    const RuleCase& c = GetParam();
    Root target;
    Ruled ruled;
    // needed is required, so without a target every case that gets as far as CheckStored would
    // fail on it instead of on the rule under test.
    ruled.limits.needed = engine::Ref<Root>(&target);
    TestContext ctx;
    const auto& type = reflect::TypeOf<Ruled>();
    try {
        const reflect::FieldInfo* f = type.FindField(c.field);
        ASSERT_NE(f, nullptr);
        // ReadField is told the field but reports errors through the context, so the caller
        // supplies the key.
        ctx.Push(c.field);
        reflect::ReadField(*f, reflect::Json::parse(c.value), ruled, ctx);
        // CheckStored starts again from the object itself; with the key still pushed, its pointers
        // would begin with the field's name twice.
        ctx.Pop();
        reflect::CheckStored(type, ruled, ctx);
        // Reached when nothing was thrown, which is right just for cases whose pointer is empty;
        // for the others the comparison fails and says "accepted".
        EXPECT_STREQ(c.pointer, "") << "accepted";
    } catch (const reflect::DataError& e) {
        EXPECT_EQ(e.Pointer(), c.pointer);
        EXPECT_EQ(e.Message(), c.message);
    }
}

// WithinRange uses 179 because the range includes its ends. In EachListEntry 3 and -1 satisfy the
// minimum of -1, and -2 fails at index 2, hence "/steps/2". The index cases leave options empty,
// where 0 is the sole valid value. For 1e39 the message gives the limits of float, not the
// declared 1 to 179, since the number doesn't fit the type at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRuleTest,
    testing::Values(
        RuleCase{"WithinRange", "angle", "179", "", ""},
        RuleCase{"BelowRange", "angle", "0.5", "/angle", "expected a number in [1, 179], got the number 0.5"},
        RuleCase{"EachListEntry", "steps", "[3, -1, -2]", "/steps/2",
                 "expected a number of at least -1, got the number -2"},
        RuleCase{"RecordEntryRange", "limits", R"({"count": -1})", "/limits/count",
                 "expected a whole number of at least 0, got the number -1"},
        RuleCase{"RequiredInARecord", "limits", R"({"needed": null})", "/limits/needed",
                 "required reference to Root is not set"},
        RuleCase{"RequiredString", "label", R"("")", "/label", "required string is not set"},
        RuleCase{"IndexWithinOptions", "options", R"(["a", "b"])", "", ""},
        RuleCase{"IndexIntoEmptyOptions", "value", "1", "/value", "expected 0 while options is empty, got the number 1"},
        RuleCase{"NegativeIndex", "value", "-7", "/value", "expected 0 while options is empty, got the number -7"},
        RuleCase{"FloatBeyondItsType", "angle", "1e39", "/angle",
                 "expected a number within ±3.40282e+38 (the range of a float), got the number 1e+39"}),
    [](const testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

// Sharing the suite name with the parameterised tests causes no clash, because those run under the
// prefix "Cases/".
TEST(FieldRuleTest, IndexIntoAListWithEntries) {
    Ruled ruled;
    Root target;
    ruled.limits.needed = engine::Ref<Root>(&target);
    ruled.options = {"a", "b", "c"};
    // Three options allow 0 to 2, so 3 is the first index past the end.
    ruled.value = 3;
    TestContext ctx;
    try {
        // The last argument is put before the field's name in the pointer, giving "/Ruled.value".
        reflect::CheckStored(reflect::TypeOf<Ruled>(), ruled, ctx, "Ruled.");
        FAIL() << "accepted an index past the options";
    } catch (const reflect::DataError& e) {
        EXPECT_EQ(e.Pointer(), "/Ruled.value");
        EXPECT_EQ(e.Message(), "expected an index into options (0 to 2), got the number 3");
    }
    ruled.value = 2;
    EXPECT_NO_THROW(reflect::CheckStored(reflect::TypeOf<Ruled>(), ruled, ctx));
}

TEST(RegistryTest, AShortNameTwoTypesShareNamesNeitherButTheFullNamesDo) {
    auto& registry = reflect::Registry::Get();
    EXPECT_EQ(*registry.FindByName("Tests::A::Twin"), &reflect::TypeOf<TwinA>());
    EXPECT_EQ(*registry.FindByName("Tests::B::Twin"), &reflect::TypeOf<TwinB>());
    // A shared short name is an error rather than a pick of whichever type was registered first.
    EXPECT_EQ(registry.FindByName("Twin").Error(),
              "'Twin' names several types; give the full name with its namespaces");
    EXPECT_EQ(registry.Resolve("Twin", reflect::TypeKind::Other).Error(),
              "'Twin' names several types; give the full name with its namespaces");
}

struct NameCase {
    const char* label;
    const char* name;
    reflect::TypeKind kind;
    const char* error;  // empty when the type is found
};

class FindByNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FindByNameTest, SaysWhyANameGivesNoTypeOfTheKind) {
    const NameCase& c = GetParam();
    // Error() is compared in both outcomes: for a type that is found it must be empty.
    EXPECT_EQ(reflect::Registry::Get().FindByName(c.name, c.kind).Error(), c.error);
}

// Kind Other asks for no particular kind, so its message says just "type". Gadget as a component
// is known but an asset, which must read differently from a name that is unknown.
INSTANTIATE_TEST_SUITE_P(
    Names, FindByNameTest,
    testing::Values(
        NameCase{"UnknownComponent", "Gizmo", reflect::TypeKind::Component, "unknown component type 'Gizmo'"},
        NameCase{"UnknownOfAnyKind", "Gizmo", reflect::TypeKind::Other, "unknown type 'Gizmo'"},
        NameCase{"OfAnotherKind", "Gadget", reflect::TypeKind::Component, "'Gadget' is not a component type"},
        NameCase{"FullName", "Tests::Root", reflect::TypeKind::Asset, ""},
        NameCase{"KindInheritedFromTheRoot", "Gadget", reflect::TypeKind::Asset, ""}),
    [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.label); });

TEST(RegistryTest, ResolveSaysWhyANameGivesNoTypeDataCanCreate) {
    auto& registry = reflect::Registry::Get();
    EXPECT_EQ(*registry.Resolve("Tests::Gadget", reflect::TypeKind::Asset), &reflect::TypeOf<Gadget>());
    EXPECT_EQ(registry.Resolve("Gizmo", reflect::TypeKind::Asset).Error(), "unknown asset type 'Gizmo'");
    // The same lookup through FindByName ends at "component type"; Resolve adds the condition
    // about data.
    EXPECT_EQ(registry.Resolve("Gadget", reflect::TypeKind::Component).Error(),
              "'Gadget' is not a component type that data can create");
}

}  // namespace

namespace {

// A remap kept from one copy to the next, as the world keeps its own: each copy's
// pairs are found, nothing of an earlier copy is, whatever the table's growth.
TEST(RemapTest, FindsThisCopysPairsAndForgetsEarlierOnes) {
    // Both lists own their objects until the test ends, so no address is freed and reused, which
    // could make a stale pair look like a current one.
    std::vector<std::unique_ptr<Root>> originals, copies;
    for (int i = 0; i < 3000; ++i) {
        originals.push_back(std::make_unique<Root>());
        copies.push_back(std::make_unique<Root>());
    }
    reflect::Remap remap;
    EXPECT_EQ(remap.Find(originals[0].get()), nullptr);
    // The large round makes the table grow, the small one then leaves it nearly empty, and the
    // third fills part of it again. With n = 10, first is 2990: originals 0 to 2989 were mapped in
    // the round before and must now give null.
    for (std::size_t n : {3000u, 10u, 700u}) {
        remap.Clear();
        // This round maps the objects from n on, the earlier ones having been mapped before.
        const std::size_t first = 3000 - n;
        for (std::size_t i = first; i < 3000; ++i) remap.Add(originals[i].get(), copies[i].get());
        for (std::size_t i = 0; i < 3000; ++i) {
            // ASSERT ends the test at the first wrong pair instead of reporting up to 3000 of
            // them.
            ASSERT_EQ(remap.Find(originals[i].get()), i >= first ? copies[i].get() : nullptr) << n << " " << i;
        }
        EXPECT_EQ(remap.Find(copies[first].get()), nullptr);  // a copy is no original
    }
}

}  // namespace
