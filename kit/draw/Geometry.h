// Points and rectangles of ports: 16-bit, in the coordinates of a widget or
// of a window's surface.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kit {

struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;

    bool operator==(const Point&) const = default;
};

// Origin and extent; an extent of zero or less is empty.
struct Rect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t w = 0;
    std::int16_t h = 0;

    bool operator==(const Rect&) const = default;

    bool IsEmpty() const { return w <= 0 || h <= 0; }
    int Right() const { return int(x) + int(w); }
    int Bottom() const { return int(y) + int(h); }
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < Right() && py < Bottom();
    }
};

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
    const int right = std::min(a.Right(), b.Right());
    const int bottom = std::min(a.Bottom(), b.Bottom());
    if (right <= left || bottom <= top || a.IsEmpty() || b.IsEmpty()) {
        return Rect{a.x, a.y, 0, 0};
    }
    return MakeRect(left, top, right - left, bottom - top);
}

// The smallest rectangle holding both; an empty one counts for nothing.
inline Rect Union(const Rect& a, const Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const int left = std::min<int>(a.x, b.x);
    const int top = std::min<int>(a.y, b.y);
    return MakeRect(left, top, std::max(a.Right(), b.Right()) - left,
                    std::max(a.Bottom(), b.Bottom()) - top);
}

inline Rect Offset(const Rect& r, int dx, int dy) {
    return MakeRect(r.x + dx, r.y + dy, r.w, r.h);
}

}  // namespace kit
