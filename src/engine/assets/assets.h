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
// A type with a field called "type" of its own is named under "asset" (an asset
// file) or "component" (an entry of "components") instead, and "type" holds
// the field: { "component": "Pickup", "type": "Coin" }.
// References to objects are paths from the template's root ("." is the root; in a
// scene, a path starts with a root object's name); references to assets are
// asset paths.
//
// A file that is malformed, names an unknown type, field, method, tag, layer or
// path, or holds a value of the wrong type is refused as a whole with one logged
// error: "<file>: <JSON pointer> [(object '<path>')]: <what was expected>". So is
// a file that breaks one of these limits (docs/ARCHITECTURE.md lists them all):
//   * larger than kMaxFileBytes, or not a regular file (a named pipe, a folder);
//   * a key twice in one object, a number beyond the range of a double, lists and
//     objects nested deeper than kMaxJsonDepth (base/json_text.h);
//   * scene objects nested deeper than kMaxObjectDepth, instances included;
//   * a scale outside [0, kMaxScale];
//   * a field's own rules: a Range, a Required reference or list, an IndexInto
//     (reflect.h), checked once every value of the file is in.
// A file that failed stays failed: it is not read again, and Load reports it once.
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
    // asset made in code is added), before anyone else sees it. For a file, it may
    // refuse what was read by throwing reflect::DataError: the load then fails
    // with that message, naming the file.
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
    // Data files (the project file too) larger than this are refused unread.
    static constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;
    // Levels of scene objects in one template or scene (a root alone is 1).
    static constexpr int kMaxObjectDepth = 64;
    // Each part of a node's "scale" lies in [0, kMaxScale].
    static constexpr double kMaxScale = 1e4;

    explicit Assets(std::filesystem::path dataDir);

    const std::filesystem::path& DataDir() const { return dataDir_; }

    // The asset at `path`, loaded on first use, or why it cannot be had: missing,
    // malformed or of another type. A failure is a data error: it is logged with
    // tag "assets" and counted in ErrorCount (which stops the game), once per file.
    template <class T>
    Result<T*> Load(std::string_view path) {
        return Cast<T>(Load(path, reflect::TypeOf<T>()));
    }
    Result<Asset*> Load(std::string_view path, const reflect::TypeInfo& expected);
    // Like Load, but leaves reporting the failure to the caller.
    template <class T>
    Result<T*> TryLoad(std::string_view path) {
        return Cast<T>(TryLoad(path, reflect::TypeOf<T>()));
    }
    Result<Asset*> TryLoad(std::string_view path, const reflect::TypeInfo& expected);
    // The file that `relative` (a path under the data folder with its ending:
    // "sounds/click.wav") names, or why it is no such path (CheckDataPath).
    Result<std::filesystem::path> DataFile(std::string_view relative) const;
    // Refuses a path that could name something outside the data folder or another
    // file than it seems to: empty, starting with "/", holding ".." or a NUL.
    static Result<void> CheckDataPath(std::string_view relative);
    // Paths of the data files directly inside `folder` ("Levels" gives "Levels/0", ...;
    // "" the top of the data folder), in natural order.
    std::vector<std::string> List(std::string_view folder) const;
    // Adds an asset made in code under a path, as if it had been loaded.
    void Add(std::string path, std::unique_ptr<Asset> asset);

    // Reads data/project.json (tags, layers, the build list of scenes) into the
    // world's name table, and checks that every scene of the build list is a data
    // file. A failure is a data error, logged and counted as Load's are.
    Result<void> LoadProject(World& world);
    // Lets a module read its own top-level section of project.json ("physics"),
    // once the layer and tag names are known. The reader gets the section (null
    // when the file has none); its failure is placed inside the section
    // ("/ignore/0: ...") and fails the load.
    using ProjectSection = std::function<Result<void>(const reflect::Json& section, const NameTable& names)>;
    void AddProjectSection(std::string key, ProjectSection reader);
    // The build index of the scene named `name` (its file name), or -1.
    int SceneIndex(std::string_view name) const;

    // Data errors logged so far (the game stops when this grows).
    int ErrorCount() const { return errors_; }

    // SceneSource
    int SceneCount() const override { return static_cast<int>(buildList_.size()); }
    std::string SceneName(int buildIndex) const override;
    Result<void> Populate(World& world, Scene& scene, int buildIndex) override;

private:
    friend class DataReader;
    struct Failed {
        std::string message;
        bool reported = false;  // logged by Load
    };

    template <class T>
    static Result<T*> Cast(Result<Asset*> loaded) {
        if (!loaded) return Fail(loaded.Error());
        return static_cast<T*>(*loaded);
    }
    Result<Asset*> LoadInternal(std::string_view path, const reflect::TypeInfo* expected);
    // The parsed JSON of a data file, within the limits above.
    Result<reflect::Json> ReadDataFile(const std::filesystem::path& file) const;

    std::filesystem::path dataDir_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> cache_;
    std::map<std::string, Failed, std::less<>> failed_;
    std::set<std::string, std::less<>> loading_;
    std::vector<std::string> buildList_;
    std::vector<std::pair<std::string, ProjectSection>> sections_;
    NameTable* names_ = nullptr;
    int errors_ = 0;
};

}  // namespace engine
