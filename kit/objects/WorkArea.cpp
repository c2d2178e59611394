#include "kit/objects/WorkArea.h"

#include "kit/objects/Backend.h"

#include <algorithm>

namespace kit {
namespace {

std::function<Rect()>& Source() {
    static std::function<Rect()> source;
    return source;
}

// The start of a span of `size` at `at` within the span of `length` from
// `start`.
int FitSpan(int at, int size, int start, int length) {
    return size >= length ? start : std::clamp(at, start, start + length - size);
}

}  // namespace

Rect WorkArea() {
    if (Source()) return Source()();
    const Point screen = CurrentBackend().ScreenSize();
    return Rect{0, 0, screen.x, screen.y};
}

void SetWorkAreaSource(std::function<Rect()> source) { Source() = std::move(source); }

Rect FitIntoArea(const Rect& frame, const Rect& area) {
    return Rect{static_cast<std::int16_t>(FitSpan(frame.x, frame.w, area.x, area.w)),
                static_cast<std::int16_t>(FitSpan(frame.y, frame.h, area.y, area.h)), frame.w, frame.h};
}

}  // namespace kit
