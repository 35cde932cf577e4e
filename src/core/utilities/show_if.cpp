#include "core/utilities/show_if.h"

namespace VantorGame::Utilities::Attributes::ShowIf {

namespace {
// So inspectors (and data) can name the disabling types.
const bool g_registered = [] {
    engine::reflect::RegisterEnum<ShowIfAttribute::DisablingTypes>(
        "VantorGame::Utilities::Attributes::ShowIf::ShowIfAttribute::DisablingTypes",
        {{"ReadOnly", ShowIfAttribute::DisablingTypes::ReadOnly},
         {"DontDraw", ShowIfAttribute::DisablingTypes::DontDraw}});
    return true;
}();
}  // namespace

}  // namespace VantorGame::Utilities::Attributes::ShowIf
