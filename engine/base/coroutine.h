#pragma once
// <coroutine>, or where the standard library predates it (libc++ 13, the web build's) its experimental
// forerunner, under the standard names. clang compiles C++20 coroutines against either.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
