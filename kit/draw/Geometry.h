// Helpers for the 16-bit points and rectangles of ports (kit::Point and
// kit::Rect of the object model), in widget or surface coordinates.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kit/objects/object.h"

namespace kit {

inline int RightOf(const Rect& r) { return int(r.x) + int(r.w); }
inline int BottomOf(const Rect& r) { return int(r.y) + int(r.h); }
inline bool ContainsXY(const Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < RightOf(r) && y < BottomOf(r);
}

// Clamps an int into the 16-bit range of port coordinates.
inline std::int16_t ClampCoord(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

inline Rect MakeRect(int x, int y, int w, int h) {
    return Rect{ClampCoord(x), ClampCoord(y), ClampCoord(w), ClampCoord(h)};
}

// The common part of two rectangles; empty (0 extent at a's origin) when
// they do not meet.
inline Rect Intersect(const Rect& a, const Rect& b) {
    const int left = std::max<int>(a.x, b.x);
    const int top = std::max<int>(a.y, b.y);
    const int right = std::min(RightOf(a), RightOf(b));
    const int bottom = std::min(BottomOf(a), BottomOf(b));
    if (right <= left || bottom <= top || a.Empty() || b.Empty()) {
        return Rect{a.x, a.y, 0, 0};
    }
    return MakeRect(left, top, right - left, bottom - top);
}

// The smallest rectangle holding both; an empty one counts for nothing.
inline Rect Bounding(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int left = std::min<int>(a.x, b.x);
    const int top = std::min<int>(a.y, b.y);
    return MakeRect(left, top, std::max(RightOf(a), RightOf(b)) - left,
                    std::max(BottomOf(a), BottomOf(b)) - top);
}

inline Rect Offset(const Rect& r, int dx, int dy) {
    return MakeRect(r.x + dx, r.y + dy, r.w, r.h);
}

}  // namespace kit
