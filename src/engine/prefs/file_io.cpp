#include "engine/prefs/file_io.h"

#include <signal.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/base/files.h"

namespace engine::detail {

namespace fs = std::filesystem;

namespace {

// Makes a rename inside `folder` durable. Returns errno, or 0 on success.
int SyncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return errno;
    // Some file systems cannot sync a folder at all; there is nothing more to do there.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Renames without replacing; returns errno (EEXIST when `to` is taken) or 0.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifndef __EMSCRIPTEN__  // the browser's C library has no renameat2: the check below serves there
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The file system cannot refuse to replace; checking first is the best left,
    // and nothing else on this thread can take the name in between.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Result<void> WriteFileAtomically(const fs::path& path, std::string_view content) {
    const fs::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return Fail(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));
    }

    // Beside the target, so that the rename stays inside one file system and is atomic.
    fs::path temp = path;
    temp += fmt::format(".tmp-{}", ::getpid());
    // O_NOFOLLOW: a link planted at the temporary name must not redirect the write.
    // The lock says "being written" to RemoveStaleTemporaryFiles for as long as
    // this process lives; one that removed the file before it was taken (it
    // looked stale an instant before) is told apart by the name no longer
    // leading to this file, and the file is made again.
    int raw = -1;
    for (int attempt = 0;; ++attempt) {
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (raw < 0) return Fail(fmt::format("cannot create {}: {}", temp.string(), ErrnoText(errno)));
        if (::flock(raw, LOCK_EX) != 0) {
            const int err = errno;
            ::close(raw);
            return Fail(fmt::format("cannot lock {}: {}", temp.string(), ErrnoText(err)));
        }
        struct stat opened{}, named{};
        if (::fstat(raw, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev) {
            break;
        }
        ::close(raw);
        if (attempt == 2) return Fail(fmt::format("cannot keep {}: it keeps being removed", temp.string()));
    }
    FileDescriptor fd(raw);
    auto fail = [&](std::string message) -> Result<void> {
        ::unlink(temp.c_str());
        return Fail(std::move(message));
    };
    if (!WriteAll(fd.Get(), content)) {
        return fail(fmt::format("cannot write {}: {}", temp.string(), ErrnoText(errno)));
    }
    // Without this the rename can reach the disk before the data does, and a crash
    // then leaves an empty file under the real name.
    if (::fsync(fd.Get()) != 0) {
        return fail(fmt::format("cannot flush {}: {}", temp.string(), ErrnoText(errno)));
    }
    if (int err = fd.Close(); err != 0) {
        return fail(fmt::format("cannot close {}: {}", temp.string(), ErrnoText(err)));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(fmt::format("cannot rename {} over it: {}", temp.filename().string(), ErrnoText(errno)));
    }
    if (int err = SyncFolder(folder); err != 0) {
        // The new content is in place but may not survive a power cut.
        return Fail(fmt::format("wrote the file but cannot flush folder {}: {}", folder.string(), ErrnoText(err)));
    }
    return {};
}

std::vector<fs::path> RemoveStaleTemporaryFiles(const fs::path& path) {
    std::vector<fs::path> removed;
    const std::string prefix = path.filename().string() + ".tmp-";
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        pid_t pid = 0;
        auto [end_of_number, parse_error] = std::from_chars(first, last, pid);
        if (parse_error != std::errc() || end_of_number != last || pid <= 0 || pid == ::getpid()) continue;
        // Only a dead writer's file: a live one holds its lock and may be about to
        // rename it into place. (Its pid says nothing: a dead writer's pid may
        // already belong to another process.)
        FileDescriptor held(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (held.Get() < 0 || ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(it->path());
    }
    return removed;
}

namespace {

// Tries "<path>.corrupt-<local time>[-n]" names with `place` (which returns
// errno, EEXIST when the name is taken, or 0) until one is free.
template <class Place>
Result<fs::path> PlaceAside(const fs::path& path, Place place) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    for (int n = 0; n < 1000; ++n) {
        fs::path aside = path;
        aside += n == 0 ? fmt::format(".corrupt-{}", stamp) : fmt::format(".corrupt-{}-{}", stamp, n);
        int err = place(aside);
        if (err == EEXIST) continue;
        if (err != 0) return Fail(ErrnoText(err));
        // Best effort: the content is safe under either name.
        SyncFolder(path.parent_path());
        return aside;
    }
    return Fail("every set-aside name for this second is taken");
}

}  // namespace

Result<fs::path> MoveAside(const fs::path& path) {
    return PlaceAside(path, [&](const fs::path& aside) { return RenameNoReplace(path, aside); });
}

Result<fs::path> KeepAside(const fs::path& path) {
    return PlaceAside(path, [&](const fs::path& aside) {
        if (::link(path.c_str(), aside.c_str()) == 0) return 0;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV) return errno;
        std::error_code ec;
        // copy_file refuses an existing target by default.
        if (fs::copy_file(path, aside, ec)) return 0;
        return ec == std::errc::file_exists ? EEXIST : (ec.value() != 0 ? ec.value() : EIO);
    });
}

}  // namespace engine::detail
