#pragma once
// Counts the allocations a test program makes through the global operator new, to show that
// a path (a key press, a tween round, a ray cast) allocates nothing once warmed up.
//
// A test executable that uses it lists tests/support/allocation_counter.cpp among its
// sources: that file replaces the program's global allocation functions, so every
// allocation of the whole executable, on any thread, goes through the counter.

namespace allocation_counter {

/// Starts counting from zero.
void start();
/// Stops counting; returns the allocations made since start().
long stop();
/// The bytes those allocations asked for (since start(); final once stopped).
long long bytes();

} // namespace allocation_counter
