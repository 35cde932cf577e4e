#include <string>

#include <gmock/gmock.h>

#include "engine/render/gl.h"

namespace {

// A context's loader that has every entry point but the one named here.
std::string g_absent;

void* LoaderWithout(const char* name) {
    static char entry;
    return g_absent == name ? nullptr : &entry;
}

struct MissingEntry {
    const char* name;
    bool loads;
};

class GlTableLoad : public ::testing::TestWithParam<MissingEntry> {};

// A required entry missing refuses the context by its name; an optional one
// (absent from GLES 3.0) leaves its slot empty and the table usable.
TEST_P(GlTableLoad, NamesTheMissingRequiredEntry) {
    g_absent = GetParam().name;
    engine::GlFunctions gl;
    const auto loaded = gl.Load(&LoaderWithout);
    EXPECT_EQ(loaded.Ok(), GetParam().loads);
    if (GetParam().loads) {
        EXPECT_EQ(gl.DrawElementsBaseVertex, nullptr);
        EXPECT_NE(gl.GetString, nullptr);
    } else {
        EXPECT_THAT(loaded.Error(), ::testing::HasSubstr(GetParam().name));
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, GlTableLoad,
                         ::testing::Values(MissingEntry{"glGetString", false},
                                           MissingEntry{"glDrawElementsInstanced", false},
                                           MissingEntry{"glDrawElementsBaseVertex", true}));

}  // namespace
