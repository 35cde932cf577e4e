// assets: resources loaded by path from the data folder, once, and shared.
//
// A path names a file under data/ without its ".json" ending ("GameSettings",
// "Levels/3", "Events/OnLevelLoad"). Assets owns every loaded asset for as long
// as it lives; everything else holds Refs or plain pointers.
//
// Data files are JSON, in three kinds told apart by their top-level key
// (docs/ARCHITECTURE.md has the full format):
//   { "type": "GameSettings", "followerSpeed": 4 }      an asset with its fields
//   { "template": { node } }                           a template
//   { "scene": [ node, ... ] }                         a scene
// A node is a scene object:
//   { "name": "Player", "tag": "Player", "layer": "Default", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Mover", "speed": 3, "target": "Body" } ],
//     "children": [ node, ... ] }
// or an instance of another template with overrides:
//   { "instance": "Blocks/Stone", "position": [1, 0, 2],
//     "set": { "Block.reward": 15, "Body:MeshRenderer.colour": [1, 0, 0, 1] } }
// References to objects are paths from the template's root ("." is the root; in a
// scene, a path starts with a root object's name); references to assets are
// asset paths.
//
// A file that is malformed, names an unknown type, field, method, tag, layer or
// path, or holds a value of the wrong type is refused as a whole with one logged
// error: "<file>: <JSON pointer> [(object '<path>')]: <what was expected>".
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/reflect.h"
#include "engine/scene/scene.h"

namespace engine {

// A stored data object shared by reference.
class Asset : public Object {
public:
    // The path it was loaded from ("Events/OnLevelLoad"); empty for assets made in code.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Runs once when the asset has been loaded and all its fields read (or when an
    // asset made in code is added), before anyone else sees it.
    virtual void OnLoaded() {}

private:
    std::string path_;
};

// A stored scene object tree that is instantiated.
class Template : public Asset {
public:
    const SceneObject& Root() const { return *root_; }
    void SetRoot(std::unique_ptr<SceneObject> root) { root_ = std::move(root); }

private:
    std::unique_ptr<SceneObject> root_;
};

// The stored root objects of a scene file.
class SceneData : public Asset {
public:
    std::vector<std::unique_ptr<SceneObject>> roots;
};

class Assets : public SceneSource, public Installed<Assets> {
public:
    explicit Assets(std::filesystem::path dataDir);

    const std::filesystem::path& DataDir() const { return dataDir_; }

    // The asset at `path`, loaded on first use; nullptr (with one logged error)
    // when it is missing, malformed or of another type.
    template <class T>
    T* Load(std::string_view path) {
        return static_cast<T*>(Load(path, reflect::TypeOf<T>()));
    }
    Asset* Load(std::string_view path, const reflect::TypeInfo& expected);
    // Like Load, but returns the error instead of logging it.
    Asset* TryLoad(std::string_view path, const reflect::TypeInfo& expected, std::string& error);
    // Paths of the data files directly inside `folder` ("Levels" gives "Levels/0", ...;
    // "" the top of the data folder), in natural order.
    std::vector<std::string> List(std::string_view folder) const;
    // Adds an asset made in code under a path, as if it had been loaded.
    void Add(std::string path, std::unique_ptr<Asset> asset);

    // Reads data/project.json (tags, layers, the build list of scenes) into the
    // world's name table. False, with a logged error, when it cannot.
    bool LoadProject(World& world);
    // Lets a module read its own top-level section of project.json ("physics"),
    // once the layer and tag names are known. The reader gets the section (null
    // when the file has none) and returns "" or an error placed inside it
    // ("/ignore/0: ..."), which fails the load.
    using ProjectSection = std::function<std::string(const reflect::Json& section, const NameTable& names)>;
    void AddProjectSection(std::string key, ProjectSection reader);
    // The build index of the scene named `name` (its file name), or -1.
    int SceneIndex(std::string_view name) const;

    // Data errors logged so far (the game stops when this grows).
    int ErrorCount() const { return errors_; }

    // SceneSource
    int SceneCount() const override { return static_cast<int>(buildList_.size()); }
    std::string SceneName(int buildIndex) const override;
    bool Populate(World& world, Scene& scene, int buildIndex) override;

private:
    friend class DataReader;
    Asset* LoadInternal(std::string_view path, const reflect::TypeInfo* expected, std::string& error);

    std::filesystem::path dataDir_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> cache_;
    std::set<std::string, std::less<>> loading_;
    std::vector<std::string> buildList_;
    std::vector<std::pair<std::string, ProjectSection>> sections_;
    NameTable* names_ = nullptr;
    int errors_ = 0;
};

}  // namespace engine
