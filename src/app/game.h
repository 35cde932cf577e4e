// The game's command line and run: what `sinkhole` does, callable from tests.
#pragma once

namespace sinkhole {

// Parses the command line, runs the game and returns the process exit code:
//   0  a normal end (or --help);
//   1  a bad command line (an unknown --scene included) or no window / offscreen
//      target / screenshot where one was asked for;
//   2  bad data: project.json or any data file refused (at start or later in the
//      run), with one error line saying what and where.
int RunGame(int argc, const char* const* argv);

}  // namespace sinkhole
