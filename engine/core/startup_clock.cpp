#include "engine/core/startup_clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <fmt/format.h>

namespace engine::StartupClock {
namespace {

using Clock = std::chrono::steady_clock;

struct Marks {
    std::atomic<bool> on{false};
    std::mutex mutex;
    std::vector<std::pair<std::string, Clock::time_point>> marks;
};
Marks& marks() {
    static Marks m;
    return m;
}

} // namespace

void enable() { marks().on = true; }
bool enabled() { return marks().on.load(std::memory_order_relaxed); }

void mark(std::string_view step) {
    Marks& m = marks();
    if (!m.on.load(std::memory_order_relaxed)) return;
    // Read before taking the lock, so waiting for another thread is not counted in the step.
    const auto now = Clock::now();
    std::lock_guard lock(m.mutex);
    m.marks.emplace_back(std::string(step), now);
}

std::vector<std::string> report() {
    Marks& m = marks();
    std::lock_guard lock(m.mutex);
    std::vector<std::string> out;
    if (m.marks.empty()) return out;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto first = m.marks.front().second;
    auto previous = first;
    for (const auto& [step, at] : m.marks) {
        out.push_back(fmt::format("{:8.2f} ms (+{:7.2f}) {}", ms(at - first), ms(at - previous), step));
        previous = at;
    }
    // The first mark on the monotonic clock, so that a program that started this one can
    // tell how long it took from its own start (bench_guitar's cold start).
    out.push_back(fmt::format("first mark at {:.3f} ms of the monotonic clock",
                              ms(first.time_since_epoch())));
    return out;
}

} // namespace engine::StartupClock
