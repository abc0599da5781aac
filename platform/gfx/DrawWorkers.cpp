#include "platform/gfx/DrawWorkers.h"

#include <emmintrin.h>
#include <sched.h>

namespace {
constexpr int kSpinsBeforeSleep = 20000;  // about a millisecond
}  // namespace

namespace platform::gfx {

DrawWorkers::DrawWorkers(uint32_t threads) {
    for (uint32_t i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

DrawWorkers::~DrawWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
}

uint32_t DrawWorkers::AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? uint32_t(n) : 1;
}

// A worker that wakes late may still hold an earlier generation: the generation in the job
// counter keeps it from taking (and running with the wrong job) a job of a later one.
bool DrawWorkers::Take(uint32_t gen, uint32_t count, uint32_t* index) {
    uint64_t v = next_.load(std::memory_order_relaxed);
    for (;;) {
        if (uint32_t(v >> 32) != gen || uint32_t(v) >= count) return false;
        if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
            *index = uint32_t(v);
            return true;
        }
    }
}

void DrawWorkers::Finish() {
    // The last job of a generation wakes the caller; count_ is only read under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) done_.notify_all();
}

void DrawWorkers::Work() {
    uint32_t seen = 0;
    for (;;) {
        uint32_t gen, count;
        const std::function<void(uint32_t)>* job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stop_ || gen_ != seen; });
            if (stop_) return;
            seen = gen = gen_;
            count = count_;
            job = job_;
        }
        uint32_t i;
        while (Take(gen, count, &i)) {
            (*job)(i);
            Finish();
        }
    }
}

void DrawWorkers::Run(uint32_t count, const std::function<void(uint32_t)>& job) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (uint32_t i = 0; i < count; ++i) job(i);
        return;
    }
    uint32_t gen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gen = ++gen_;
        count_ = count;
        job_ = &job;
        finished_.store(0, std::memory_order_relaxed);
        next_.store(uint64_t(gen) << 32, std::memory_order_release);
    }
    start_.notify_all();
    uint32_t i;
    while (Take(gen, count, &i)) {
        job(i);
        Finish();
    }
    // The jobs others took are mostly short: waiting for them awake costs less than being put to
    // sleep and woken again (on a busy machine that can take a whole time slice).
    for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
        if (finished_.load(std::memory_order_acquire) == count) return;
        _mm_pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire) == count; });
}

}  // namespace platform::gfx
