#include "framework/base/APartWorkers.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Whether this thread is a worker, or a caller whose run is under way: its
// parts may start runs of their own, which then take threads of their own.
thread_local bool tInRun = false;

// The shared workers.  One run at a time holds them.  A run is handed out
// through one word, its number and the count of workers taking part (so
// that a worker left out never reads what the next run writes); the workers
// taking part count themselves off, and only they read the run's function.
class Workers {
public:
    ~Workers() {
        fStop.store(true, std::memory_order_relaxed);
        fHandedOut.fetch_add(kRunStep, std::memory_order_release);
        fHandedOut.notify_all();
        for (std::thread& thread : fThreads) thread.join();
    }

    bool Run(std::size_t parts, APartWorkers::PartRun run, const void* work) {
        if (tInRun || parts <= 1) return false;
        std::unique_lock<std::mutex> running(fRunning, std::try_to_lock);
        if (!running.owns_lock()) return false;
        tInRun = true;
        StartUpTo(std::min(parts - 1, kMostWorkers));
        const auto helped = static_cast<std::uint32_t>(std::min(parts - 1, fThreads.size()));
        assert(helped < kRunStep && fPending.load() == 0);
        if (helped > 0) {
            fRun = run;
            fWork = work;
            fPending.store(helped, std::memory_order_relaxed);
            const std::uint32_t last = fHandedOut.load(std::memory_order_relaxed);
            fHandedOut.store((last & ~(kRunStep - 1)) + kRunStep + helped, std::memory_order_release);
            fHandedOut.notify_all();
        }
        run(work, 0);
        // Parts without a worker.
        for (std::size_t part = helped + 1; part < parts; ++part) run(work, part);
        WaitForHelpers();
        tInRun = false;
        return true;
    }

    std::size_t CountStarted() {
        const std::lock_guard<std::mutex> hold(fRunning);
        return fThreads.size();
    }

private:
    // The handed-out word counts runs in steps of kRunStep; below that, the
    // workers taking part.
    static constexpr std::uint32_t kRunStep = 16;
    static constexpr std::size_t kMostWorkers = kRunStep - 1;

    // Starts workers until there are count; a thread the system refuses
    // ends the starting, and its parts go to the caller.
    void StartUpTo(std::size_t count) {
        while (fThreads.size() < count && !fRefused) {
            const std::size_t index = fThreads.size();
            // The worker waits for the runs after the last handed out,
            // however late it starts.
            const std::uint32_t last = fHandedOut.load(std::memory_order_relaxed);
            try {
                fThreads.emplace_back([this, index, last] { Serve(index, last); });
            } catch (const std::system_error&) {
                fRefused = true;
            }
        }
    }

    void WaitForHelpers() {
        // The parts are about equal, so the others are usually done or
        // nearly: a short wait without sleeping first.
        for (int spin = 0; spin < 4096; ++spin) {
            if (fPending.load(std::memory_order_acquire) == 0) return;
        }
        for (std::uint32_t left; (left = fPending.load(std::memory_order_acquire)) != 0;) fPending.wait(left);
    }

    // Worker index takes part index + 1 of every run that needs it.
    void Serve(std::size_t index, std::uint32_t seen) {
        tInRun = true;
        for (;;) {
            fHandedOut.wait(seen, std::memory_order_acquire);
            seen = fHandedOut.load(std::memory_order_acquire);
            if (fStop.load(std::memory_order_relaxed)) return;
            if (index >= (seen & (kRunStep - 1))) continue;
            fRun(fWork, index + 1);
            if (fPending.fetch_sub(1, std::memory_order_acq_rel) == 1) fPending.notify_one();
        }
    }

    // Held by the run under way.
    std::mutex fRunning;
    std::vector<std::thread> fThreads;
    bool fRefused = false;

    // The run handed out.
    std::atomic<std::uint32_t> fHandedOut{0};
    std::atomic<std::uint32_t> fPending{0};
    std::atomic<bool> fStop{false};
    APartWorkers::PartRun fRun = nullptr;
    const void* fWork = nullptr;
};

Workers& Shared() {
    static Workers workers;
    return workers;
}

}  // namespace

bool APartWorkers::Run(std::size_t parts, PartRun run, const void* work) { return Shared().Run(parts, run, work); }

std::size_t APartWorkers::CountStarted() { return Shared().CountStarted(); }
