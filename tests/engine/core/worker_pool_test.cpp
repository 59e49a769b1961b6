#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/worker_pool.h"

using namespace engine;

namespace {

// Items taken from a shared counter, as the pool's callers do; records which thread did each.
struct Items {
    explicit Items(std::size_t n) : doneBy(n) {}
    std::vector<std::thread::id> doneBy;
    std::atomic<std::size_t> next{0};
    std::atomic<int> count{0};
    std::function<void()> work() {
        return [this] {
            for (std::size_t i; (i = next++) < doneBy.size();) {
                doneBy[i] = std::this_thread::get_id();
                ++count;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
    }
};

} // namespace

TEST(WorkerPool, EveryItemIsDoneOnceOnTheSameFewThreadsRunAfterRun) {
    WorkerPool pool(3);
    std::set<std::thread::id> helpers;
    for (int round = 0; round < 20; ++round) {
        Items items(64);
        auto work = items.work();
        pool.run(3, work);
        EXPECT_EQ(items.count.load(), 64);
        for (auto id : items.doneBy)
            if (id != std::this_thread::get_id()) helpers.insert(id);
    }
    // Threads are kept, not made for each run.
    EXPECT_GE(helpers.size(), 1u);
    EXPECT_LE(helpers.size(), 3u);
}

TEST(WorkerPool, NoHelpersOrANestedRunFinishesOnTheThreadsItHas) {
    WorkerPool pool(2);
    Items alone(5);
    auto work = alone.work();
    pool.run(0, work);
    EXPECT_EQ(alone.count.load(), 5);
    for (auto id : alone.doneBy) EXPECT_EQ(id, std::this_thread::get_id());

    // Every pool thread runs an outer call that starts an inner run: none is free for the
    // inner ones, which still finish.
    std::atomic<int> inner{0};
    std::atomic<std::size_t> outerNext{0};
    const std::function<void()> outer = [&] {
        for (std::size_t i; (i = outerNext++) < 6;) {
            Items items(8);
            auto work = items.work();
            pool.run(2, work);
            inner += items.count.load();
        }
    };
    pool.run(2, outer);
    EXPECT_EQ(inner.load(), 6 * 8);
}

TEST(WorkerPool, AFailingCallReachesTheCallerAfterTheOthersEnd) {
    WorkerPool pool(2);
    std::atomic<std::size_t> next{0};
    std::atomic<int> inside{0};
    const std::function<void()> work = [&] {
        ++inside;
        for (std::size_t i; (i = next++) < 40;) {
            if (i == 7) {
                --inside;
                throw std::runtime_error("item 7");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        --inside;
    };
    EXPECT_THROW(pool.run(2, work), std::runtime_error);
    EXPECT_EQ(inside.load(), 0); // no call is still running when the caller hears of it
    // The pool goes on working after a failure.
    Items items(10);
    auto again = items.work();
    pool.run(2, again);
    EXPECT_EQ(items.count.load(), 10);
}
