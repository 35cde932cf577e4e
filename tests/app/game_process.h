// The shipped game started as a process of its own (the built executable), for
// tests that kill it at chosen moments or read what it says. Its stdout and
// stderr go to one file, written as it runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sinkhole::test {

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
