#include <gmock/gmock.h>

#include "engine/reflect/reflect.h"

namespace reflect = engine::reflect;

namespace {

struct Root : engine::Object {};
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

const bool g_registered = [] {
    reflect::Register<Inherits>("Tests::Deep::Inherits").Base<Gadget>().Field("extra", &Inherits::extra);
    reflect::Register<Gadget>("Tests::Gadget")
        .Base<Root>()
        .Field("level", &Gadget::level)
        .Field("label", &Gadget::label)
        .Method("Twice", &Gadget::Twice)
        .Method("Set", &Gadget::Set);
    reflect::Register<Root>("Tests::Root").Kind(reflect::TypeKind::Asset);
    return true;
}();

TEST(RegistryTest, BasesLinkWhateverTheRegistrationOrder) {
    const auto& t = reflect::TypeOf<Inherits>();
    EXPECT_EQ(t.shortName, "Inherits");
    ASSERT_NE(t.base, nullptr);
    EXPECT_EQ(t.base->shortName, "Gadget");
    EXPECT_EQ(t.kind, reflect::TypeKind::Asset);  // inherited from the root
    std::vector<std::string> names;
    for (const auto* f : t.AllFields()) names.push_back(f->name);
    EXPECT_THAT(names, testing::ElementsAre("level", "label", "extra"));
    EXPECT_EQ(reflect::Registry::Get().FindByName("Inherits"), &t);
    EXPECT_EQ(reflect::Registry::Get().FindByName("Tests::Deep::Inherits"), &t);
}

TEST(RegistryTest, FieldsCopyAndMethodsInvokeByName) {
    Inherits a, b;
    a.level = 4;
    a.label = "x";
    a.extra = 2.5f;
    reflect::CopyFields(reflect::TypeOf<Inherits>(), a, b);
    EXPECT_EQ(b.level, 4);
    EXPECT_EQ(b.label, "x");
    EXPECT_EQ(b.extra, 2.5f);
    const auto* twice = reflect::TypeOf<Inherits>().FindMethod("Twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(std::any_cast<int>(twice->invoke(b, {})), 8);
    const auto* set = reflect::TypeOf<Inherits>().FindMethod("Set");
    EXPECT_EQ(set->param, reflect::ParamKind::Int);
    set->invoke(b, 9);
    EXPECT_EQ(b.last, 9);
    EXPECT_EQ(reflect::TypeOf<Inherits>().FindMethod("Nope"), nullptr);
}

}  // namespace

namespace {

struct Pair {
    int a = 1;
    std::vector<float> b;
    static void Describe(reflect::RecordBuilder<Pair>& r) { r.Field("a", &Pair::a).Field("b", &Pair::b); }
};

struct TestContext : reflect::ReadContext {
    std::vector<std::string> keys;
    std::string Pointer() const override {
        std::string s;
        for (const auto& k : keys) s += "/" + k;
        return s;
    }
    void Push(std::string_view k) override { keys.emplace_back(k); }
    void Pop() override { keys.pop_back(); }
    engine::Object* Resolve(const reflect::Json&, const reflect::TypeInfo&) override { return nullptr; }
};

TEST(RecordTest, ReadsKnownFieldsKeepsDefaultsAndRefusesUnknownOnes) {
    TestContext ctx;
    Pair p;
    reflect::FieldCodec<Pair>::Read(reflect::Json::parse(R"({"b": [1.5, 2]})"), p, ctx);
    EXPECT_EQ(p.a, 1);
    EXPECT_THAT(p.b, testing::ElementsAre(1.5f, 2.0f));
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
