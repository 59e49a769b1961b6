// The browser's transfer of the background GET: the browser's own fetch, run by the page's
// script on the page's thread (a worker blocked in C++ gets no callbacks), read as the body
// arrives. The reading stops and the request is aborted once the body passes the cap, and
// the whole request is bounded by the time-out, as on the desktop. The browser follows
// redirects itself; it reaches another host only where that host allows the page to
// (cross-origin rules).
//
// The request's worker thread and the page's script share one block of memory (Slot): the
// script fills in the body and the outcome, then marks it finished; the worker waits for
// that mark. A request cancelled meanwhile (its owner gone) gives the block up; it is freed
// once the script has let go of it, by a later request.
#include "engine/net/http_request.h"

#include <emscripten.h>
#include <emscripten/threading.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// The fetch, on the page's thread: fills the slot (engine::Slot below) in and marks it
// finished (or, given up, released). Memory views are made afresh at every use: the memory
// may grow meanwhile.
EM_JS(void, tb_fetch_start, (void* slot), {
    const i32 = () => new Int32Array(wasmMemory.buffer);
    const u8 = () => new Uint8Array(wasmMemory.buffer);
    const at = slot >> 2;
    const urlBytes = i32()[at + 4] >>> 0, cap = i32()[at + 5] >>> 0, stopAtCap = i32()[at + 6] !== 0;
    const timeoutMs = i32()[at + 7];
    const bodyAt = slot + 128 + urlBytes;
    const url = new TextDecoder().decode(u8().slice(slot + 128, slot + 128 + urlBytes));
    const controller = new AbortController();
    const givenUp = () => Atomics.load(i32(), at) === 2;
    let timedOut = false, size = 0, status = 0, overCap = 0, error = "";
    const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
    const watch = setInterval(() => { if (givenUp()) controller.abort(); }, 100);
    (async () => {
        try {
            const response = await fetch(url, { signal: controller.signal, credentials: "omit", cache: "no-store" });
            status = response.status;
            const reader = response.body.getReader();
            for (;;) {
                const chunk = await reader.read();
                if (chunk.done) break;
                const value = chunk.value, room = cap - size, take = Math.min(value.length, room);
                u8().set(value.subarray(0, take), bodyAt + size);
                size += take;
                if (value.length > room || (stopAtCap && value.length === room)) {
                    overCap = 1;
                    controller.abort();
                    break;
                }
                if (givenUp()) break;
            }
        } catch (e) {
            if (timedOut) error = "timed out after " + timeoutMs + " ms with " + size + " bytes received";
            else if (!givenUp()) error = status ? "the body broke off: " + e.message : "no answer (offline, refused or not allowed)";
        }
        clearTimeout(timer);
        clearInterval(watch);
        const heap = i32();
        heap[at + 1] = status;
        heap[at + 2] = overCap;
        heap[at + 3] = size;
        const text = new TextEncoder().encode(error).subarray(0, 95);
        const bytes = u8();
        bytes.set(text, slot + 32);
        bytes[slot + 32 + text.length] = 0;
        if (Atomics.compareExchange(heap, at, 0, 1) === 2) Atomics.store(heap, at, 3);
        else Atomics.notify(heap, at);
    })();
});

namespace engine {
namespace {

// The states of a slot, as the script reads and writes them (32-bit, with Atomics).
constexpr std::int32_t kRunning = 0;
constexpr std::int32_t kFinished = 1;   // the script is done; the worker reads the outcome
constexpr std::int32_t kGivenUp = 2;    // the worker left; the script aborts and lets go
constexpr std::int32_t kReleased = 3;   // given up, and the script has let go: free it

// The layout the script below reads and writes: 32-bit fields at fixed offsets, the url's
// bytes from offset 128, the body's room (the cap) after them.
struct Slot {
    std::int32_t state;      // 0
    std::int32_t status;     // 4: the response status, 0 when none came
    std::int32_t overCap;    // 8: 1 when the body passed the cap and the reading stopped
    std::uint32_t size;      // 12: the body's bytes
    std::uint32_t urlBytes;  // 16
    std::uint32_t cap;       // 20
    std::int32_t stopAtCap;  // 24
    std::int32_t timeoutMs;  // 28
    char error[96];          // 32: the failure, UTF-8, ended by a zero; empty on success

