#include "kit/draw/Port.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/draw/CairoSurface.h"

namespace {

using kit::Point;
using kit::Rect;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// A 100 x 80 surface with a port for a widget at (10, 20) of size 60 x 40.
class PortTest : public testing::Test {
protected:
    PortTest() : surface(100, 80), port([this] { return Target(); }) { surface.Fill(kWhite); }

    kit::PortTarget Target() {
        return {surface.Get(), 10, 20, Rect{10, 20, 60, 40}};
    }

    // Fills the surface with a deterministic mix of colours.
    void Noise() {
        std::uint32_t seed = 12345;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                surface.SetPixel(x, y, 0xFF000000u | (seed >> 8));
            }
    }

    bool AnyPixelOutside(const Rect& keep, std::uint32_t background) const {
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (!kit::ContainsXY(keep, x, y) && surface.Pixel(x, y) != background) return true;
        return false;
    }

    kit::CairoSurface surface;
    kit::Port port;
};

TEST_F(PortTest, ClipRectOutsideAnswersFalseAndDrawsNothingUntilClipEnd) {
    port.SetPattern(PATT_Plain());
    EXPECT_FALSE(port.ClipRect(Rect{100, 100, 20, 20}));  // beyond the widget
    port.Rectangle(Rect{0, 0, 60, 40});
    port.Line(Point{0, 0}, Point{59, 39});
    EXPECT_FALSE(AnyPixelOutside(Rect{0, 0, 0, 0}, kWhite));
    // A nested push inside an empty clip stays empty.
    EXPECT_FALSE(port.ClipRect(Rect{0, 0, 60, 40}));
    port.ClipEnd();
    port.ClipEnd();
    port.Rectangle(Rect{0, 0, 60, 40});
    EXPECT_EQ(surface.Pixel(10, 20), kBlack);
    EXPECT_EQ(surface.Pixel(40, 40), kBlack);
}

TEST_F(PortTest, ClipsToIntersectionOfStackAndWidget) {
    port.SetPattern(PATT_Plain());
    ASSERT_TRUE(port.ClipRect(Rect{-5, -5, 20, 15}));  // partly outside the widget
    EXPECT_EQ(port.ClipBounds(), (Rect{0, 0, 15, 10}));
    ASSERT_TRUE(port.ClipRect(Rect{5, 5, 50, 50}));
    EXPECT_EQ(port.ClipBounds(), (Rect{5, 5, 10, 5}));
    port.Rectangle(Rect{-50, -50, 200, 200});
    EXPECT_FALSE(AnyPixelOutside(Rect{15, 25, 10, 5}, kWhite));
    EXPECT_EQ(surface.Pixel(15, 25), kBlack);
    EXPECT_EQ(surface.Pixel(24, 29), kBlack);
    port.ClipEnd();
    EXPECT_EQ(port.ClipBounds(), (Rect{0, 0, 15, 10}));
    port.ClipEnd();
    // Without clips, the widget's own area still bounds the drawing.
    port.Rectangle(Rect{-50, -50, 200, 200});
    EXPECT_FALSE(AnyPixelOutside(Rect{10, 20, 60, 40}, kWhite));
}

TEST_F(PortTest, UnionClipDrawsInEveryPart) {
    port.SetPattern(PATT_Plain());
    ASSERT_TRUE(port.ClipRects({Rect{0, 0, 5, 5}, Rect{0, 0, 0, 10}, Rect{50, 30, 10, 10}}));
    port.Rectangle(Rect{0, 0, 60, 40});
    EXPECT_EQ(surface.Pixel(12, 22), kBlack);
    EXPECT_EQ(surface.Pixel(65, 55), kBlack);
    EXPECT_EQ(surface.Pixel(30, 40), kWhite);
    port.ClipEnd();
}

