/*
 * Answers the time from one of two sources: the monotonic clock, counted from a start moment taken
 * once, or a stored number that stands still until a call moves it. The flag gManual picks the
 * source, and both readings and waits follow it. The wall-clock date is apart from this: it has
 * its own override and does not look at gManual.
 */
#include "kit/core/time.h"

#include <chrono>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The moment the kit clock reads zero in a real run: the first use, at the
// latest the static initialisation of this file.
SteadyClock::time_point Start() {
    // A static inside the function is set on the first call, so Start works even when the
    // initialiser of another source file calls it before gStartAtLoad is set.
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}
[[maybe_unused]] const SteadyClock::time_point gStartAtLoad = Start();

std::optional<std::int64_t> gWallSeconds;

bool gManual = false;
std::int64_t gManualNow = 0;

std::int64_t RealNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - Start())
        .count();
}

}  // namespace

std::int64_t TIME_GetCurMillisecs() { return gManual ? gManualNow : RealNow(); }

TIME_Val TIME_QueryCurVal() { return TIME_Val{TIME_GetCurMillisecs()}; }

int TIME_ValCmp(TIME_Val a, TIME_Val b) {
    return a.millisecs < b.millisecs ? -1 : (a.millisecs > b.millisecs ? 1 : 0);
}

TIME_Val TIME_MillisecsToVal(std::int64_t millisecs) { return TIME_Val{millisecs}; }

TIME_Val TIME_ValAdd(TIME_Val a, TIME_Val b) { return TIME_Val{a.millisecs + b.millisecs}; }

namespace kit::clock {

void UseManual(std::int64_t startMillisecs) {
    gManual = true;
    gManualNow = startMillisecs;
}

void UseReal() { gManual = false; }

bool IsManual() { return gManual; }

std::int64_t Now() { return TIME_GetCurMillisecs(); }

void Advance(std::int64_t millisecs) {
    // Manual time cannot step back here; UseManual is the way to set an earlier time.
    if (gManual && millisecs > 0) gManualNow += millisecs;
}

void WaitUntil(std::int64_t millisecs) {
    if (gManual) {
        if (gManualNow < millisecs) gManualNow = millisecs;
        return;
    }
    // The loop ends on a reading of the clock, not on the sleep having returned; a time already
    // past returns at once.
    for (std::int64_t now = RealNow(); now < millisecs; now = RealNow()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(millisecs - now));
    }
}

void Sleep(std::int64_t millisecs) { WaitUntil(Now() + millisecs); }

std::int64_t WallSeconds() {
    if (gWallSeconds) return *gWallSeconds;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetWallSeconds(std::optional<std::int64_t> seconds) { gWallSeconds = seconds; }

std::tm LocalTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would use a shared static one.
    localtime_r(&time, &local);
    return local;
}

}  // namespace kit::clock
