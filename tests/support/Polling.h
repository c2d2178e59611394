// Waiting for a state rather than for a time: a test that needs the display
// server, a child program or the event queue to reach some state asks for it
// again and again until it holds, within a generous deadline, instead of
// sleeping a fixed time that a loaded machine may overrun.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Asks `done` until it answers true or `deadline` has passed; runs `between`
// (taking events, say) before each question.  True when `done` held.
template <class Done, class Between>
bool PollUntil(Done done, Between between, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        between();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        // The one pause of the tests: a short one between questions.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

template <class Done>
bool PollUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    return PollUntil(done, [] {}, deadline);
}

}  // namespace testsupport
