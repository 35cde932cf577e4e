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
