// Once an Application exists, worker threads allocate from the one heap instead of heaps
// of their own that keep what they freed for the rest of the run.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "engine/app/application.h"

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
#define TB_PER_THREAD_HEAPS 1
#endif

namespace {

#ifdef TB_PER_THREAD_HEAPS
// The C library allocator's heaps, counted in its own report.
int heapCount() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (!report) return -1;
    malloc_info(0, report);
    std::fclose(report);
    int heaps = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at) ++heaps;
    std::free(text);
    return heaps;
}

// Allocates on `threads` threads alive at the same time, each holding its blocks until
// every one of them has allocated (so none can hand its heap to another).
void allocateOnThreadsAtOnce(int threads) {
    std::latch allocated(threads);
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&allocated] {
            std::vector<void*> blocks;
            for (int i = 0; i < 16; ++i) blocks.push_back(std::malloc(4096));
            allocated.arrive_and_wait();
            for (void* b : blocks) std::free(b);
        });
}
#endif

} // namespace

TEST(Heap, WorkerThreadsShareOneHeapOnceAnApplicationExists) {
#ifndef TB_PER_THREAD_HEAPS
    GTEST_SKIP() << "the sanitizer's allocator (or a C library other than glibc) has no per-thread heaps to share";
#else
    // Without the setting, each of these threads would get a heap of its own.
    engine::Application app(engine::AppOptions{});
    const int before = heapCount();
    ASSERT_GE(before, 1);
    allocateOnThreadsAtOnce(6);
    EXPECT_EQ(heapCount(), before);
#endif
}