TEST_F(PortTest, InvertingTwiceRestoresEveryPixel) {
    Noise();
    const kit::CairoSurface before = surface;
    port.SetColors(COLOR_Invert(COLOR_Transparent), COLOR_Transparent);
    port.SetPattern(PATT_Empty());
    port.SetPen(PEN_LoadById(2));
    const Point polygon[] = {{3, 2}, {50, 7}, {31, 35}, {8, 30}, {20, 15}};
    auto draw = [&] {
        port.Rectangle(Rect{4, 3, 41, 29});  // rubber band
        port.Polygon(polygon, 5, 0);
        port.Line(Point{0, 39}, Point{59, 0});
    };
    draw();
    EXPECT_GT(surface.CountDifferences(before), 100);
    draw();
    EXPECT_TRUE(surface.SamePixels(before));

    // Filled with a bitmap pattern and a thick pen, the same holds.
    port.SetPattern(PATT_LoadById(4));
    port.SetPen(PEN_LoadById(16));
    draw();
    EXPECT_GT(surface.CountDifferences(before), 100);
    draw();
    EXPECT_TRUE(surface.SamePixels(before));

    // An opaque off colour (grey) is no reason to keep pixels changed.
    kit::Color* grey = COLOR_LoadById(4);
    port.SetColors(COLOR_Invert(COLOR_Transparent), grey);
    kit::Unref(grey);
    draw();
    EXPECT_GT(surface.CountDifferences(before), 100);
    draw();
    EXPECT_TRUE(surface.SamePixels(before));
}

TEST_F(PortTest, InvertingFlipsEachPixelOnce) {
    port.SetColors(COLOR_Invert(COLOR_Transparent), COLOR_Transparent);
    port.SetPattern(PATT_Plain());
    port.Rectangle(Rect{0, 0, 10, 10});
    // Frame and fill overlap on the border, yet every pixel is black once.
    EXPECT_EQ(surface.Pixel(10, 20), kBlack);
    EXPECT_EQ(surface.Pixel(15, 25), kBlack);
    EXPECT_EQ(surface.Pixel(19, 29), kBlack);
    EXPECT_EQ(surface.Pixel(20, 30), kWhite);
}

