/*
 * Checks that a ShowIf condition attached to a registered field can be read back from the type
 * registry. A small component is registered with one plain field and one that depends on it, and
 * the test then looks up both by name.
 */
#include <gmock/gmock.h>

#include "core/utilities/show_if.h"
#include "engine/scene/scene.h"

using VantorGame::Utilities::Attributes::ShowIf::ShowIf;
using VantorGame::Utilities::Attributes::ShowIf::ShowIfAttribute;

namespace {

class Gun : public engine::Component {
public:
    bool automatic = false;
    float fireRate = 1;
};

// The condition refers to the other field by its registered name as text, so renaming that field
// in the registry means changing this string too.
const bool g_registered = engine::reflect::Register<Gun>("Tests::Gun")
                              .Base<engine::Component>()
                              .Field("automatic", &Gun::automatic)
                              .Field("fireRate", &Gun::fireRate,
                                     {ShowIf("automatic", true, ShowIfAttribute::DisablingTypes::ReadOnly)});

TEST(ShowIf, IsFieldMetadataInTheRegistry) {
    const auto& type = engine::reflect::TypeOf<Gun>();
    // A field without the attribute yields null, not a default condition, so callers must test
    // before use.
    EXPECT_EQ(type.FindField("automatic")->Attribute<ShowIfAttribute>(), nullptr);
    const auto* showIf = type.FindField("fireRate")->Attribute<ShowIfAttribute>();
    ASSERT_NE(showIf, nullptr);
    EXPECT_EQ(showIf->ComparedPropertyName(), "automatic");
    EXPECT_EQ(showIf->ComparedValue(), engine::reflect::Json(true));
    EXPECT_EQ(showIf->DisablingType(), ShowIfAttribute::DisablingTypes::ReadOnly);
    // The numeric values are fixed here as well as the names, so reordering the enumerators breaks
    // the test.
    EXPECT_EQ(static_cast<int>(ShowIfAttribute::DisablingTypes::ReadOnly), 2);
    EXPECT_EQ(static_cast<int>(ShowIfAttribute::DisablingTypes::DontDraw), 3);
    EXPECT_EQ(engine::reflect::EnumOf<ShowIfAttribute::DisablingTypes>().Find("DontDraw")->second, 3);
}

}  // namespace
