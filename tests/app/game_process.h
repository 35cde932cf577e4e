// The game run from tests: in the test's own process (RunGame's entry point, so
// that the log capture sees its lines), or as a process of its own (the built
// executable), for tests that kill it at chosen moments or read what it says;
// that one's stdout and stderr go to one file, written as it runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sinkhole::test {

// Runs the game in this process with `args` (after the program's name) and
// returns its exit code; the caller captures its standard output if it wants it.
int RunInProcess(const std::vector<std::string>& args);
// The same with its standard output (the run's summary line) captured: into
// `out` when given, else dropped.
int RunInProcessQuietly(const std::vector<std::string>& args, std::string* out = nullptr);

// The command line of a headless autoplay run on `prefs` (after the program's
// name): `seconds` of game time with `seed`, plus `extra`.
std::vector<std::string> AutoplayArgs(const std::filesystem::path& prefs, double seconds, int seed,
                                      const std::vector<std::string>& extra = {});

// Starts the game with `args`, its output to `log`; returns its pid.
pid_t LaunchGame(const std::vector<std::string>& args, const std::filesystem::path& log);

struct GameRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
};
// Runs the game to its end.
GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& log);

}  // namespace sinkhole::test
