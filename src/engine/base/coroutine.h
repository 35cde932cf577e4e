// The C++20 coroutine library types under their standard names. Every C++
// library of ours has <coroutine> but the browser build's (emscripten's libc++
// 14), which has the same types in <experimental/coroutine>; its compiler finds
// them through the names given here. Include this instead of <coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
