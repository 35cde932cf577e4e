/*
 * Reads whole regular files through an owned POSIX descriptor and words failures as text. The
 * reader opens first, checks type and size on the open descriptor, then reads to the end while
 * counting against the limit; the descriptor's destructor closes it on each return.
 */
#include "engine/base/files.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::Close() {
    // Cleared before closing, so the destructor won't close the same number again, even if this
    // close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

std::string DescribeBytes(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;
    // Uses a larger unit only for exact multiples: 1536 KiB stays in KiB, and 1500 is given in
    // bytes.
    if (bytes >= kMiB && bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
    if (bytes >= kKiB && bytes % kKiB == 0) return fmt::format("{} KiB", bytes / kKiB);
    return fmt::format("{} bytes", bytes);
}

Result<std::optional<std::string>> ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so that opening a named pipe with no writer returns at once
    // and the type check below can refuse it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
        return Fail(ErrnoText(errno));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Fail(ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) return Fail("it is not a regular file");
    const auto tooLarge = [&] { return Fail(fmt::format("it is larger than {}", DescribeBytes(maxBytes))); };
    // Refuses early, before memory is reserved; a file of exactly maxBytes is accepted.
    if (static_cast<std::size_t>(st.st_size) > maxBytes) return tooLarge();
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            return Fail(ErrnoText(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(out));
}

}  // namespace engine