TEST_F(PortTest, PolygonJoinsLastPointToFirstAndFillsWithPattern) {
    // An open triangle: the closing edge runs from (40, 30) back to (0, 0).
    const Point tri[] = {{0, 0}, {40, 0}, {40, 30}};
    struct Case {
        const char* name;
        kit::Pattern* pattern;
        bool inside;        // (30, 10) in the widget, inside the triangle
        bool checkered;     // the pixel right of it differs
    };
    const Case cases[] = {
        {"empty", PATT_Empty(), false, false},
        {"plain", PATT_Plain(), true, false},
        {"checker", PATT_LoadById(4), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.Fill(kWhite);
        port.SetPattern(c.pattern);
        port.Polygon(tri, 3, 0);
        // Closing edge: (20, 15) lies on the line from (40, 30) to (0, 0).
        EXPECT_EQ(surface.Pixel(10 + 20, 20 + 15), kBlack);
        EXPECT_EQ(surface.Pixel(10 + 40, 20 + 15), kBlack);  // the drawn side
        const bool a = surface.Pixel(10 + 30, 20 + 10) == kBlack;
        const bool b = surface.Pixel(10 + 31, 20 + 10) == kBlack;
        EXPECT_EQ(a || b, c.inside);
        EXPECT_EQ(a != b, c.checkered);
        EXPECT_EQ(surface.Pixel(10 + 10, 20 + 20), kWhite);  // outside the triangle
    }
    kit::Unref(cases[2].pattern);
}

// A bitmap without a set bit fills a polygon in the off colour, the pixels
// that painting the off colour through the polygon as a clip lights: for a
// path like a mesh layer's (many small triangles joined by legs to and from
// a common origin) and a plain triangle; it leaves the surface alone in a
// see-through off colour.
TEST_F(PortTest, ABitmapWithoutBitsFillsInTheOffColour) {
    std::uint32_t seed = 5;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - 5);
    };
    std::vector<Point> mesh;
    for (int i = 0; i < 250; ++i) {
        const Point a{next(70), next(50)};
        const auto near = [&] { return Point{static_cast<std::int16_t>(a.x + next(4) + 5), static_cast<std::int16_t>(a.y + next(4) + 5)}; };
        mesh.insert(mesh.end(), {a, near(), near(), a});
        if (mesh.size() > 5) mesh.push_back(mesh.front());
    }
    const std::vector<Point> triangle{{2, 3}, {50, 9}, {20, 37}};
    kit::Pattern* none = PATT_CreateBitmap({0, 0, 0, 0, 0, 0, 0, 0});
    kit::Color* paper = COLOR_Create();
    COLOR_SetRgb(paper, 0xF000, 0xE800, 0x9000);
    const std::vector<Point>* const shapes[] = {&mesh, &triangle};
    for (const std::vector<Point>* points : shapes) {
        for (kit::Color* off : {paper, COLOR_Transparent}) {
            Noise();
            const kit::CairoSurface before = surface;
            kit::CairoSurface painted = surface;
            if (off == paper) {
                cairo_t* cr = cairo_create(painted.Get());
                cairo_rectangle(cr, 10, 20, 60, 40);
                cairo_clip(cr);
                cairo_translate(cr, 10, 20);
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                cairo_move_to(cr, (*points)[0].x + 0.5, (*points)[0].y + 0.5);
                for (std::size_t i = 1; i < points->size(); ++i) cairo_line_to(cr, (*points)[i].x + 0.5, (*points)[i].y + 0.5);
                cairo_close_path(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
                cairo_set_source_rgb(cr, 0xF000 / 65535.0, 0xE800 / 65535.0, 0x9000 / 65535.0);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
            port.SetPen(PEN_Invisible());
            port.SetPattern(none);
            port.SetColors(COLOR_Black, off);
            port.Polygon(points->data(), static_cast<int>(points->size()), 0);
            EXPECT_EQ(surface.CountDifferences(before) > 0, off == paper);
            EXPECT_TRUE(surface.SamePixels(painted)) << surface.CountDifferences(painted) << " pixels differ";
        }
    }
    port.SetPen(nullptr);
    port.SetPattern(nullptr);
    kit::Unref(paper);
    kit::Unref(none);
}

// A path of closed parts (a mesh's elements of one colour in one call) is
// Cairo's even-odd fill of those parts, each closed on its own: written from
// Cairo's runs inside a clip of one rectangle, or by Cairo under a clip of
// two, in a plain pattern and in the off colour of a bitmap without bits.
// The parts: small scattered triangles and quadrilaterals, and a fan of thin
// triangles from one corner (elements along a narrow spike).
TEST_F(PortTest, APathOfPartsIsCairosFillOfItsParts) {
    std::uint32_t seed = 9;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - 5);
    };
    std::vector<Point> points;
    std::vector<int> counts;
    for (int i = 0; i < 120; ++i) {
        const Point a{next(66), next(46)};
        const int corners = 3 + i % 2;
        for (int k = 0; k < corners; ++k) {
            points.push_back(k == 0 ? a
                                    : Point{static_cast<std::int16_t>(a.x + next(5) + 5),
                                            static_cast<std::int16_t>(a.y + next(5) + 5)});
        }
        counts.push_back(corners);
    }
    for (int i = 0; i < 30; ++i) {
        points.insert(points.end(), {Point{2, 2}, Point{57, static_cast<std::int16_t>(30 + i / 3)},
                                     Point{57, static_cast<std::int16_t>(31 + i / 3)}});
        counts.push_back(3);
    }
    kit::Color* ink = COLOR_Create();
    COLOR_SetRgb(ink, 0x3000, 0x9000, 0xC000);
    kit::Pattern* none = PATT_CreateBitmap({0, 0, 0, 0, 0, 0, 0, 0});
    Noise();
    kit::CairoSurface painted = surface;
    {
        cairo_t* cr = cairo_create(painted.Get());
        cairo_rectangle(cr, 10, 20, 60, 40);
        cairo_clip(cr);
        cairo_translate(cr, 10, 20);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (std::size_t i = 0, at = 0; i < counts.size(); at += static_cast<std::size_t>(counts[i]), ++i) {
            cairo_move_to(cr, points[at].x + 0.5, points[at].y + 0.5);
            for (int k = 1; k < counts[i]; ++k) cairo_line_to(cr, points[at + k].x + 0.5, points[at + k].y + 0.5);
            cairo_close_path(cr);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgb(cr, 0x3000 / 65535.0, 0x9000 / 65535.0, 0xC000 / 65535.0);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    const kit::CairoSurface noise = surface;
    const struct {
        const char* name;
        kit::Pattern* pattern;
        std::vector<Rect> clip;
    } cases[] = {{"plain, one clip", PATT_Plain(), {Rect{0, 0, 60, 40}}},
                 {"plain, two clips", PATT_Plain(), {Rect{0, 0, 30, 40}, Rect{30, 0, 30, 40}}},
                 {"no bits, one clip", none, {Rect{0, 0, 60, 40}}},
                 {"no bits, two clips", none, {Rect{0, 0, 30, 40}, Rect{30, 0, 30, 40}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        surface = noise;
        port.SetPen(PEN_Invisible());
        port.SetPattern(c.pattern);
        port.SetColors(c.pattern == none ? COLOR_Black : ink, ink);
        ASSERT_TRUE(port.ClipRects(c.clip));
        port.PolygonPath(points.data(), counts.data(), static_cast<int>(counts.size()));
        port.ClipEnd();
        EXPECT_TRUE(surface.SamePixels(painted)) << surface.CountDifferences(painted) << " pixels differ";
    }
    port.SetPen(nullptr);
    port.SetPattern(nullptr);
    kit::Unref(none);
    kit::Unref(ink);
}

TEST_F(PortTest, LineDrawsBothEndsAndDashAlternates) {
    port.Line(Point{5, 5}, Point{14, 5});
    for (int x = 5; x <= 14; ++x) EXPECT_EQ(surface.Pixel(10 + x, 25), kBlack) << x;
    EXPECT_EQ(surface.Pixel(10 + 4, 25), kWhite);
    EXPECT_EQ(surface.Pixel(10 + 15, 25), kWhite);
    port.SetPen(PEN_LoadById(2));
    port.Line(Point{5, 10}, Point{14, 10});
    int on = 0;
    for (int x = 5; x <= 14; ++x) {
        const bool black = surface.Pixel(10 + x, 30) == kBlack;
        on += black;
        if (x > 5) {
            EXPECT_NE(black, surface.Pixel(10 + x - 1, 30) == kBlack) << x;
        }
    }
    EXPECT_EQ(on, 5);
}

// Many lines in one pass are the pixels of as many single lines: random
// lines, points (lines without length), lines drawn twice and both ways,
// with pens of one, two and three pixels and dashed, in a colour and in the
// inverting colour (where a line drawn twice restores its pixels).
TEST_F(PortTest, LinesAreThePixelsOfAsManyLines) {
    std::uint32_t seed = 7;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - 5);
    };
    // Long lines, and short ones as a mesh finer than the pixels has them
    // (rows, columns, diagonals and others) or a little coarser, some across
    // the widget's edges.
    std::vector<Point> ends;
    for (int i = 0; i < 1200; ++i) {
        const Point a{next(70), next(50)};
        const Point shortly{static_cast<std::int16_t>(a.x + next(7) + 2), static_cast<std::int16_t>(a.y + next(7) + 2)};
        // Up to nine pixels apart each way, at any slope.
        const Point middling{static_cast<std::int16_t>(a.x + next(19) - 4), static_cast<std::int16_t>(a.y + next(19) - 4)};
        const Point b = i % 7 == 0 ? a : i % 2 == 0 ? shortly : i % 3 == 0 ? middling : Point{next(70), next(50)};
        ends.push_back(a);
        ends.push_back(b);
        if (i % 11 == 0) {
            ends.push_back(b);
            ends.push_back(a);
        }
    }
    kit::Color* red = COLOR_Create();
    COLOR_SetRgb(red, 0xC800, 0x1E00, 0x2800);
    kit::Pen* thick = PEN_Create(3, {});
    struct Case {
        const char* name;
        kit::Pen* pen;
        kit::Color* on;
    };
    const Case cases[] = {
        {"solid", PEN_Solid(), red},         {"two pixels", PEN_Solid2(), red},
        {"three pixels", thick, red}, {"dashed", PEN_LoadById(2), red},
        {"inverting", PEN_Solid(), COLOR_Invert(COLOR_Transparent)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Noise();
        const kit::CairoSurface before = surface;
        kit::CairoSurface single = surface;
        kit::CairoSurface& batched = surface;
        kit::Port one([&] { return kit::PortTarget{single.Get(), 10, 20, Rect{10, 20, 60, 40}}; });
        for (kit::Port* p : {&one, &port}) {
            p->SetPen(c.pen);
            p->SetColors(c.on, COLOR_Transparent);
        }
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) one.Line(ends[i], ends[i + 1]);
        port.Lines(ends.data(), static_cast<int>(ends.size() / 2));
        EXPECT_GT(batched.CountDifferences(before), 500);
        EXPECT_TRUE(batched.SamePixels(single)) << batched.CountDifferences(single) << " pixels differ";
        one.SetPen(nullptr);
        port.SetPen(nullptr);
    }
    kit::Unref(thick);
    kit::Unref(red);
}

// Many polygons in one pass are the pixels of as many single polygons:
// triangles smaller than a few pixels (closed by their first point, as a
// layer draws them, and open), larger ones, thin and flat ones, some across
// the widget's edges or wholly outside it; filled plain or with a bitmap,
// framed or not, in a colour and in the inverting colour.
TEST_F(PortTest, PolygonsAreThePixelsOfAsManyPolygons) {
    std::uint32_t seed = 11;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - 5);
    };
    std::vector<Point> points;
    std::vector<int> counts;
    for (int i = 0; i < 900; ++i) {
        const Point a{next(70), next(50)};
        const int reach = i % 5 == 0 ? 40 : 4;
        const auto near = [&] {
            return Point{static_cast<std::int16_t>(a.x + next(reach) + 5), static_cast<std::int16_t>(a.y + next(reach) + 5)};
        };
        const Point b = near();
        const Point c = i % 9 == 0 ? b : near();
        points.insert(points.end(), {a, b, c});
        if (i % 4 != 0) points.push_back(a);
        counts.push_back(i % 4 != 0 ? 4 : 3);
    }
    // Thin spikes outside each edge, their sharp ends 1 to 14 pixels off,
    // whose frames' miters reach towards the visible part, and polygons far
    // outside it.
    const auto at = [](int x, int y) { return Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; };
    for (int d = 1; d <= 14; ++d) {
        points.insert(points.end(), {at(-d, 10 + d), at(-d - 30, 11 + d), at(-d - 30, 12 + d), at(-d, 10 + d)});
        points.insert(points.end(), {at(60 + d, 12 + d), at(90 + d, 13 + d), at(90 + d, 11 + d), at(60 + d, 12 + d)});
        points.insert(points.end(), {at(3 * d, -d), at(3 * d + 1, -d - 30), at(3 * d + 2, -d - 30), at(3 * d, -d)});
        points.insert(points.end(), {at(3 * d, 40 + d), at(3 * d + 2, 70 + d), at(3 * d + 1, 70 + d), at(3 * d, 40 + d)});
        counts.insert(counts.end(), {4, 4, 4, 4});
    }
    points.insert(points.end(), {at(300, 300), at(340, 300), at(300, 340), at(-300, -300), at(-260, -300), at(-300, -260)});
    counts.insert(counts.end(), {3, 3});
    kit::Color* blue = COLOR_Create();
    COLOR_SetRgb(blue, 0x2000, 0x4000, 0xC000);
    struct Case {
        const char* name;
        kit::Pen* pen;
        kit::Pattern* pattern;
        kit::Color* on;
    };
    const Case cases[] = {
        {"plain, framed", PEN_Solid(), PATT_Plain(), blue},
        {"plain, not framed", PEN_Invisible(), PATT_Plain(), blue},
        {"two-pixel frame", PEN_Solid2(), PATT_Plain(), blue},
        {"dashed frame", PEN_LoadById(2), PATT_Plain(), blue},
        {"bitmap", PEN_Solid(), PATT_LoadById(4), blue},
        {"frame only", PEN_Solid(), PATT_Empty(), blue},
        {"inverting", PEN_Solid(), PATT_Plain(), COLOR_Invert(COLOR_Transparent)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Noise();
        const kit::CairoSurface before = surface;
        kit::CairoSurface single = surface;
        kit::Port one([&] { return kit::PortTarget{single.Get(), 10, 20, Rect{10, 20, 60, 40}}; });
        for (kit::Port* p : {&one, &port}) {
            p->SetPen(c.pen);
            p->SetPattern(c.pattern);
            p->SetColors(c.on, COLOR_Transparent);
        }
        for (std::size_t i = 0, at = 0; i < counts.size(); at += static_cast<std::size_t>(counts[i]), ++i) {
            one.Polygon(points.data() + at, counts[i], 0);
        }
        port.Polygons(points.data(), counts.data(), static_cast<int>(counts.size()));
        EXPECT_GT(surface.CountDifferences(before), 500);
        EXPECT_TRUE(surface.SamePixels(single)) << surface.CountDifferences(single) << " pixels differ";
        for (kit::Port* p : {&one, &port}) {
            p->SetPen(nullptr);
            p->SetPattern(nullptr);
        }
    }
    kit::Unref(cases[4].pattern);
    kit::Unref(blue);
}

