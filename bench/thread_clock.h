// The calling thread's CPU time, for benchmarks that time part of an iteration
// themselves: other programs on a shared machine slow the wall clock, not this.
#pragma once

#include <time.h>

#include <cstdint>

namespace sinkhole::bench {

inline std::int64_t ThreadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace sinkhole::bench
