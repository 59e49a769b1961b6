/*
 * Sends the plain and nothrow forms of new and delete to malloc and free, adding to two atomic
 * totals while a flag is set. start() and stop() turn that flag, and frees are not counted.
 */
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> count{0};
std::atomic<long long> counted{0};

// Counts before calling malloc, so a request that fails is counted too. A size of 0 becomes 1
// because new must not return null on success, which malloc(0) may do; the byte total still grows
// by 0.
void* allocate(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        count.fetch_add(1, std::memory_order_relaxed);
        counted.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    }
    return std::malloc(size ? size : 1);
}
} // namespace

namespace allocation_counter {

void start() {
    count.store(0, std::memory_order_relaxed);
    counted.store(0, std::memory_order_relaxed);
    // Raised last, so this thread's next allocation counts from zero.
    counting.store(true, std::memory_order_relaxed);
}

long stop() {
    counting.store(false, std::memory_order_relaxed);
    return count.load(std::memory_order_relaxed);
}

long long bytes() { return counted.load(std::memory_order_relaxed); }

} // namespace allocation_counter

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