// A part of a drawing drawn again under a clip is the same part of the
// whole drawing: random polygons (triangles, quadrilaterals, self-crossing
// ones, many reaching past the widget's edges), framed with pens of one,
// two and three pixels, solid and dashed, drawn one by one and in one pass,
// under random clips of one and of two rectangles (narrow strips, single
// pixels, clips holding the whole polygon); pixels outside the clip stay.
TEST_F(PortTest, APartDrawnUnderAClipIsThatPartOfTheWholeDrawing) {
    std::uint32_t seed = 29;
    const auto next = [&](int from, int to) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(from + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(to - from + 1)));
    };
    kit::Pen* thick3 = PEN_Create(3, {});
    kit::Color* green = COLOR_Create();
    COLOR_SetRgb(green, 0x1000, 0xA000, 0x3000);
    struct Case {
        const char* name;
        kit::Pen* pen;
        kit::Pattern* pattern;
        bool onePass;
    };
    const Case cases[] = {
        {"one pixel, frame only", PEN_Solid(), PATT_Empty(), false},
        {"one pixel, filled", PEN_Solid(), PATT_Plain(), false},
        {"one pixel, filled, one pass", PEN_Solid(), PATT_Plain(), true},
        {"not framed, one pass", PEN_Invisible(), PATT_Plain(), true},
        {"two pixels", PEN_Solid2(), PATT_Plain(), false},
        {"two pixels, one pass", PEN_Solid2(), PATT_Plain(), true},
        {"three pixels", thick3, PATT_Empty(), false},
        {"dashed", PEN_LoadById(2), PATT_Empty(), false},
    };
    kit::CairoSurface whole(100, 80);
    kit::Port wholePort([&] { return kit::PortTarget{whole.Get(), 10, 20, Rect{10, 20, 60, 40}}; });
    long outside = 0;
    for (const Case& c : cases) {
        for (kit::Port* p : {&wholePort, &port}) {
            p->SetPen(c.pen);
            p->SetPattern(c.pattern);
            p->SetColors(green, COLOR_White);
        }
        for (int trial = 0; trial < 150; ++trial) {
            const int corners = trial % 3 == 0 ? 5 : 3 + trial % 2;
            const int spread = trial % 4 == 0 ? 90 : 30;
            std::vector<Point> points;
            const int cx = next(-10, 70);
            const int cy = next(-10, 50);
            for (int k = 0; k < corners; ++k) {
                points.push_back(Point{static_cast<std::int16_t>(cx + next(-spread, spread)),
                                       static_cast<std::int16_t>(cy + next(-spread, spread))});
            }
            std::vector<Rect> clip{Rect{next(-5, 58), next(-5, 38), next(1, 12), next(1, 12)}};
            if (trial % 5 == 1) clip[0] = Rect{next(0, 59), -5, 1, 60};            // a one-pixel column
            if (trial % 5 == 2) clip.push_back(Rect{next(0, 50), next(0, 30), 9, 7});  // two rectangles
            if (trial % 7 == 3) clip[0] = Rect{-20, -20, 100, 80};                // everything
            whole.Fill(kWhite);
            surface.Fill(kWhite);
            const int count = static_cast<int>(points.size());
            if (c.onePass) {
                wholePort.Polygons(points.data(), &count, 1);
                port.ClipRects(clip);
                port.Polygons(points.data(), &count, 1);
            } else {
                wholePort.Polygon(points.data(), count, 0);
                port.ClipRects(clip);
                port.Polygon(points.data(), count, 0);
            }
            port.ClipEnd();
            long differs = 0;
            for (int y = 0; y < surface.Height(); ++y) {
                for (int x = 0; x < surface.Width(); ++x) {
                    bool inClip = false;
                    for (const Rect& r : clip) inClip = inClip || kit::ContainsXY(kit::Offset(r, 10, 20), x, y);
                    inClip = inClip && kit::ContainsXY(Rect{10, 20, 60, 40}, x, y);
                    if (!inClip) outside += surface.Pixel(x, y) != kWhite;
                    else differs += surface.Pixel(x, y) != whole.Pixel(x, y);
                }
            }
            if (differs != 0) {
                ADD_FAILURE() << c.name << ", trial " << trial << ": " << differs << " pixels differ";
            }
        }
        for (kit::Port* p : {&wholePort, &port}) {
            p->SetPen(nullptr);
            p->SetPattern(nullptr);
        }
    }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the clip";
    kit::Unref(cases[7].pen);
    kit::Unref(thick3);
    kit::Unref(green);
}

