#include "engine/core/worker_pool.h"

#include <algorithm>

namespace engine {

WorkerPool& WorkerPool::shared() {
    // More threads do not make a frame's pictures decode sooner on the phones and desktops
    // the toy runs on; the largest picture sets the time.
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1);
    return pool;
}

WorkerPool::WorkerPool(unsigned helpers) : helpers_(std::max(1u, helpers)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::runErased(std::size_t helpers, void (*call)(void*), void* work) {
    helpers = std::min<std::size_t>(helpers, helpers_);
    if (helpers == 0) {
        call(work);
        return;
    }
    Run r{call, work, 0, nullptr};
    {
        std::lock_guard lock(mutex_);
        if (threads_.empty()) {
            queue_.reserve(4 * static_cast<std::size_t>(helpers_));
            threads_.reserve(helpers_);
            for (unsigned i = 0; i < helpers_; ++i) threads_.emplace_back([this] { loop(); });
        }
        queue_.insert(queue_.end(), helpers, &r);
    }
    wake_.notify_all();
    std::exception_ptr own;
    try {
        call(work);
    } catch (...) {
        own = std::current_exception();
    }
    {
        std::unique_lock lock(mutex_);
        // What no thread has taken yet is not needed any more: the caller's call ran out of items.
        queue_.erase(std::remove(queue_.begin(), queue_.end(), &r), queue_.end());
        done_.wait(lock, [&] { return r.running == 0; });
    }
    if (own) std::rethrow_exception(own);
    if (r.failure) std::rethrow_exception(r.failure);
}

void WorkerPool::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Run* r = queue_.front();
        queue_.erase(queue_.begin());
        ++r->running;
        lock.unlock();
        std::exception_ptr failure;
        try {
            r->call(r->work);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !r->failure) r->failure = failure;
        --r->running;
        done_.notify_all();
    }
}

} // namespace engine
