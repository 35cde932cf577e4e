// Saving: atomic replacement, and failures that must leave the disk as it was.
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "support/scratch.h"

namespace engine {
namespace {

using sinkhole::test::ReadText;
using sinkhole::test::WriteText;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PrefsSaveTest : public ::testing::Test {
  protected:
    sinkhole::test::ScratchDir scratch{"prefs"};
    fs::path File() const { return scratch.Path() / "prefs.json"; }

    // Every path under the test folder with its content ("<folder>" for folders).
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.Path())) {
            out[fs::relative(entry.path(), scratch.Path()).string()] =
                entry.is_directory() ? "<folder>" : ReadText(entry.path());
        }
        return out;
    }
};

TEST_F(PrefsSaveTest, SavingAgainReplacesTheFileAndLeavesNoTemporaryFile) {
    Prefs prefs = Prefs::Open(File());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(prefs.SetInt("count", i));
        ASSERT_TRUE(prefs.Save());
        EXPECT_THAT(scratch.Listing(), ElementsAre("prefs.json"));
        EXPECT_EQ(Prefs::Open(File()).GetInt("count", -1), i);
    }
}

// Open would set such a file aside, so writing it would lose the store at the
// next start.
TEST_F(PrefsSaveTest, AStoreBeyondTheFileSizeLimitIsNotWrittenAndTheOldFileStays) {
    Prefs prefs = Prefs::Open(File());
    EXPECT_TRUE(prefs.SetInt("kept", 1));
    ASSERT_TRUE(prefs.Save());
    const auto before = Snapshot();
    EXPECT_TRUE(prefs.SetString("blob", std::string(Prefs::kMaxFileBytes, 'x')));
    log::Capture capture;
    auto saved = prefs.Save();
    ASSERT_FALSE(saved.Ok());
    EXPECT_THAT(saved.Error(), HasSubstr("more than the 4 MiB a store file may have"));
    EXPECT_EQ(capture.Texts("prefs"), std::vector<std::string>{saved.Error()});
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PrefsSaveTest, MissingParentFoldersAreCreated) {
    const auto file = scratch.Path() / "a" / "b" / "c" / "prefs.json";
    Prefs prefs = Prefs::Open(file);
    EXPECT_TRUE(prefs.SetString("k", "v"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs::Open(file).GetString("k"), "v");
}

// Restores the file size limit, and the signal that exceeding it raises, when it goes.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

struct SaveFailure {
    const char* name;
    // Where the store lives, made ready before it is opened.
    std::function<fs::path(const fs::path& dir)> arrange;
    // Breaks the next save; what it returns lives until the save is over.
    std::function<std::shared_ptr<void>(const fs::path& file)> sabotage;
    const char* reason;
};

void PrintTo(const SaveFailure& f, std::ostream* os) {
    *os << f.name;
}

class SaveFailureTest : public PrefsSaveTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(SaveFailureTest, ReturnsFalseLogsThePathAndReasonAndChangesNothingOnDisk) {
    const SaveFailure& f = GetParam();
    const fs::path file = f.arrange(scratch.Path());
    log::Capture capture;
    Prefs prefs = Prefs::Open(file);
    EXPECT_TRUE(prefs.SetString("big", std::string(100000, 'x')));
    auto sabotage = f.sabotage(file);
    const auto before = Snapshot();

    EXPECT_FALSE(prefs.Save());
    sabotage.reset();

    auto errors = capture.Texts("prefs");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, log::Level::Error);
    EXPECT_THAT(errors[0], HasSubstr(file.string()));
    EXPECT_THAT(errors[0], HasSubstr(f.reason));
    EXPECT_EQ(Snapshot(), before);
}

fs::path SavedStore(const fs::path& dir) {
    Prefs old = Prefs::Open(dir / "prefs.json");
    EXPECT_TRUE(old.SetString("old", "content"));
    EXPECT_TRUE(old.Save());
    return dir / "prefs.json";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailureTest,
    ::testing::Values(SaveFailure{"ParentIsAFile",
                                  [](const fs::path& dir) {
                                      sinkhole::test::WriteText(dir / "blocker", "a file, not a folder");
                                      return dir / "blocker" / "prefs.json";
                                  },
                                  [](const fs::path&) { return nullptr; }, "Not a directory"},
                      SaveFailure{"WriteFailsPartWay", SavedStore,
                                  [](const fs::path&) { return std::make_shared<FileSizeLimit>(4096); },
                                  "File too large"},
                      SaveFailure{"FolderTakesTheNameAfterOpen", SavedStore,
                                  [](const fs::path& file) {
                                      fs::remove(file);
                                      fs::create_directories(file / "inside");
                                      return nullptr;
                                  },
                                  "Is a directory"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Kills a process that saves in a loop at arbitrary moments: what it leaves must
// always be one whole save, never a mix or a torn file.
TEST_F(PrefsSaveTest, KilledMidSaveLeavesOneWholeVersion) {
    auto padding = [](int generation) {
        return std::string(20000 + generation % 997, static_cast<char>('a' + generation % 26));
    };
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs prefs = Prefs::Open(File());
            for (int generation = prefs.GetInt("generation") + 1;; ++generation) {
                if (!prefs.SetInt("generation", generation) ||
                    !prefs.SetString("padding", padding(generation)) || !prefs.Save()) {
                    ::_exit(1);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + 1500 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself";

        log::Capture capture;
        Prefs prefs = Prefs::Open(File());
        ASSERT_TRUE(prefs.SetAsidePath().empty()) << capture.Texts("prefs")[0];
        if (prefs.HasKey("generation")) {
            EXPECT_EQ(prefs.GetString("padding"), padding(prefs.GetInt("generation")));
        }
        // A killed save may leave its temporary file; opening clears it away.
        for (const auto& name : scratch.Listing()) EXPECT_EQ(name, "prefs.json");
    }
}

// A writer holds its temporary file locked while it lives; a dead writer's file
// is removed even when its pid has since gone to another process (pids are
// reused within seconds on a busy machine, and such a file once outlived every
// later launch).
TEST_F(PrefsSaveTest, OnlyATemporaryFileItsWriterStillHoldsIsLeftAlone) {
    fs::path held = File();
    held += ".tmp-2";
    WriteText(held, "in progress");
    FileDescriptor writer(::open(held.c_str(), O_RDONLY));
    ASSERT_EQ(::flock(writer.Get(), LOCK_EX), 0);
    fs::path reused = File();
    reused += ".tmp-1";  // init's pid: always running, but no writer of ours
    WriteText(reused, "left by a crash");
    fs::path dead = File();
    dead += ".tmp-999999999";
    WriteText(dead, "left by a crash");
    WriteText(scratch.Path() / "prefs.json.tmp-notapid", "someone else's");

    log::Capture capture;
    Prefs prefs = Prefs::Open(File());
    EXPECT_EQ(scratch.Listing(), (std::set<std::string>{"prefs.json.tmp-2", "prefs.json.tmp-notapid"}));
    EXPECT_EQ(capture.Texts("prefs").size(), 2u);
}

}  // namespace
}  // namespace engine
