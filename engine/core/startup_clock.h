#pragma once
// The cold start in steps, for finding where start-up time goes: code marks the end of a
// step (mark("display open")) and the report lists each step with its wall time since the
// first mark and since the one before. Off unless enabled (the app's --timings): then a mark
// costs a clock read and a lock.

#include <string>
#include <string_view>
#include <vector>

namespace engine::StartupClock {

void enable();
bool enabled();
/// Records the end of a step (thread-safe; nothing while disabled).
void mark(std::string_view step);
/// One line per mark: "<ms since the first mark> (+<ms since the previous>) <step>", then
/// "first mark at <ms> ms of the monotonic clock" (steady_clock's time since its epoch).
std::vector<std::string> report();

} // namespace engine::StartupClock
