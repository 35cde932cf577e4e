/*
 * Starts the game for tests in two ways. The in-process calls put a program name in front of the
 * arguments and enter the game directly, the quiet one holding back its standard output. The
 * others fork and execute the built program with both output streams sent to one log file, which
 * RunGame reads back after waiting for the child.
 */
#include "app/game_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/game.h"
#include "support/scratch.h"

namespace sinkhole::test {

int RunInProcess(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"sinkhole"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return sinkhole::RunGame(static_cast<int>(argv.size()), argv.data());
}

int RunInProcessQuietly(const std::vector<std::string>& args, std::string* out) {
    testing::internal::CaptureStdout();
    const int code = RunInProcess(args);
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = std::move(text);
    return code;
}

std::vector<std::string> AutoplayArgs(const std::filesystem::path& prefs, double seconds, int seed,
                                      const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--headless", "--autoplay", "--seconds", std::to_string(seconds),
                                  "--seed",     std::to_string(seed), "--prefs", prefs.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

pid_t LaunchGame(const std::vector<std::string>& args, const std::filesystem::path& log) {
    // Built before the fork; argv points into these strings, so the list must not change once the
    // pointers are taken.
    std::vector<std::string> all{SINKHOLE_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& log) {
    GameRun run;
    const pid_t pid = LaunchGame(args, log);
    int status = 0;
    // The exit code stays -1 when the fork or the wait fails, or when a signal ends the child; 127
    // is what the child returns when execv fails.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.output = ReadText(log);
    return run;
}

}  // namespace sinkhole::test
