#pragma once
// The coroutine library under its C++20 name. Some standard libraries still ship it only as
// <experimental/coroutine> (libc++ before 15, the web build's among them), with the same types
// in std::experimental; the compiler's coroutine support is the same either way.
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
