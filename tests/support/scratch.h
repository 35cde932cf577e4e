// A scratch folder for one test, and small helpers to write and read files in it.
//
// ctest runs the cases of one program in parallel processes, so the folder's
// name carries the test's name and the process id: no two running tests share
// one, and none removes another's. It is made empty when the ScratchDir is
// made and removed with it (with the folder of a death test's child).
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace sinkhole::test {

// "<suite>-<name>" of the running test ('/' of parameterised names made '-');
// "no-test" outside one.
std::string CurrentTestName();

class ScratchDir {
public:
    // Under the system temporary folder: "sinkhole-<prefix>-<test>-<pid>-<n>",
    // <n> counting the scratch folders of this test.
    explicit ScratchDir(std::string_view prefix = "test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return dir_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return dir_ / relative; }

    // Writes `text` to `relative` (folders made as needed) and returns the file's path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const;
    // Names of everything in `folder` (the scratch folder by default).
    std::set<std::string> Listing(const std::filesystem::path& folder = {}) const;

private:
    std::filesystem::path dir_;
};

// Writes `text` to `path` exactly (folders made as needed, a link at `path`
// replaced rather than written through); fails the test when it cannot.
void WriteText(const std::filesystem::path& path, std::string_view text);
// The file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// A data file as the assets read it: `text` to `dataDir`/`path`.json.
void WriteDataFile(const std::filesystem::path& dataDir, const std::string& path, std::string_view text);
// `count` bytes of a fixed pseudo-random sequence, for files full of garbage.
std::string GarbageBytes(std::size_t count);
// Links the shipped fonts (fonts/ of $SINKHOLE_DATA, else of ./data) into
// `dataDir`: texts need them, and the Engine does not start without them.
void LinkShippedFonts(const std::filesystem::path& dataDir);

}  // namespace sinkhole::test
