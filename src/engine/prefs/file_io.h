// Private to prefs: the file operations behind the store, each reporting the
// system's reason for a failure in plain words. Not part of the module's API.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/result.h"

// Reading goes through base's ReadRegularFile, which the data files share.
namespace engine::detail {

// Replaces the file at `path` by `content` so that a crash at any moment leaves
// either the old or the new content; creates missing parent folders. On failure
// the old file is untouched and no temporary file is left.
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// Removes "<path>.tmp-<pid>" files that a save killed midway left behind: those
// no live writer holds locked (WriteFileAtomically locks its file while it
// writes). Returns the names removed.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& path);

// Renames `path` to "<path>.corrupt-<local time>[-n]" without ever replacing an
// existing file, and returns the new name.
Result<std::filesystem::path> MoveAside(const std::filesystem::path& path);
// The same name as MoveAside gives, made a second link to the file at `path`
// (a copy where the file system has no links), which stays in place.
Result<std::filesystem::path> KeepAside(const std::filesystem::path& path);

}  // namespace engine::detail