    /// From offset 128: the url, then the body.
    char* url() { return reinterpret_cast<char*>(this) + sizeof(Slot); }
    char* body() { return url() + urlBytes; }
};
static_assert(offsetof(Slot, status) == 4 && offsetof(Slot, overCap) == 8 && offsetof(Slot, size) == 12 &&
              offsetof(Slot, urlBytes) == 16 && offsetof(Slot, cap) == 20 && offsetof(Slot, stopAtCap) == 24 &&
              offsetof(Slot, timeoutMs) == 28 && offsetof(Slot, error) == 32 && sizeof(Slot) == 128);

std::mutex& givenUpMutex() {
    static std::mutex m;
    return m;
}

std::vector<Slot*>& givenUp() {
    static std::vector<Slot*> slots;
    return slots;
}

/// Frees the slots whose script has let go.
void freeReleased() {
    std::lock_guard lock(givenUpMutex());
    std::erase_if(givenUp(), [](Slot* s) {
        if (__atomic_load_n(&s->state, __ATOMIC_ACQUIRE) != kReleased) return false;
        std::free(s);
        return true;
    });
}

void startOnPage(Slot* slot) { tb_fetch_start(slot); }

} // namespace

void HttpRequest::run() {
    freeReleased();
    if (!url_.starts_with("http://") && !url_.starts_with("https://")) {
        error_ = "only http and https are fetched";
        finished_.store(true, std::memory_order_release);
        return;
    }
    const std::size_t cap = std::min<std::size_t>(settings_.bodyCap, 1u << 30);
    auto* slot = static_cast<Slot*>(std::calloc(1, sizeof(Slot) + url_.size() + cap));
    if (!slot) {
        error_ = "cannot create an HTTP request";
        finished_.store(true, std::memory_order_release);
        return;
    }
    slot->urlBytes = static_cast<std::uint32_t>(url_.size());
    slot->cap = static_cast<std::uint32_t>(cap);
    slot->stopAtCap = settings_.stopAtCap ? 1 : 0;
    slot->timeoutMs = static_cast<std::int32_t>(std::clamp(std::round(settings_.timeoutSeconds * 1000.0), 1.0, 2e9));
    std::memcpy(slot->url(), url_.data(), url_.size());
    // The page's thread starts it once it is back in its event loop (between two frames).
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, startOnPage, slot);
    for (;;) {
        const std::int32_t state = __atomic_load_n(&slot->state, __ATOMIC_ACQUIRE);
        if (state == kFinished) break;
        if (cancel_.load()) {
            std::int32_t running = kRunning;
            if (__atomic_compare_exchange_n(&slot->state, &running, kGivenUp, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE)) {
                {
                    std::lock_guard lock(givenUpMutex());
                    givenUp().push_back(slot);
                }
                error_ = "cancelled";
                finished_.store(true, std::memory_order_release);
                return;
            }
            continue; // finished just now
        }
        // Woken by the script; the wait's bound only lets a cancel be seen.
        emscripten_futex_wait(&slot->state, static_cast<std::uint32_t>(kRunning), 50);
    }
    status_ = slot->status;
    body_.assign(slot->body(), std::min<std::size_t>(slot->size, cap));
    if (slot->overCap && !settings_.stopAtCap) {
        error_ = fmt::format("body larger than {} bytes", settings_.bodyCap);
    } else if (slot->error[0]) {
        error_ = slot->error;
    } else if (status_ >= 400) {
        error_ = fmt::format("HTTP {}", status_);
    }
    std::free(slot);
    finished_.store(true, std::memory_order_release);
}

} // namespace engine
