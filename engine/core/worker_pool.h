#pragma once
// A few threads made once and kept for the life of the program, for work that a caller
// splits across them and waits for: decoding the pictures a frame is about to draw. Threads
// made and ended for every such pass cost their start each time, and each one that ends
// hands what its allocator cache held back in a new order.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    /// The program's pool: eight threads at most in all, the caller's included.
    static WorkerPool& shared();

    /// A pool of `helpers` threads (at least one), made when a run first asks for them.
    explicit WorkerPool(unsigned helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// The threads a run can borrow besides the caller's own.
    unsigned helpers() const { return helpers_; }

    /// Calls `work()` on the calling thread and on up to `helpers` threads of the pool at
    /// once, and returns when every call has returned. `work` takes its items from a shared
    /// counter until none are left, so it does not matter how many calls run: a call that
    /// has not started when the caller's own call returns is dropped (a run made from inside
    /// a pool thread, or while the pool is busy with another run, finishes on the threads it
    /// has). An exception thrown by a call is rethrown here, once no call is running. Makes
    /// no allocation once the pool's threads are there.
    template <class Work>
    void run(std::size_t helpers, Work& work) {
        void* target = const_cast<void*>(static_cast<const void*>(&work));
        runErased(helpers, [](void* w) { (*static_cast<Work*>(w))(); }, target);
    }

private:
    struct Run {
        void (*call)(void*) = nullptr;
        void* work = nullptr;
        int running = 0; // pool threads inside the work now
        std::exception_ptr failure;
    };

    void runErased(std::size_t helpers, void (*call)(void*), void* work);
    void loop();

    const unsigned helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Run*> queue_; // calls not yet taken, oldest first
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

} // namespace engine
