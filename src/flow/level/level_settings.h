// The level catalogue: every level template, the fixed order they are played in
// first, and the random pool used after it. Loaded from data/LevelSettings.json.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/base_settings.h"

namespace Game::Settings {

// The shape of a remote level ordering: template names.
struct LevelOrders {
    std::vector<std::string> defaults;  // replaces the fixed order
    std::vector<std::string> randoms;   // replaces the random pool

    std::string ToString() const;
    static void Describe(engine::reflect::RecordBuilder<LevelOrders>& b) {
        b.Field("defaults", &LevelOrders::defaults).Field("randoms", &LevelOrders::randoms);
    }
};

class LevelSettings : public VantorGame::Settings::BaseSettings<LevelSettings> {
public:
    using TemplateList = std::vector<engine::Ref<engine::Template>>;

    // Filled by LoadAllLevelTemplates (an authoring step), stored with the asset.
    int totalLevelCount = 0;
    std::string remoteLevelOrdersKey = "level_orders";
    std::string levelTemplatesFolder = "Assets/Levels";
    TemplateList allLevelTemplates;
    TemplateList editorSortedLevelTemplates;
    TemplateList editorRandomLevelTemplates;
    // The orders in use, rebuilt from the authored ones at every load.
    TemplateList sortedLevelTemplates;
    TemplateList randomLevelTemplates;

    // Rebuilds the name lookup and the orders in use.
    void InitFields();
    // Applies the remote ordering, when one has been given.
    void SortLevelsIfRemoteConfigExist();
    // Refreshes allLevelTemplates and totalLevelCount from the data folder named
    // by the last segment of levelTemplatesFolder.
    void LoadAllLevelTemplates();

    // The remote ordering has no source in this game; this is its way in (tests,
    // tools). It is applied at the next SortLevelsIfRemoteConfigExist.
    void SetRemoteLevelOrders(std::optional<LevelOrders> orders) { _remoteLevelOrders = std::move(orders); }
    const std::optional<LevelOrders>& RemoteLevelOrders() const { return _remoteLevelOrders; }

    // A template's name: the name of its root object.
    static const std::string& NameOf(const engine::Template& t) { return t.Root().Name(); }

    void OnLoaded() override { InitFields(); }

private:
    TemplateList ByNames(const std::vector<std::string>& names) const;

    std::optional<std::map<std::string, engine::Ref<engine::Template>>> _lookupTemplates;
    std::optional<LevelOrders> _remoteLevelOrders;
    std::optional<TemplateList> _allLevelTemplates;
};

}  // namespace Game::Settings
