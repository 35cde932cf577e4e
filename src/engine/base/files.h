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

// The system's reason for errno value `err`, in plain words ("Permission denied").
std::string ErrnoText(int err);

// Owns a POSIX file descriptor (negative: none) and closes it on every path out
// of a function, so that early returns cannot leak it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and returns close's own errno (0 on success): on some file
    // systems it is the first place a failed write shows.
    int Close();

private:
    int fd_;
};

}  // namespace engine
