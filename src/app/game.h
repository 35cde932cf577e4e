// The game's command line and run: what `sinkhole` does, callable from tests.
#pragma once

namespace sinkhole {

// Parses the command line, runs the game and returns the process exit code:
// 0 on a normal end, 1 on a bad command line or a failed start, 2 when bad data
// stopped the game.
int RunGame(int argc, const char* const* argv);

}  // namespace sinkhole
