#include "support/scratch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace sinkhole::test {

std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "no-test";
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

namespace {

// The child of a "threadsafe" death test runs the whole test again and dies
// without cleaning up: its folder is named after its parent's, and the parent
// removes both.
bool InDeathTestChild() {
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

std::filesystem::path ChildFolder(const std::filesystem::path& dir) {
    return dir.string() + "-child";
}

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix) {
    // Counted within one test (so a death test's child arrives at its parent's
    // count), the count keeps two folders of one test apart.
    static std::string counting;
    static int made = 0;
    const std::string test = CurrentTestName();
    if (test != counting) {
        counting = test;
        made = 0;
    }
    const bool child = InDeathTestChild();
    // One folder, never a path: a '/' in the prefix (a parameterised suite's name)
    // would nest the folder in parents that nothing removes.
    std::string name = "sinkhole-" + std::string(prefix) + "-" + test + "-" +
                       std::to_string(child ? ::getppid() : ::getpid()) + "-" + std::to_string(++made);
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = std::filesystem::temp_directory_path() / name;
    if (child) dir_ = ChildFolder(dir_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(ChildFolder(dir_), ignored);
}

std::filesystem::path ScratchDir::Write(const std::filesystem::path& relative, std::string_view text) const {
    const auto file = dir_ / relative;
    WriteText(file, text);
    return file;
}

std::set<std::string> ScratchDir::Listing(const std::filesystem::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? dir_ : folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // A linked file is replaced, not written through: the link's target may be shipped data.
    if (std::filesystem::is_symlink(path)) std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    EXPECT_TRUE(out.good()) << "could not write " << path;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteDataFile(const std::filesystem::path& dataDir, const std::string& path, std::string_view text) {
    WriteText(dataDir / (path + ".json"), text);
}

std::string GarbageBytes(std::size_t count) {
    std::string out(count, '\0');
    std::uint32_t x = 2463534242u;  // xorshift32: the same bytes in every run
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

void LinkShippedFonts(const std::filesystem::path& dataDir) {
    const char* shipped = std::getenv("SINKHOLE_DATA");
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::filesystem::create_directory_symlink(
        std::filesystem::absolute(std::filesystem::path(shipped ? shipped : "data") / "fonts"), dataDir / "fonts", ec);
    if (ec) ADD_FAILURE() << "cannot link the shipped fonts into " << dataDir << ": " << ec.message();
}

}  // namespace sinkhole::test
