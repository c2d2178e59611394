// Runs a loop over [0, count) in contiguous parts on several threads: one
// part a hardware thread (at most kMostParts), none smaller than
// leastPerPart, the first on the calling thread.  For loops whose items are
// independent and whose work cannot throw; each part writes only its own
// items, so the result is the one loop's whatever the number of parts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/base/APartWorkers.h"

inline constexpr unsigned kMostParts = 8;

// How many parts RunInParts makes of count items at most.
inline std::size_t PartsFor(std::size_t count, std::size_t leastPerPart) {
    // Asked once: the library reads it from the system's files every time.
    static const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
    const std::size_t byWork = leastPerPart == 0 ? cores : count / leastPerPart;
    return std::clamp<std::size_t>(byWork, 1, cores);
}

// work(part, begin, end) for each part, numbered from 0 in the order of the
// items, fewer than PartsFor(count, leastPerPart); returns when every part is
// done.  The parts go to the shared workers (APartWorkers); while those serve
// another run, to threads started for this one.  A thread the system refuses
// leaves its part to the calling thread.
template <class Work>
void RunInParts(std::size_t count, std::size_t leastPerPart, const Work& work) {
    const std::size_t parts = PartsFor(count, leastPerPart);
    if (parts <= 1) {
        work(std::size_t{0}, std::size_t{0}, count);
        return;
    }
    const std::size_t each = (count + parts - 1) / parts;
    struct Run {
        const Work& work;
        std::size_t count;
        std::size_t each;
        void Part(std::size_t part) const {
            const std::size_t begin = std::min(count, part * each);
            const std::size_t end = std::min(count, begin + each);
            if (begin < end || part == 0) work(part, begin, end);
        }
    };
    const Run run{work, count, each};
    const auto runPart = [](const void* what, std::size_t part) { static_cast<const Run*>(what)->Part(part); };
    if (APartWorkers::Run(parts, runPart, &run)) return;
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    std::vector<std::size_t> refused;
    for (std::size_t p = 1; p < parts; ++p) {
        if (std::min(count, p * each) >= count) break;
        try {
            helpers.emplace_back([&run, p] { run.Part(p); });
        } catch (const std::system_error&) {
            refused.push_back(p);
        }
    }
    run.Part(0);
    for (const std::size_t p : refused) run.Part(p);
    for (std::thread& helper : helpers) helper.join();
}
