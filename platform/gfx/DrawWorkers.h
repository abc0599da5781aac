// A small pool of threads that big draws are shared out on: the caller hands it a number of
// jobs, takes part in them itself and gets back when every job has run. Jobs are taken in any
// order by any thread; what they write must not overlap (a draw's bands of rows do not).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gfx {

class DrawWorkers {
public:
    // `threads` counts the caller: threads - 1 workers are started.
    explicit DrawWorkers(uint32_t threads);
    ~DrawWorkers();
    DrawWorkers(const DrawWorkers&) = delete;
    DrawWorkers& operator=(const DrawWorkers&) = delete;

    uint32_t threads() const { return uint32_t(workers_.size()) + 1; }

    // Runs job(i) for every i in [0, count) and returns when all have run.
    void Run(uint32_t count, const std::function<void(uint32_t)>& job);

    // The processors this process may run on (at least 1).
    static uint32_t AvailableProcessors();

private:
    void Work();
    // Takes the next job of generation `gen`; false when there is none left.
    bool Take(uint32_t gen, uint32_t count, uint32_t* index);
    void Finish();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    bool stop_ = false;
    uint32_t gen_ = 0;                       // under mutex_
    uint32_t count_ = 0;                     // under mutex_
    const std::function<void(uint32_t)>* job_ = nullptr;  // under mutex_
    std::atomic<uint64_t> next_{0};          // generation << 32 | next job
    std::atomic<uint32_t> finished_{0};      // jobs of the current generation that have run
};

}  // namespace platform::gfx