TEST_F(PortTest, RectFramesInsideItsBoxAndFillsInOnOverOff) {
    port.Rectangle(Rect{0, 0, 10, 6});
    EXPECT_EQ(surface.Pixel(10, 20), kBlack);
    EXPECT_EQ(surface.Pixel(19, 25), kBlack);
    EXPECT_EQ(surface.Pixel(20, 26), kWhite);
    EXPECT_EQ(surface.Pixel(14, 23), kWhite);  // hollow with the empty pattern
    kit::Color* red = COLOR_LoadById(5);
    kit::Color* blue = COLOR_LoadById(7);
    port.SetColors(red, blue);
    port.SetPattern(PATT_LoadById(4));
    port.Rectangle(Rect{20, 0, 10, 10});
    const std::uint32_t a = surface.Pixel(10 + 24, 24), b = surface.Pixel(10 + 25, 24);
    EXPECT_TRUE((a == 0xFFFF0000 && b == 0xFF0000FF) || (a == 0xFF0000FF && b == 0xFFFF0000));
    // With a transparent off colour the clear bits keep what was there.
    port.SetColors(red, COLOR_Transparent);
    port.Rectangle(Rect{40, 0, 10, 10});
    const std::uint32_t c = surface.Pixel(10 + 44, 24), d = surface.Pixel(10 + 45, 24);
    EXPECT_TRUE((c == 0xFFFF0000 && d == kWhite) || (c == kWhite && d == 0xFFFF0000));
    kit::Unref(red);
    kit::Unref(blue);
}

