// ENGINE_ASSERT: programmer errors, checked in every build that keeps asserts
// (default, asan). Include through base.h.
#pragma once

#include <cassert>

#define ENGINE_ASSERT(cond, msg) assert((cond) && (msg))
