/*
 * Passes the command line to RunGame and returns its exit code.
 */
#include "app/game.h"

int main(int argc, char** argv) {
    return sinkhole::RunGame(argc, argv);
}