TEST_F(PortTest, DrawingStateHoldsReferences) {
    kit::Color* c = COLOR_Create();
    COLOR_SetRgb(c, 0xFFFF, 0, 0);
    port.SetColors(c, COLOR_Transparent);
    kit::Unref(c);  // the port keeps it alive
    EXPECT_EQ(port.GetOnColor()->Red(), 0xFFFF);
    port.FillRect(Rect{0, 0, 2, 2});
    EXPECT_EQ(surface.Pixel(10, 20), 0xFFFF0000u);
    port.SetColors(COLOR_Black, COLOR_White);  // gives the last reference back
}

TEST_F(PortTest, TextIsMeasuredAndPlacedByFlags) {
    const std::int16_t one = port.TextWidth("M");
    const std::int16_t three = port.TextWidth("MMM");
    EXPECT_GT(one, 2);
    EXPECT_NEAR(three, 3 * one, 2);
    const kit::TextExtent ext = port.MultiLineTextExtent("MMM\nM");
    EXPECT_EQ(ext.w, three);
    std::int16_t a, d, l;
    FONT_QuerySize(port.GetFont(), &a, &d, &l);
    EXPECT_EQ(ext.h, 2 * (a + d + l));

    port.SetColors(COLOR_Black, COLOR_Transparent);
    port.MultiLineText("MMM", Rect{0, 0, 60, 40}, kit::kTextCenter | kit::kTextMiddle);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.Pixel(x, y) != kWhite) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // Centred in the widget at (10, 20, 60, 40), within a pixel or two.
    EXPECT_NEAR((minX + maxX) / 2.0, 40, 2);
    EXPECT_NEAR((minY + maxY) / 2.0, 40, 3);
}

