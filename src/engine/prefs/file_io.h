// Private to prefs: the file operations behind the store, each reporting the
// system's reason for a failure in plain words. Not part of the module's API.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

enum class ReadResult { Read, Missing, Failed };

// Reads the whole regular file at `path` into `out`. On Failed, `error` says why.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error);

// Replaces the file at `path` by `content` so that a crash at any moment leaves
// either the old or the new content; creates missing parent folders. On failure
// the old file is untouched, no temporary file is left, and `error` says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string& error);

// Removes "<path>.tmp-<pid>" files that a save killed midway left behind, when no
// process <pid> runs any more. Returns the names removed.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& path);

// Renames `path` to "<path>.corrupt-<local time>[-n]" without ever replacing an
// existing file. Returns the new name, or an empty path with `error` set.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string& error);

}  // namespace engine::detail
