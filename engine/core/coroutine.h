#pragma once
// The C++20 coroutine names (coroutine_handle, suspend_always, ...) in std. A standard
// library that still keeps them under std::experimental (the browser build's) gets them
// mapped into std here, so routines are written one way everywhere.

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
} // namespace std
#endif
