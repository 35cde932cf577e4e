// prefs: the preference store. String keys map to a 32-bit int, a 32-bit float or
// a string; a key holds one type at a time. A Prefs owns its values in memory and
// one JSON file on disk, named when it is opened; values change in memory only,
// and Save() writes the whole store atomically.
//
// File format (UTF-8, pretty-printed, keys sorted):
//
//   {
//     "version": 1,
//     "ints":    {"level": 3},
//     "floats":  {"volume": 0.8},
//     "strings": {"name": "Ana"}
//   }
//
//   * "version" is required and must be 1. Every section is optional; no other
//     top-level member is allowed, and a key may appear in only one section.
//   * ints are whole numbers within [-2^31, 2^31 - 1]; floats are any JSON
//     number that fits a float (written with the fewest digits that read back
//     as exactly the same float, and read from the text straight to float);
//     strings are JSON strings.
//
// Nothing saved is lost:
//   * Save writes "<name>.tmp-<pid>" beside the file, flushes it to disk, renames
//     it over the file and flushes the folder, so a crash at any moment leaves
//     either the old or the new content. A failed save leaves the old file as it
//     was and removes the temporary file; one left by a killed process is removed
//     by the next Open (a writer holds a lock on its file while it lives, so a
//     reused pid cannot keep a dead writer's file).
//   * A file that cannot be read as a store (bad JSON, a key twice in one object,
//     a number beyond a double's range outside a section or more than 16 of
//     them, not an object, "version" missing or not 1, larger than
//     kMaxFileBytes, not a regular file) is renamed beside itself to
//     "<name>.corrupt-YYYYmmdd-HHMMSS" (local time; "-1", "-2", ... appended when
//     that name is taken, an earlier set-aside file is never replaced), one error
//     is logged with tag "prefs", and the store starts empty. The error gives the
//     position and kind of a fault, never the text read there (nor a string value).
//   * An entry that cannot be read (a value of the wrong type or out of range,
//     such as a float beyond a float's range (1e39) or any number beyond a
//     double's (1e400), a key that an earlier section holds, an unknown member,
//     a section that is no object) is ignored with one warning each, and the
//     rest is read. The file as it was is kept under the same kind of "corrupt"
//     name (a second link to it, so the next Save, which leaves the ignored
//     entries out, replaces nothing else), and a warning says where.
//   * Reading a key as another type than it holds gives the fallback, with one
//     warning the first time for that key.
//   * Save refuses to write a store larger than kMaxFileBytes, which Open would
//     refuse to read; the file keeps what it held.
//
// One thread; nothing is locked. No exception leaves this module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/result.h"

namespace engine {

class Prefs {
  public:
    // Store files larger than this are neither read nor written.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Opens the store kept at `path`: reads it when it exists (a missing file is an
    // empty store, not an error) and sets it aside when it cannot be read. Never
    // fails; problems are logged. Nothing is written until Save().
    static Prefs Open(std::filesystem::path path);

    // Two live stores on one file would overwrite each other's saves.
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    Prefs(Prefs&&) = default;
    Prefs& operator=(Prefs&&) = default;
    // Does not save: unsaved changes are dropped.
    ~Prefs() = default;

    // The stored value, or `fallback` when the key is missing or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    // Store a value, replacing whatever the key held, of any type. Keys and string
    // values must be valid UTF-8 and floats must be finite (JSON has no NaN or
    // infinity); a value that breaks this is refused: the store is left unchanged
    // and the failure, which is logged too, says what was wrong (never the string).
    Result<void> SetInt(std::string_view key, std::int32_t value);
    Result<void> SetFloat(std::string_view key, float value);
    Result<void> SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the whole store to its file, creating missing parent folders. Fails,
    // with the error (naming the path and the system's reason) logged too, when
    // the file could not be written; the file on disk then still holds what it held.
    Result<void> Save();

    const std::filesystem::path& Path() const { return path_; }
    // Where Open moved an unreadable file, or kept a file it ignored entries of;
    // empty when it did neither.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

  private:
    using Value = std::variant<std::int32_t, float, std::string>;

    explicit Prefs(std::filesystem::path path) : path_(std::move(path)) {}
    void Load();
    void SetAside(std::string_view reason);
    // Refuses a key or string value the file could not hold (logged, as the failure).
    Result<void> Accepts(std::string_view key, const std::string* text) const;
    Result<void> Refuse(std::string message) const;
    template <class T>
    const T* Find(std::string_view key) const;

    std::filesystem::path path_;
    std::filesystem::path setAside_;
    // An unreadable file that could not be moved away: saving must not replace it.
    bool mustSetAside_ = false;
    std::map<std::string, Value, std::less<>> values_;
    // Keys already reported as read with the wrong type.
    mutable std::set<std::string, std::less<>> misread_;
};

// Where a game keeps its preferences for the current user:
// $XDG_DATA_HOME/<appName>/prefs.json, else $HOME/.local/share/<appName>/prefs.json
// (relative values of either are ignored). With neither set it falls back to the
// system temporary folder and logs a warning. In a browser it is
// <persistent folder>/<appName>/prefs.json (engine/base/platform.h), and every
// successful Save hands the file on to the page's lasting storage.
// `appName` must be a plain folder name.
std::filesystem::path DefaultPrefsPath(std::string_view appName);

}  // namespace engine
