/*
 * Builds the level orders that play uses. InitFields maps names to templates and copies the
 * authored lists; SortLevelsIfRemoteConfigExist may then replace either list with templates found
 * through that map, so it has to run after InitFields. LoadAllLevelTemplates is a separate step
 * that refills the catalogue from a folder and leaves the map and the orders in use as they were.
 */
#include "flow/level/level_settings.h"

namespace Game::Settings {

namespace {
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    // The separator goes before every item but the first, so none trails and an empty list gives
    // an empty string.
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n" : "") + items[i];
    return out;
}
}  // namespace

std::string LevelOrders::ToString() const {
    return "defaults: [\n" + Join(defaults) + "\n]\n---------\nrandoms: [\n" + Join(randoms) + "\n]";
}

// Safe to repeat: the map is cleared and both orders are copied afresh, which also undoes a remote
// ordering applied earlier.
void LevelSettings::InitFields() {
    if (!_lookupTemplates) _lookupTemplates.emplace();
    _lookupTemplates->clear();
    for (const auto& t : allLevelTemplates) {
        // The first of two same-named templates wins; data must keep names distinct.
        if (t) _lookupTemplates->emplace(NameOf(*t), t);
    }
    sortedLevelTemplates = editorSortedLevelTemplates;
    randomLevelTemplates = editorRandomLevelTemplates;
}

LevelSettings::TemplateList LevelSettings::ByNames(const std::vector<std::string>& names) const {
    TemplateList out;
    for (const auto& name : names) {
        if (!_lookupTemplates) break;
        auto it = _lookupTemplates->find(name);
        // Unknown names are dropped without a message. The result follows the order of the names,
        // and a name given twice yields its template twice.
        if (it != _lookupTemplates->end()) out.push_back(it->second);
    }
    return out;
}

void LevelSettings::SortLevelsIfRemoteConfigExist() {
    if (!_remoteLevelOrders) return;
    if (!_remoteLevelOrders->defaults.empty()) {
        auto list = ByNames(_remoteLevelOrders->defaults);
        // If no name matches, the present order stays. If two of three match, the new order has
        // just those two.
        if (!list.empty()) sortedLevelTemplates = std::move(list);
    }
    if (!_remoteLevelOrders->randoms.empty()) {
        auto list = ByNames(_remoteLevelOrders->randoms);
        if (!list.empty()) randomLevelTemplates = std::move(list);
    }
}

void LevelSettings::LoadAllLevelTemplates() {
    // "Assets/Levels" has its last slash at index 6, so the folder is "Levels"; a name without a
    // slash is used whole.
    const auto slash = levelTemplatesFolder.rfind('/');
    const std::string folder =
        slash == std::string::npos ? levelTemplatesFolder : levelTemplatesFolder.substr(slash + 1);
    TemplateList list;
    engine::Assets& assets = engine::Assets::Current();
    // Like a load-all by type: other kinds of asset in the folder are passed over.
    for (const auto& path : assets.List(folder)) {
        // A failed load becomes null and the cast keeps it null, so such a path is skipped like an
        // asset of another type.
        if (auto* t = dynamic_cast<engine::Template*>(assets.Load(path, engine::reflect::TypeOf<engine::Asset>()).ValueOr(nullptr))) {
            list.emplace_back(t);
        }
    }
    allLevelTemplates = list;
    _allLevelTemplates = list;
    totalLevelCount = static_cast<int>(list.size());
}

namespace {
const bool g_registered =
    engine::reflect::Register<LevelSettings>("Game::Settings::LevelSettings")
        .Base<engine::Asset>()
        .Field("totalLevelCount", &LevelSettings::totalLevelCount)
        .Field("remoteLevelOrdersKey", &LevelSettings::remoteLevelOrdersKey)
        .Field("levelTemplatesFolder", &LevelSettings::levelTemplatesFolder)
        .Field("allLevelTemplates", &LevelSettings::allLevelTemplates).Required()
        .Field("editorSortedLevelTemplates", &LevelSettings::editorSortedLevelTemplates)
        .Field("editorRandomLevelTemplates", &LevelSettings::editorRandomLevelTemplates);
}

}  // namespace Game::Settings