// Text that is not UTF-8 (a Latin-1 name from an older file, a typed key)
// is shown as Latin-1; Cairo, given it as it is, drew and measured nothing
// more for the rest of the session.
TEST_F(PortTest, TextThatIsNotUtf8IsShownAsLatin1AndBreaksNothingAfter) {
    const std::int16_t before = port.TextWidth("MMM");
    const std::int16_t latin1 = port.TextWidth("Br\xfc" "cke");
    EXPECT_GT(latin1, 0);
    EXPECT_EQ(latin1, port.TextWidth("Br\xc3\xbc" "cke"));
    EXPECT_EQ(port.TextWidth("MMM"), before);

    port.SetColors(COLOR_Black, COLOR_Transparent);
    port.MultiLineText("\xc4" "pfel \xb0" "C", Rect{0, 0, 60, 40}, kit::kTextCenter | kit::kTextMiddle);
    EXPECT_TRUE(AnyPixelOutside(Rect{0, 0, 0, 0}, kWhite));
    EXPECT_EQ(port.TextWidth("MMM"), before);
}

TEST_F(PortTest, TargetWithoutSurfaceDrawsNothing) {
    kit::Port hidden([] { return kit::PortTarget{}; });
    EXPECT_FALSE(hidden.ClipRect(Rect{0, 0, 10, 10}));
    hidden.ClipEnd();
    hidden.FillRect(Rect{0, 0, 10, 10});  // no crash, nothing to draw on
    EXPECT_FALSE(AnyPixelOutside(Rect{0, 0, 0, 0}, kWhite));
}

}  // namespace

