// The kit clock.
//
// In a real run it counts milliseconds on the monotonic clock since start-up.
// Under test it is a hand-driven clock: it stands still until someone
// advances it, and a wait for time advances it instead of sleeping, so that
// nothing sleeps in a test and every delay is reproducible.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// An opaque point in time on the kit clock.
struct TIME_Val {
    std::int64_t millisecs = 0;
};

// Milliseconds on the kit clock.
std::int64_t TIME_GetCurMillisecs();

// The current time as a time value.
TIME_Val TIME_QueryCurVal();

// Negative, zero or positive as a is before, equal to or after b.
int TIME_ValCmp(TIME_Val a, TIME_Val b);

// A duration of so many milliseconds as a time value.
TIME_Val TIME_MillisecsToVal(std::int64_t millisecs);

// The sum of two time values (a time and a duration, or two durations).
TIME_Val TIME_ValAdd(TIME_Val a, TIME_Val b);

namespace kit::clock {

// Switches to the hand-driven clock, standing at the given time.
void UseManual(std::int64_t startMillisecs = 0);

// Switches back to the monotonic clock.
void UseReal();

// Whether the hand-driven clock is in use.
bool IsManual();

// Milliseconds on the kit clock (the same as TIME_GetCurMillisecs).
std::int64_t Now();

// Moves the hand-driven clock forward; negative steps are ignored.  Has no
// effect on the real clock.
void Advance(std::int64_t millisecs);

// Returns once the clock reads at least the given time: the hand-driven
// clock is set forward to it, the real clock is waited for.
void WaitUntil(std::int64_t millisecs);

// WaitUntil(Now() + millisecs).
void Sleep(std::int64_t millisecs);

// The date and time of day, as seconds since 1970-01-01 UTC: the system's,
// or the fixed value a test has set.
std::int64_t WallSeconds();

// Fixes the date and time that WallSeconds answers (none: the system's
// again).
void SetWallSeconds(std::optional<std::int64_t> seconds);

// Seconds since 1970-01-01 UTC broken down in the local time zone.
std::tm LocalTime(std::int64_t seconds);

}  // namespace kit::clock
