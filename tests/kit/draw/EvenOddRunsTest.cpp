#include "kit/draw/EvenOddRuns.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/draw/CairoSurface.h"
#include "kit/draw/Port.h"

namespace {

using kit::Point;
using kit::Rect;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

struct Random {
    std::uint32_t seed;
    int Next(int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    }
};

Point At(int x, int y) { return Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

// A path as a mesh layer fills a bucket of elements: each element closed by
// its first corner and, once the path holds more than five corners, a leg
// back to the first element's first corner.  Elements reach `reach` pixels
// from their first corner; some collapse to a point or a line, some are
// long slivers one row high, some have a fourth corner.
std::vector<Point> MeshLikePath(Random& random, int elements, int reach, int left, int top, int width, int height) {
    std::vector<Point> path;
    Point origin{};
    int corners = 0;
    for (int e = 0; e < elements; ++e) {
        const Point a = At(left + random.Next(width), top + random.Next(height));
        const auto near = [&] {
            return At(std::clamp(a.x + random.Next(2 * reach + 1) - reach, left, left + width - 1),
                      std::clamp(a.y + random.Next(2 * reach + 1) - reach, top, top + height - 1));
        };
        Point b = random.Next(8) == 0 ? a : near();
        Point c = random.Next(8) == 0 ? b : near();
        if (random.Next(10) == 0) b = At(a.x + 1, a.y), c = At(a.x + 2, a.y);
        if (random.Next(7) == 0) {
            b = At(std::min(a.x + 40 + random.Next(60), left + width - 1), std::min(a.y + 1, top + height - 1));
            c = At(a.x + random.Next(3), std::min(a.y + 2, top + height - 1));
        }
        if (corners == 0) origin = a;
        path.insert(path.end(), {a, b, c});
        corners += 3;
        if (random.Next(5) == 0) {
            path.push_back(near());
            ++corners;
        }
        path.push_back(a);
        if (corners > 5) {
            path.push_back(origin);
            ++corners;
        }
    }
    return path;
}

// Cairo's own fill of the polygon through the centres of the points, as a
// port fills an unframed polygon: without antialiasing, even-odd, clipped
// to `clip` and moved by `origin`.
void CairoFill(kit::CairoSurface& surface, const std::vector<Point>& points, const Rect& clip, Point origin,
               double red, double green, double blue) {
    cairo_t* cr = cairo_create(surface.Get());
    cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
    cairo_clip(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// The runs are the pixels Cairo lights, for paths like a mesh's of tiny,
// small and large elements (slivers one row high, points, lines, a pixel
// between two elements of a row, legs to and from a common corner), and
// no run is given twice or out of order.
TEST(EvenOddRunsTest, RunsAreThePixelsCairoFills) {
    struct Case {
        const char* name;
        int reach;
        int maxElements;
    };
    const Case cases[] = {
        {"elements of about a pixel", 2, 400},
        {"small elements", 10, 120},
        {"large elements", 60, 40},
        {"elements across the surface", 200, 20},
    };
    kit::EvenOddRuns runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random random{static_cast<std::uint32_t>(c.reach)};
        int differing = 0;
        long lit = 0;
        for (int trial = 0; trial < 300; ++trial) {
            const std::vector<Point> path =
                MeshLikePath(random, 1 + random.Next(c.maxElements), c.reach, 0, 0, kWidth, kHeight);
            kit::CairoSurface cairo(kWidth, kHeight);
            cairo.Fill(kWhite);
            CairoFill(cairo, path, Rect{0, 0, kWidth, kHeight}, Point{0, 0}, 0, 0, 0);
            kit::CairoSurface ours(kWidth, kHeight);
            ours.Fill(kWhite);
            int lastY = -1;
            int lastX = 0;
            for (const kit::PixelRun& run : runs.Make(path.data(), static_cast<int>(path.size()))) {
                ASSERT_LT(run.x0, run.x1);
                ASSERT_TRUE(run.y > lastY || (run.y == lastY && run.x0 > lastX));
                lastY = run.y;
                lastX = run.x1;
                for (int x = run.x0; x < run.x1; ++x) ours.SetPixel(x, run.y, 0xFF000000);
                lit += run.x1 - run.x0;
            }
            if (!ours.SamePixels(cairo)) ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 1000);
    }
}

// Degenerate polygons: a point, a row, a column, a polygon with fewer than
// two points; nothing of them is lit, as Cairo lights nothing.
TEST(EvenOddRunsTest, PolygonsWithoutAreaLightNothing) {
    const std::vector<std::vector<Point>> polygons = {
        {At(5, 5), At(5, 5), At(5, 5)},
        {At(2, 7), At(9, 7), At(4, 7)},
        {At(3, 1), At(3, 9), At(3, 4)},
        {At(1, 1), At(6, 4)},
        {At(4, 4)},
        {},
    };
    kit::EvenOddRuns runs;
    for (const auto& polygon : polygons) {
        EXPECT_TRUE(runs.Make(polygon.data(), static_cast<int>(polygon.size())).empty()) << polygon.size();
    }
}

// A port fills an unframed polygon, plain or in the off colour of a bitmap
// without set bits, with Cairo's pixels wherever it lies: inside its widget,
// on the widget's edges and under narrow clips (where Cairo cuts the path
// and the port leaves the fill to it), over noise that stays outside.
TEST(EvenOddRunsTest, PortFillsAreCairosFills) {
    kit::Color* colour = COLOR_Create();
    COLOR_SetRgb(colour, 0x2000, 0x4000, 0xC000);
    const double red = 0x2000 / 65535.0, green = 0x4000 / 65535.0, blue = 0xC000 / 65535.0;
    kit::Pattern* noBits = PATT_CreateBitmap({0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        kit::Pattern* pattern;
        kit::Color* on;
        kit::Color* off;
        Rect clip;  // in the widget; empty: none pushed
        int spill;  // how far paths reach past the widget
    };
    const Case cases[] = {
        {"plain, inside", PATT_Plain(), colour, COLOR_Transparent, Rect{}, -2},
        {"plain, across the edges", PATT_Plain(), colour, COLOR_Transparent, Rect{}, 6},
        {"off colour of an empty bitmap", noBits, COLOR_Black, colour, Rect{}, -2},
        {"under a clip", PATT_Plain(), colour, COLOR_Transparent, Rect{20, 10, 30, 25}, -2},
    };
    const Rect widget{10, 20, 100, 80};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random random{7};
        Random noise{3};
        kit::CairoSurface surface(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) surface.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(noise.Next(1 << 24)));
        kit::CairoSurface plain = surface;
        kit::Port port([&] { return kit::PortTarget{surface.Get(), widget.x, widget.y, widget}; });
        port.SetPen(PEN_Invisible());
        port.SetPattern(c.pattern);
        port.SetColors(c.on, c.off);
        Rect clip = widget;
        if (!c.clip.Empty()) {
            port.ClipRect(c.clip);
            clip = kit::Intersect(widget, Rect{static_cast<std::int16_t>(c.clip.x + widget.x),
                                               static_cast<std::int16_t>(c.clip.y + widget.y), c.clip.w, c.clip.h});
        }
        for (int p = 0; p < 60; ++p) {
            const std::vector<Point> path = MeshLikePath(random, 1 + random.Next(80), 1 + random.Next(12), -c.spill - 2,
                                                         -c.spill - 2, widget.w + 2 * c.spill, widget.h + 2 * c.spill);
            port.Polygon(path.data(), static_cast<int>(path.size()), 0);
            CairoFill(plain, path, clip, Point{widget.x, widget.y}, red, green, blue);
        }
        if (!c.clip.Empty()) port.ClipEnd();
        EXPECT_TRUE(surface.SamePixels(plain)) << surface.CountDifferences(plain) << " pixels differ";
    }
    kit::Unref(noBits);
    kit::Unref(colour);
}

}  // namespace