namespace {

TEST_F(PortTest, EllipseAndArcStayInsideTheirBox) {
    port.SetPattern(PATT_Plain());
    port.Ellipse(Rect{0, 0, 20, 10});
    EXPECT_EQ(surface.Pixel(10 + 10, 20 + 5), kBlack);  // centre filled
    EXPECT_EQ(surface.Pixel(10 + 0, 20 + 0), kWhite);   // corner left alone
    EXPECT_FALSE(AnyPixelOutside(Rect{10, 20, 20, 10}, kWhite));
    surface.Fill(kWhite);
    port.Arc(Rect{0, 0, 21, 21}, 0, 90);  // the upper right quarter
    EXPECT_EQ(surface.Pixel(10 + 5, 20 + 15), kWhite);
    bool upperRight = false;
    for (int y = 0; y < 11; ++y)
        for (int x = 10; x < 21; ++x) upperRight |= surface.Pixel(10 + x, 20 + y) == kBlack;
    EXPECT_TRUE(upperRight);
    EXPECT_FALSE(AnyPixelOutside(Rect{10 + 10, 20, 11, 11}, kWhite));
}

TEST_F(PortTest, IconsMirrorByScanFlagsAndImagesStretch) {
    kit::Icon* icon = ICON_Create();
    kit::Image image;
    image.pixels = kit::CairoSurface(2, 1);
    image.pixels.SetPixel(0, 0, 0xFFFF0000);
    image.pixels.SetPixel(1, 0, 0xFF0000FF);
    ICON_SetResImage(icon, &image);
    port.DrawIcon(icon, Point{0, 0});
    EXPECT_EQ(surface.Pixel(10, 20), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(11, 20), 0xFF0000FFu);
    IMAGE_SetScanFlags(ICON_GetVolImage(icon), kit::kScanMirrorX);
    port.DrawIcon(icon, Point{0, 2});
    EXPECT_EQ(surface.Pixel(10, 22), 0xFF0000FFu);
    EXPECT_EQ(surface.Pixel(11, 22), 0xFFFF0000u);
    icon->Unref();

    port.DrawImage(&image, Rect{0, 10, 8, 4});
    EXPECT_EQ(surface.Pixel(10 + 0, 20 + 10), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(10 + 7, 20 + 13), 0xFF0000FFu);
    EXPECT_FALSE(AnyPixelOutside(Rect{10, 20, 8, 14}, kWhite));
}

}  // namespace
