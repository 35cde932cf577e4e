// Benchmarks are run by hand from any folder: unless SINKHOLE_DATA says
// otherwise, they read data/ of the source tree (fonts, scenes) through it.
#include <cstdlib>

namespace {

const bool dataDirSet = [] { return ::setenv("SINKHOLE_DATA", SINKHOLE_SOURCE_DATA_DIR, 0) == 0; }();

}  // namespace
