// coroutine: the C++20 coroutine types under one name on every standard library
// this tree builds with. Some ship them only as <experimental/coroutine>, which
// the compiler accepts in the same way; code names engine::co::coroutine_handle
// and engine::co::suspend_always instead of the std:: spellings.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif
