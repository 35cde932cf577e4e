/*
 * Gives a fuzz process a scratch folder of its own, linked to the shipped data on request, and
 * removes it at the end.
 */
#include "fuzz/fuzz_support.h"

#include <fstream>

#include <unistd.h>

#include <fmt/format.h>

#include "engine/base/base.h"

namespace sinkhole::fuzz {

namespace fs = std::filesystem;

DataDir::DataDir(std::string_view target, Links links, std::string_view skip)
    : dir_(fs::temp_directory_path() / fmt::format("sinkhole-fuzz-{}-{}", target, static_cast<long>(::getpid()))) {
    // Process ids come round again, so a folder left by a crashed run may bear this name, and
    // create_symlink throws on an entry that exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (links == Links::None) return;
    for (const auto& entry : fs::directory_iterator(SINKHOLE_SOURCE_DATA_DIR)) {
        if (entry.path().filename() == skip) continue;
        // Writing to a linked file would change the shipped one, which is what `skip` prevents.
        fs::create_symlink(entry.path(), dir_ / entry.path().filename());
    }
}

DataDir::~DataDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

fs::path DataDir::Write(const fs::path& relative, const std::uint8_t* bytes, std::size_t size) const {
    const fs::path file = dir_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return file;
}

void Quiet() {
    engine::log::SetLevel(engine::log::Level::Off);
}

}  // namespace sinkhole::fuzz
