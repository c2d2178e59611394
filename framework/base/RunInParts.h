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

inline constexpr unsigned kMostParts = 8;

// How many parts RunInParts makes of count items at most.
inline std::size_t PartsFor(std::size_t count, std::size_t leastPerPart) {
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMostParts);
    const std::size_t byWork = leastPerPart == 0 ? cores : count / leastPerPart;
    return std::clamp<std::size_t>(byWork, 1, cores);
}

// work(part, begin, end) for each part, numbered from 0 in the order of the
// items, fewer than PartsFor(count, leastPerPart); returns when every part is
// done.  A thread the system refuses leaves its part to the calling thread.
template <class Work>
void RunInParts(std::size_t count, std::size_t leastPerPart, const Work& work) {
    const std::size_t parts = PartsFor(count, leastPerPart);
    if (parts <= 1) {
        work(std::size_t{0}, std::size_t{0}, count);
        return;
    }
    const std::size_t each = (count + parts - 1) / parts;
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    std::vector<std::size_t> refused;
    for (std::size_t p = 1; p < parts; ++p) {
        const std::size_t begin = std::min(count, p * each);
        const std::size_t end = std::min(count, begin + each);
        if (begin >= end) break;
        try {
            helpers.emplace_back([&work, p, begin, end] { work(p, begin, end); });
        } catch (const std::system_error&) {
            refused.push_back(p);
        }
    }
    work(std::size_t{0}, std::size_t{0}, std::min(count, each));
    for (const std::size_t p : refused) work(p, p * each, std::min(count, p * each + each));
    for (std::thread& helper : helpers) helper.join();
}
