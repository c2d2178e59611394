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

// The shared workers.  One run at a time holds them.  A run's parts are
// claimed one at a time, the calling thread's first, by whichever threads
// come: a worker the system is slow to wake leaves its part to the others,
// down to the calling thread alone.  A claim names the run it is of, so a
// worker that wakes late takes nothing of a run that is over.
class Workers {
public:
    ~Workers() {
        fStop.store(true, std::memory_order_relaxed);
        fWake.fetch_add(1, std::memory_order_release);
        fWake.notify_all();
        for (std::thread& thread : fThreads) thread.join();
    }

    bool Run(std::size_t parts, APartWorkers::PartRun run, const void* work) {
        if (tInRun || parts <= 1 || parts > kMostClaimParts) return false;
        std::unique_lock<std::mutex> running(fRunning, std::try_to_lock);
        if (!running.owns_lock()) return false;
        tInRun = true;
        StartUpTo(std::min(parts - 1, kMostWorkers));
        const std::uint32_t number = ++fRunCount;
        const auto count = static_cast<std::uint32_t>(parts);
        fDone.store(0, std::memory_order_relaxed);
        fRun.store(run, std::memory_order_relaxed);
        fWork.store(work, std::memory_order_relaxed);
        // Part 0 is the calling thread's.
        fClaims.store(Claim(number, count, 1), std::memory_order_release);
        if (!fThreads.empty()) {
            fWake.store(number, std::memory_order_release);
            fWake.notify_all();
        }
        run(work, 0);
        std::uint32_t finished = 1;
        for (std::uint32_t part; TakePart(number, part);) {
            run(work, part);
            ++finished;
        }
        if (fDone.fetch_add(finished, std::memory_order_acq_rel) + finished != count) WaitForParts(count);
        tInRun = false;
        return true;
    }

    std::size_t CountStarted() {
        const std::lock_guard<std::mutex> hold(fRunning);
        return fThreads.size();
    }

private:
    static constexpr std::size_t kMostWorkers = 15;
    // A claim word: the run's number, its count of parts and the next part
    // to take, 16 bits each of the last two.
    static constexpr std::size_t kMostClaimParts = 0xFFFF;
    static std::uint64_t Claim(std::uint32_t number, std::uint32_t parts, std::uint32_t next) {
        return std::uint64_t{number} << 32 | std::uint64_t{parts} << 16 | next;
    }

    // Takes the next part of run `number`, if there is one left.
    bool TakePart(std::uint32_t number, std::uint32_t& part) {
        std::uint64_t claim = fClaims.load(std::memory_order_acquire);
        for (;;) {
            const auto next = static_cast<std::uint32_t>(claim & 0xFFFF);
            if (claim >> 32 != number || next >= ((claim >> 16) & 0xFFFF)) return false;
            if (fClaims.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                part = next;
                return true;
            }
        }
    }

    // Starts workers until there are count; a thread the system refuses
    // ends the starting, and the parts go to the threads there are.
    void StartUpTo(std::size_t count) {
        while (fThreads.size() < count && !fRefused) {
            // The worker waits for the runs after the last handed out,
            // however late it starts.
            const std::uint32_t last = fWake.load(std::memory_order_relaxed);
            try {
                fThreads.emplace_back([this, last] { Serve(last); });
            } catch (const std::system_error&) {
                fRefused = true;
            }
        }
    }

    void WaitForParts(std::uint32_t count) {
        // The parts are about equal, so the others are usually done or
        // nearly: a short wait without sleeping first.
        for (int spin = 0; spin < 4096; ++spin) {
            if (fDone.load(std::memory_order_acquire) == count) return;
        }
        for (std::uint32_t done; (done = fDone.load(std::memory_order_acquire)) != count;) fDone.wait(done);
    }

    void Serve(std::uint32_t seen) {
        tInRun = true;
        for (;;) {
            fWake.wait(seen, std::memory_order_acquire);
            seen = fWake.load(std::memory_order_acquire);
            if (fStop.load(std::memory_order_relaxed)) return;
            std::uint32_t part = 0;
            while (TakePart(seen, part)) {
                // A part taken keeps the run going, so its function is
                // still the one handed out.
                const std::uint32_t count = (fClaims.load(std::memory_order_relaxed) >> 16) & 0xFFFF;
                fRun.load(std::memory_order_relaxed)(fWork.load(std::memory_order_relaxed), part);
                if (fDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count) fDone.notify_one();
            }
        }
    }

    // Held by the run under way.
    std::mutex fRunning;
    std::vector<std::thread> fThreads;
    bool fRefused = false;
    std::uint32_t fRunCount = 0;

    // The run handed out: its number wakes the workers.
    std::atomic<std::uint32_t> fWake{0};
    std::atomic<std::uint64_t> fClaims{0};
    std::atomic<std::uint32_t> fDone{0};
    std::atomic<APartWorkers::PartRun> fRun{nullptr};
    std::atomic<const void*> fWork{nullptr};
    std::atomic<bool> fStop{false};
};

Workers& Shared() {
    static Workers workers;
    return workers;
}

}  // namespace

bool APartWorkers::Run(std::size_t parts, PartRun run, const void* work) { return Shared().Run(parts, run, work); }

std::size_t APartWorkers::CountStarted() { return Shared().CountStarted(); }
