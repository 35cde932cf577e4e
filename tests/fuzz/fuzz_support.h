// What the fuzz targets share: a scratch data folder that looks like the
// shipped one (every entry of data/ linked in) with room for the files a target
// writes, and quiet logging (a refused input is the common case, not news).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sinkhole::fuzz {

class DataDir {
public:
    // Whether the shipped data/ is linked in.
    enum class Links { Shipped, None };
    // A folder of its own for this process under the system temporary folder,
    // removed when the process ends normally. `skip` names a top-level entry
    // of data/ not to link (the file the target writes in its place).
    explicit DataDir(std::string_view target, Links links = Links::Shipped, std::string_view skip = {});
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    const std::filesystem::path& Path() const { return dir_; }
    // Writes `bytes` to `relative` under the folder (its parent folders made)
    // and returns the file's path.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::uint8_t* bytes,
                                std::size_t size) const;

private:
    std::filesystem::path dir_;
};

// Logging off: a target is run millions of times, almost every run refused.
void Quiet();

}  // namespace sinkhole::fuzz
