// Reading files that come from outside the program (data files, the preference
// store, sounds): whole, bounded, and never blocking. Include through base.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/result.h"

namespace engine {

// The whole content of the regular file at `path`; nullopt when nothing is there
// (no such file, or a file stands where a parent folder should be). Refused, with
// the reason in plain words: anything but a regular file (a folder, a named pipe,
// a device: reading one could block forever or never end), a file larger than
// `maxBytes`, and whatever the system refuses ("Permission denied").
Result<std::optional<std::string>> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// "8 MiB", "512 KiB", "100 bytes": a size limit as people write it.
std::string DescribeBytes(std::size_t bytes);

}  // namespace engine
