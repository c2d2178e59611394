#include "infolayers/dxf/ADXFConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/infolayers/dxf/DXFTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

namespace {

using namespace dxftest;

constexpr double kDegrees = 0.017453292519943295;

Groups Arc(double start, double end, double radius = 10.0) {
    return {{0, "ARC"},  {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, std::to_string(radius)},
            {50, std::to_string(start)}, {51, std::to_string(end)}};
}

Groups Circle(double radius) {
    return {{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, std::to_string(radius)}};
}

// --- Stepping circles and arcs ---

struct ArcCase {
    const char* name;
    Groups entity;
    double step;
    std::size_t points;
    double firstAngle;  // degrees
    double lastAngle;
};

TEST(DXFStepping, CirclesAndArcsGetTheirNumberOfPoints) {
    const ArcCase cases[] = {
        {"full circle", Circle(10.0), 18.0, 21, 0.0, 0.0},
        {"quarter arc", Arc(0.0, 90.0), 18.0, 6, 0.0, 90.0},
        {"arc through 0", Arc(350.0, 10.0), 18.0, 4, 350.0, 10.0},
        {"equal angles", Arc(40.0, 40.0), 18.0, 21, 40.0, 40.0},
        {"very flat arc", Arc(10.0, 10.5), 18.0, 4, 10.0, 10.5},
        {"step 0 held to half a degree", Circle(10.0), 0.0, 721, 0.0, 0.0},
        {"step past 90 held to 90", Circle(10.0), 400.0, 5, 0.0, 0.0},
        {"sweep past a turn", Arc(10.0, 730.0), 18.0, 21, 10.0, 10.0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(Entities(c.entity), false, c.step);
        ASSERT_TRUE(converted.complete);
        const std::vector<PlainObject> objects = ReadPlain(converted.text);
        ASSERT_EQ(objects.size(), 1u);
        const PlainObject& object = objects[0];
        ASSERT_EQ(object.points.size(), c.points);
        const double cx = c.entity[0].second == "CIRCLE" ? 1.0 : 0.0;
        const double cy = c.entity[0].second == "CIRCLE" ? 2.0 : 0.0;
        const double r = 10.0;
        EXPECT_NEAR(object.points.front().first, cx + r * std::cos(c.firstAngle * kDegrees), 1e-12);
        EXPECT_NEAR(object.points.front().second, cy + r * std::sin(c.firstAngle * kDegrees), 1e-12);
        EXPECT_NEAR(object.points.back().first, cx + r * std::cos(c.lastAngle * kDegrees), 1e-9);
        EXPECT_NEAR(object.points.back().second, cy + r * std::sin(c.lastAngle * kDegrees), 1e-9);
        // Every point lies on the circle, at equal steps.
        for (const auto& [x, y] : object.points) EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 1e-9);
    }
}

// An arc inside an insertion that mirrors or turns it keeps the steps of
// its drawn sweep, whatever rounding the carried angles took.
TEST(DXFStepping, ArcsInsideTurnedAndMirroredInsertionsKeepTheirSteps) {
    const struct Case {
        const char* name;
        Groups entity;
        std::size_t points;
    } cases[] = {
        {"quarter arc", Arc(0.0, 90.0), 6},
        {"equal angles", Arc(40.0, 40.0), 21},
        {"arc through 0", Arc(350.0, 10.0), 4},
        {"circle", Circle(10.0), 21},
    };
    const struct Insertion {
        const char* name;
        double scaleX, scaleY, rotation;
    } insertions[] = {
        {"as drawn", 1, 1, 0}, {"mirrored", -1, 1, 0}, {"mirrored and turned", -1, 1, 30},
        {"turned", 2, 2, 117}, {"upside down", 1, -1, 250},
    };
    for (const Case& c : cases) {
        for (const Insertion& in : insertions) {
            SCOPED_TRACE(std::string(c.name) + ", " + in.name);
            Groups insert = Insert("A", 5, 5);
            insert.insert(insert.end(), {{41, std::to_string(in.scaleX)},
                                         {42, std::to_string(in.scaleY)},
                                         {50, std::to_string(in.rotation)}});
            const Converted converted =
                Convert(Text(BlocksSection({{"A", 0, 0, c.entity}}) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
                             insert + Groups{{0, "ENDSEC"}, {0, "EOF"}}),
                        false);
            ASSERT_TRUE(converted.complete);
            const std::vector<PlainObject> objects = ReadPlain(converted.text);
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(objects[0].points.size(), c.points);
        }
    }
    EXPECT_EQ(ADXFConverter::StepCount(89.99999999999999, 18.0), 5);
    EXPECT_EQ(ADXFConverter::StepCount(89.9, 18.0), 4);
}

TEST(DXFStepping, ACircleWithoutRadiusWritesNothingPlainAndOnlyItsColourSectioned) {
    const Groups circle = {{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}, {62, "4"}};
    EXPECT_EQ(Convert(Entities(circle), false).text, "\n");
    EXPECT_EQ(Convert(Entities(circle), true).text,
              "%%BEGIN CIRCLE\n\n4\n\n%%END CIRCLE\n\n%%BEGIN EOF\n\n%%END EOF\n");
    const Groups arc = {{0, "ARC"}, {8, "0"}, {50, "0"}, {51, "90"}};
    EXPECT_EQ(Convert(Entities(arc), true).text, "%%BEGIN ARC\n%%END ARC\n\n%%BEGIN EOF\n\n%%END EOF\n");
}

// --- Polylines ---

Groups Polyline(int flags, const std::vector<std::pair<double, double>>& vertices,
                const std::vector<int>& vertexFlags = {}) {
    Groups groups = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "2.5"},
                     {70, std::to_string(flags)}};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        groups.insert(groups.end(), {{0, "VERTEX"},
                                     {8, "0"},
                                     {10, std::to_string(vertices[i].first)},
                                     {20, std::to_string(vertices[i].second)},
                                     {30, "0"}});
        if (i < vertexFlags.size()) groups.push_back({70, std::to_string(vertexFlags[i])});
    }
    groups.insert(groups.end(), {{0, "SEQEND"}, {8, "0"}});
    return groups;
}

TEST(DXFPolyline, VerticesAreWrittenOnceAndClosedRingsEndOnTheirFirstPoint) {
    struct Case {
        const char* name;
        Groups entity;
        const char* plain;
    } cases[] = {
        {"closed, last repeats first", Polyline(1, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}),
         "4 2.5\n0 0\n4 0\n4 3\n0 0\n\n"},
        {"closed, last differs", Polyline(1, {{0, 0}, {4, 0}, {4, 3}}), "4 2.5\n0 0\n4 0\n4 3\n0 0\n\n"},
        {"open", Polyline(0, {{0, 0}, {4, 0}, {4, 3}}), "3 2.5\n0 0\n4 0\n4 3\n\n"},
        {"duplicates once", Polyline(0, {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {2, 0}}), "3 2.5\n0 0\n1 1\n2 0\n\n"},
        {"first vertex at (-1, -1)", Polyline(0, {{-1, -1}, {2, 2}}), "2 2.5\n-1 -1\n2 2\n\n"},
        {"curve-fit vertices dropped", Polyline(2, {{0, 0}, {1, 5}, {2, 0}}, {0, 2, 0}), "2 2.5\n0 0\n2 0\n\n"},
        {"spline frame dropped", Polyline(4, {{0, 0}, {1, 5}, {2, 0}}, {16, 8, 8}), "2 2.5\n1 5\n2 0\n\n"},
        {"curve-fit flags of an unfitted line kept", Polyline(0, {{0, 0}, {1, 5}}, {2, 16}),
         "2 2.5\n0 0\n1 5\n\n"},
        {"no vertices", Polyline(1, {}), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(Entities(c.entity), false);
        EXPECT_TRUE(converted.complete);
        EXPECT_EQ(converted.text, c.plain);
        EXPECT_EQ(converted.objects, 1);
    }
    EXPECT_EQ(Convert(Entities(Polyline(1, {})), true).text,
              "%%BEGIN POLYGON\n%%END POLYGON\n\n%%BEGIN EOF\n\n%%END EOF\n");
}

Groups LwPolyline(int flags, const std::vector<std::vector<double>>& vertices) {
    Groups groups = {{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices.size())}, {70, std::to_string(flags)},
                     {38, "2.5"}, {43, "0.3"}};
    for (const std::vector<double>& v : vertices) {
        groups.push_back({10, std::to_string(v[0])});
        if (v.size() > 1) groups.push_back({20, std::to_string(v[1])});
        if (v.size() > 2) groups.push_back({42, std::to_string(v[2])});
        groups.push_back({40, "0.5"});
    }
    return groups;
}

TEST(DXFPolyline, LightPolylinesAreReadAsPolylines) {
    struct Case {
        const char* name;
        Groups entity;
        const char* plain;
    } cases[] = {
        {"open", LwPolyline(0, {{0, 0}, {4, 0}, {4, 3}}), "3 2.5\n0 0\n4 0\n4 3\n\n"},
        {"closed", LwPolyline(1, {{0, 0}, {4, 0}, {4, 3}}), "4 2.5\n0 0\n4 0\n4 3\n0 0\n\n"},
        {"closed, last repeats first", LwPolyline(129, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}),
         "4 2.5\n0 0\n4 0\n4 3\n0 0\n\n"},
        {"duplicates once", LwPolyline(0, {{0, 0}, {1, 1}, {1, 1}, {2, 0}}), "3 2.5\n0 0\n1 1\n2 0\n\n"},
        {"a vertex without y left out", LwPolyline(0, {{0, 0}, {7}, {2, 0}}), "2 2.5\n0 0\n2 0\n\n"},
        {"no vertices", LwPolyline(1, {}), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(Entities(c.entity + Line(9, 9, 8, 8)), false);
        EXPECT_TRUE(converted.complete);
        const std::string plain = c.plain;
        EXPECT_EQ(converted.text, plain.substr(0, plain.size() - 1) + "2 0\n9 9\n8 8\n\n\n");
        EXPECT_EQ(converted.objects, 2) << "the entity after it follows";
    }
    EXPECT_EQ(Convert(Entities(LwPolyline(0, {{1, 2}, {3, 4}}) + Groups{{62, "3"}}), true).text,
              "%%BEGIN POLYGON\n2 2.5\n1 2\n3 4\n\n3\n%%END POLYGON\n\n%%BEGIN EOF\n\n%%END EOF\n");
}

// A side with a bulge is an arc, stepped like ARC entities: a bulge of 1
// on a 10-unit side is a half circle whose middle lies 5 off the side.
TEST(DXFPolyline, CurvedSidesAreSteppedArcsInBothKindsOfPolyline) {
    Groups polyline = Polyline(0, {{0, 0}, {10, 0}, {10, 10}});
    // The bulge goes with the first vertex (the side from it to the next).
    polyline.insert(polyline.begin() + 12, {42, "1"});
    for (const Groups& entity : {LwPolyline(0, {{0, 0, 1}, {10, 0}, {10, 10}}), polyline}) {
        SCOPED_TRACE(entity[0].second);
        const Converted converted = Convert(Entities(entity), false);
        ASSERT_TRUE(converted.complete);
        const std::vector<PlainObject> objects = ReadPlain(converted.text);
        ASSERT_EQ(objects.size(), 1u);
        const auto& points = objects[0].points;
        // 10 steps of 18 degrees along the half circle, then the straight side.
        ASSERT_EQ(points.size(), 12u);
        EXPECT_EQ(points.front(), (std::pair<double, double>(0, 0)));
        EXPECT_EQ(points[10], (std::pair<double, double>(10, 0)));
        EXPECT_EQ(points[11], (std::pair<double, double>(10, 10)));
        for (std::size_t i = 0; i <= 10; ++i) {
            EXPECT_NEAR(std::hypot(points[i].first - 5.0, points[i].second), 5.0, 1e-12) << i;
        }
        // Counter-clockwise from (0, 0): below the side.
        EXPECT_NEAR(points[5].first, 5.0, 1e-12);
        EXPECT_NEAR(points[5].second, -5.0, 1e-12);
    }
}

// The pieces that ezdxf makes of a polyline or of a hatch's boundary path
// (LINE x0 y0 x1 y1, or ARC cx cy r x0 y0 x1 y1 sweep) against the points
// of one object: every point on its piece, each arc in the steps of its
// sweep, and no point left over.
void ExpectPieces(const std::vector<std::pair<double, double>>& points, std::istream& expected, int pieces) {
    constexpr double tolerance = 1e-9;
    auto same = [&](const std::pair<double, double>& p, double x, double y) {
        return std::fabs(p.first - x) < tolerance && std::fabs(p.second - y) < tolerance;
    };
    std::size_t at = 0;
    for (int p = 0; p < pieces; ++p) {
        std::string kind;
        expected >> kind;
        ASSERT_LT(at, points.size());
        if (kind == "LINE") {
            double x0, y0, x1, y1;
            expected >> x0 >> y0 >> x1 >> y1;
            ASSERT_TRUE(same(points[at], x0, y0)) << p;
            ASSERT_LT(at + 1, points.size());
            EXPECT_TRUE(same(points[++at], x1, y1)) << p;
            continue;
        }
        ASSERT_EQ(kind, "ARC");
        double cx, cy, r, x0, y0, x1, y1, sweep;
        expected >> cx >> cy >> r >> x0 >> y0 >> x1 >> y1 >> sweep;
        // The arc runs the object's way, whichever end ezdxf starts at.
        if (!same(points[at], x0, y0)) std::swap(x0, x1), std::swap(y0, y1);
        ASSERT_TRUE(same(points[at], x0, y0)) << p;
        const std::size_t steps = static_cast<std::size_t>(std::max(ADXFConverter::StepCount(sweep, 18.0), 3));
        ASSERT_LT(at + steps, points.size()) << p;
        for (std::size_t k = 1; k <= steps; ++k) {
            EXPECT_NEAR(std::hypot(points[at + k].first - cx, points[at + k].second - cy), r, tolerance) << k;
        }
        at += steps;
        EXPECT_TRUE(same(points[at], x1, y1)) << p;
    }
    EXPECT_EQ(at + 1, points.size());
}

std::vector<PlainObject> ConvertStored(const std::string& name, std::string* unconverted = nullptr) {
    std::ifstream drawing(testsupport::DataPath("infolayers/dxf/" + name), std::ios::binary);
    EXPECT_TRUE(drawing) << name;
    ADXFConverter converter(drawing, false, 18.0);
    converter.Convert();
    EXPECT_TRUE(converter.Complete()) << name;
    if (unconverted != nullptr) *unconverted = converter.UnconvertedText();
    return ReadPlain(converter.Text());
}

// Drawings of curves written by ezdxf, against the lines and arcs that
// ezdxf itself makes of each polyline: light and older polylines with
// curved sides, as drawn, inside a mirrored and turned block, and turned
// over (extrusion (0, 0, -1)) with an elevation.
TEST(DXFPolyline, CurvedPolylinesFollowThePiecesThatEzdxfMakes) {
    const struct Case {
        const char* drawing;
        const char* expected;
        std::size_t polylines;
        const char* unconverted;
    } cases[] = {
        {"curves.dxf", "curves.expected", 4,
         "1 SPLINE, 1 ELLIPSE, 1 3DFACE and 1 MTEXT entities were not imported"},
        {"object-curves.dxf", "object-curves.expected", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawing);
        std::string unconverted;
        const std::vector<PlainObject> objects = ConvertStored(c.drawing, &unconverted);
        EXPECT_EQ(unconverted, c.unconverted);
        std::ifstream expected(testsupport::DataPath(std::string("infolayers/dxf/") + c.expected));
        std::string word;
        std::size_t index = 0;
        for (int pieces = 0; expected >> word >> pieces; ++index) {
            ASSERT_EQ(word, "POLYLINE");
            SCOPED_TRACE("polyline " + std::to_string(index));
            ASSERT_LT(index, objects.size());
            ExpectPieces(objects[index].points, expected, pieces);
        }
        EXPECT_EQ(index, c.polylines);
    }
}

// --- Colours ---

TEST(DXFColors, ColoursComeFromTheEntityOrItsLayerHeldToTen) {
    const Groups tables = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},  {2, "LTYPE"},   {70, "1"},
                           {0, "LTYPE"},   {2, "DASHED"}, {70, "0"},     {62, "9"},      {0, "ENDTAB"},
                           {0, "TABLE"},   {2, "LAYER"},  {70, "3"},     {0, "LAYER"},   {2, "Walls"},
                           {70, "0"},      {62, "3"},     {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "Plain"},
                           {70, "0"},      {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "Hidden"}, {70, "0"},
                           {62, "-6"},     {0, "ENDTAB"}, {0, "ENDSEC"}};
    struct Case {
        const char* layer;
        const char* color;  // null: no group 62
        const char* written;
    } cases[] = {
        {"Walls", "256", "3"}, {"Walls", nullptr, "3"}, {"Walls", "7", "7"},  {"Walls", "250", "10"},
        {"Walls", "-12", "10"}, {"Walls", "-5", "5"},   {"Plain", "256", "0"}, {"Hidden", "256", "6"},
        {"Unknown", "256", "0"}, {"DASHED", "256", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + (c.color != nullptr ? c.color : "none"));
        Groups point = {{0, "POINT"}, {8, c.layer}, {10, "1.5"}, {20, "2"}, {30, "0"}};
        if (c.color != nullptr) point.push_back({62, c.color});
        Groups all = tables;
        all.insert(all.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
        all.insert(all.end(), point.begin(), point.end());
        all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
        const Converted converted = Convert(Text(all), true);
        EXPECT_EQ(converted.text, std::string("%%BEGIN POINT\n1.5 2 0\n\n") + c.written +
                                      "\n\n%%END POINT\n\n%%BEGIN EOF\n\n%%END EOF\n");
    }
}

// --- Texts and markers ---

TEST(DXFText, TextIsSectionedOnlyAndPlainTextDropsIt) {
    const Groups text = {{0, "TEXT"}, {8, "0"},  {10, "7"},  {20, "8"}, {30, "0"},
                         {40, "2"},   {1, "Lake shore"}, {50, "30"}, {72, "1"}, {62, "5"}};
    const Converted sectioned = Convert(Entities(text + Line(0, 0, 1, 1)), true);
    EXPECT_EQ(sectioned.objects, 2);
    EXPECT_EQ(sectioned.text,
              "%%BEGIN TEXT\nLake shore\n7 8\n30 2\n5\n%%END TEXT\n"
              "%%BEGIN LINE\n0 0 0\n1 1 0\n\n0\n\n%%END LINE\n\n%%BEGIN EOF\n\n%%END EOF\n");
    const Converted plain = Convert(Entities(text + Line(0, 0, 1, 1)), false);
    EXPECT_EQ(plain.objects, 1);
    EXPECT_EQ(plain.text, "2 0\n0 0\n1 1\n\n\n");
}

TEST(DXFText, NumbersKeepFifteenSignificantDigits) {
    const Groups point = {{0, "POINT"}, {8, "0"}, {10, "123456.789012345678"}, {20, "-0.000123456789012345678"},
                          {30, "1e22"}};
    EXPECT_EQ(Convert(Entities(point), false).text, "1 1e+22\n123456.789012346 -0.000123456789012346\n\n\n");
}

// --- Reading the groups ---

TEST(DXFReading, OddlyWrittenGroupsReadAlike) {
    const std::string expected = "2 0\n1 2\n3 4\n\n\n";
    const std::string plainLine = Entities(Line(1, 2, 3, 4));
    struct Case {
        const char* name;
        std::string drawing;
    } cases[] = {
        {"right-aligned codes", plainLine},
        {"codes flush left",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF"},
        {"CR LF line ends",
         "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n 10\r\n1\r\n 20\r\n2\r\n 11\r\n3\r\n 21\r\n4\r\n"
         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"},
        {"values longer than 99 characters",
         Entities({{0, "LINE"}, {3, std::string(150, 'L')}, {999, std::string(300, '7')}, {10, "1"}, {20, "2"},
                   {11, "3"}, {21, "4"}})},
        {"unconverted entities skipped",
         Entities(Groups{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {10, "5"}, {20, "5"}, {10, "6"}, {20, "6"},
                         {0, "3DFACE"}, {8, "0"}, {10, "0"}, {11, "1"}, {12, "2"}, {13, "3"}, {0, "HATCH"},
                         {8, "0"}, {2, "LINE"}} +
                  Line(1, 2, 3, 4))},
        {"header and unknown sections skipped",
         Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, "0"},
               {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "LINE"}, {10, "9"}, {0, "ENDSEC"},
               {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"},
               {0, "ENDSEC"}, {0, "EOF"}})},
        {"keywords with leading blanks", Entities({{0, "  LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(c.drawing, false);
        EXPECT_TRUE(converted.complete);
        EXPECT_EQ(converted.text, expected);
        EXPECT_EQ(converted.objects, 1);
    }
    // A last line without a line break still reads its value.
    std::string unterminated = plainLine;
    unterminated.pop_back();
    EXPECT_TRUE(Convert(unterminated, false).complete);
    // A keyword with a blank after it is no keyword.
    EXPECT_EQ(Convert(Entities({{0, "LINE "}, {10, "1"}}), false).objects, 0);
}

TEST(DXFReading, DrawingsThatAreNoneOrEndEarlyAreIncomplete) {
    const std::string whole = Entities(Line(1, 2, 3, 4) + Line(5, 6, 7, 8));
    const struct Case {
        const char* name;
        std::string drawing;
    } cases[] = {
        {"empty", ""},
        {"plain words", "Lake shore\nand a river\n"},
        {"cut inside an entity", whole.substr(0, whole.find(" 21"))},
        {"cut before EOF", whole.substr(0, whole.rfind("  0"))},
        {"a number that is none", Entities({{0, "LINE"}, {10, "one"}, {20, "2"}})},
        {"a code that is none", "  0\nSECTION\nxx\nENTITIES\n  0\nEOF\n"},
        {"a block the input ends in", Text(BlocksSection({{"B", 0, 0, Line(0, 0, 1, 1)}})).substr(0, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Convert(c.drawing, false).complete);
        EXPECT_FALSE(Convert(c.drawing, true).complete);
    }
    EXPECT_TRUE(Convert(whole, false).complete);
    // What follows "EOF" is not read.
    EXPECT_EQ(Convert(whole + Text(Line(9, 9, 9, 9)), false).objects, 2);
}

// --- Insertions ---

Groups Point(double x, double y) {
    return {{0, "POINT"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0"}};
}

TEST(DXFInsert, AnUnknownBlockConvertsNothingAndTheNextEntityFollows) {
    const std::string drawing = Text(BlocksSection({{"B", 0, 0, Point(1, 0)}}) + Groups{{0, "SECTION"},
                                                                                         {2, "ENTITIES"}} +
                                     Insert("Missing", 5, 5) + Point(7, 7) + Insert("B", 10, 0) +
                                     Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted converted = Convert(drawing, false);
    EXPECT_TRUE(converted.complete);
    EXPECT_EQ(converted.text, "1 0\n7 7\n\n1 0\n11 0\n\n\n");
}

TEST(DXFInsert, EachInsertionReplaysTheBlockAndAnEmptyBlockNothing) {
    const std::string drawing =
        Text(BlocksSection({{"B", 1, 1, Line(1, 1, 2, 1)}, {"Empty", 0, 0, {}}}) +
             Groups{{0, "SECTION"}, {2, "ENTITIES"}} + Insert("B", 0, 0) + Insert("Empty", 3, 3) +
             Insert("B", 10, 10) + Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted converted = Convert(drawing, true);
    EXPECT_TRUE(converted.complete);
    EXPECT_EQ(converted.objects, 2);
    const std::vector<Section> sections = ReadSections(converted.text);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].numbers, (std::vector<double>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(sections[1].numbers, (std::vector<double>{10, 10, 0, 11, 10, 0, 0}));
    EXPECT_EQ(sections[2].kind, "EOF");
}

TEST(DXFInsert, BlocksThatInsertThemselvesEnd) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::int32_t objects;
    } cases[] = {
        {"itself", {{"A", 0, 0, Point(1, 1) + Insert("A", 1, 0)}}, 1},
        {"through another",
         {{"A", 0, 0, Point(1, 1) + Insert("B", 1, 0)}, {"B", 0, 0, Point(2, 2) + Insert("A", 0, 1)}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drawing = Text(BlocksSection(c.blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
                                         Insert("A", 0, 0) + Point(9, 9) + Groups{{0, "ENDSEC"}, {0, "EOF"}});
        const Converted converted = Convert(drawing, false);
        EXPECT_TRUE(converted.complete);
        EXPECT_EQ(converted.objects, c.objects + 1);
        EXPECT_NE(converted.text.find("1 0\n9 9\n"), std::string::npos) << "the entity after the INSERT";
    }
}

TEST(DXFInsert, NestingStopsAtThirtyTwoLevels) {
    // Block Ni holds a point and inserts N(i+1) one to the right.
    std::vector<Block> blocks;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back({"N" + std::to_string(i), 0, 0, Point(0, i) + Insert("N" + std::to_string(i + 1), 1, 0)});
    }
    const std::string drawing = Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
                                     Insert("N0", 0, 0) + Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted converted = Convert(drawing, false);
    EXPECT_TRUE(converted.complete);
    const std::vector<PlainObject> points = ReadPlain(converted.text);
    ASSERT_EQ(points.size(), ADXFReader::kMaxNesting);
    // The deepest point replayed passed through every insertion.
    EXPECT_EQ(points.back().points[0], (std::pair<double, double>(31, 31)));
}

// Blocks where each level inserts the next ten times, `levels` deep, with
// a point at the bottom: 10^levels points if let run.
std::string Multiplying(int levels) {
    std::vector<Block> blocks;
    for (int i = 0; i < levels; ++i) {
        Groups entities;
        for (int k = 0; k < 10; ++k) entities = entities + Insert("M" + std::to_string(i + 1), k, 0);
        blocks.push_back({"M" + std::to_string(i), 0, 0, entities});
    }
    blocks.push_back({"M" + std::to_string(levels), 0, 0, Point(0, 0)});
    return Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + Point(7, 7) + Insert("M0", 0, 0) +
                Groups{{0, "ENDSEC"}, {0, "EOF"}});
}

// What an insertion would replay is counted before it is replayed: a
// drawing that multiplies itself past the limit is refused before a single
// inserted entity is made, and one below it converts whole.
TEST(DXFInsert, BlocksMultiplyingThemselvesAreRefusedBeforeTheyAreReplayed) {
    {
        std::istringstream in(Multiplying(12));
        ADXFConverter converter(in, false, 18.0);
        converter.Reader().SetReplayLimit(100000);
        converter.Convert();
        EXPECT_TRUE(converter.Reader().OverLimit());
        EXPECT_FALSE(converter.Complete());
        EXPECT_EQ(converter.ObjectCount(), 1) << "only the point before the insertion";
    }
    // An array insertion counts every copy: 30 000 by 30 000 copies of a
    // point, at the top or inside a block, end at once.
    Groups array = Insert("P", 0, 0) + Groups{{70, "30000"}, {71, "30000"}, {44, "1"}, {45, "1"}};
    for (const std::string& drawing :
         {Text(BlocksSection({{"P", 0, 0, Point(0, 0)}}) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + array +
               Groups{{0, "ENDSEC"}, {0, "EOF"}}),
          Text(BlocksSection({{"P", 0, 0, Point(0, 0)}, {"A", 0, 0, array}}) +
               Groups{{0, "SECTION"}, {2, "ENTITIES"}} + Insert("A", 0, 0) + Groups{{0, "ENDSEC"}, {0, "EOF"}})}) {
        std::istringstream in(drawing);
        ADXFConverter converter(in, false, 18.0);
        converter.Reader().SetReplayLimit(100000);
        converter.Convert();
        EXPECT_TRUE(converter.Reader().OverLimit());
        EXPECT_EQ(converter.ObjectCount(), 0);
    }
    const Converted fits = Convert(Multiplying(4), false);
    EXPECT_TRUE(fits.complete);
    EXPECT_FALSE(fits.overLimit);
    EXPECT_EQ(fits.objects, 10001);
    // The project's own seed of such a drawing, under the program's limit.
    std::ifstream seed(VELMO_SOURCE_DIR "/fuzz/corpus/dxf/multiplying.dxf", std::ios::binary);
    ASSERT_TRUE(seed);
    ADXFConverter converter(seed, true, 18.0);
    converter.Convert();
    EXPECT_TRUE(converter.Reader().OverLimit());
    EXPECT_EQ(converter.ObjectCount(), 0);
    EXPECT_LT(converter.Text().size(), 100u);
}

// The count of an insertion follows the replay's own rule: a block already
// being replayed adds nothing where it inserts itself again.
TEST(DXFInsert, CountsOfBlocksThatInsertEachOtherFollowTheReplay) {
    const std::string drawing =
        Text(BlocksSection({{"A", 0, 0, Point(1, 1) + Insert("A", 1, 0) + Insert("B", 0, 0) + Insert("B", 1, 0)},
                            {"B", 0, 0, Point(2, 2) + Insert("A", 0, 1)}}) +
             Groups{{0, "ENDSEC"}, {0, "EOF"}});
    // The groups of each block's own record, the end pair included.
    const std::uint64_t ownA = Point(1, 1).size() + 3 * Insert("A", 1, 0).size() + 1;
    const std::uint64_t ownB = Point(2, 2).size() + Insert("A", 0, 1).size() + 1;
    for (const char* first : {"A", "B"}) {
        SCOPED_TRACE(first);
        std::istringstream in(drawing);
        ADXFReader reader(in);
        ASSERT_EQ(reader.NextKeyword(), dxfkey::kSection);
        ASSERT_EQ(reader.ReadName(), "BLOCKS");
        reader.ReadBlocks();
        // A replays B twice, B's insertion of A adding nothing; B replays A
        // once, A's insertions of B adding nothing there.
        EXPECT_EQ(reader.ExpandedGroups(first), std::string(first) == "A" ? ownA + 2 * ownB : ownB + ownA);
        EXPECT_EQ(reader.ExpandedGroups("Missing"), 0u);
    }
}

// An insertion of a block as an array: `rows` by `columns` copies, two
// apart each way.
Groups ArrayInsert(const std::string& name, int rows, int columns) {
    return Insert(name, 0, 0) +
           Groups{{70, std::to_string(columns)}, {71, std::to_string(rows)}, {44, "2"}, {45, "2"}};
}

std::string DrawingInserting(const std::vector<Block>& blocks, const Groups& entities) {
    return Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + entities +
                Groups{{0, "ENDSEC"}, {0, "EOF"}});
}

// What one insertion of a block would make is counted from the block's
// stored groups, every copy of its arrays and of the blocks inside them
// multiplied out, with a whole circle's points for a circle and its share
// of them for an arc or a curved side.
TEST(DXFInsert, WhatAnInsertionWouldMakeIsCountedFromTheStoredGroups) {
    const Groups polyline = {{0, "LWPOLYLINE"}, {8, "0"},  {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"},
                             {42, "1"},         {10, "5"}, {20, "0"}, {42, "0"}, {10, "5"}, {20, "5"}};
    const Groups unspaced = Insert("C", 0, 0) + Groups{{70, "50"}, {71, "50"}};
    const Groups quarter = {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}};
    const Groups across = {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "315"}, {51, "45"}};
    const struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::uint64_t objects;
        std::uint64_t points;
    } cases[] = {
        {"a line", {{"B", 0, 0, Line(0, 0, 1, 1)}}, 1, 2},
        {"a circle", {{"B", 0, 0, Circle(1)}}, 1, 21},
        // A half circle: half the 20 steps and its end.
        {"a closed polyline with a curved side", {{"B", 0, 0, polyline}}, 1, 3 + 11 + 1},
        {"a quarter arc", {{"B", 0, 0, quarter}}, 1, 6},
        {"an arc across 0 degrees", {{"B", 0, 0, across}}, 1, 6},
        {"an array of 2 by 3 circles", {{"C", 0, 0, Circle(1)}, {"B", 0, 0, ArrayInsert("C", 2, 3)}}, 6, 126},
        {"copies without spacing lie on each other: one", {{"C", 0, 0, Circle(1)}, {"B", 0, 0, unspaced}}, 1, 21},
        {"arrays inside arrays",
         {{"C", 0, 0, Circle(1)},
          {"A", 0, 0, ArrayInsert("C", 10, 10)},
          {"B", 0, 0, ArrayInsert("A", 10, 10) + Line(0, 0, 1, 1)}},
         10001,
         210002},
        {"a block inserting itself adds nothing more", {{"B", 0, 0, Circle(1) + Insert("B", 1, 0)}}, 1, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(Text(BlocksSection(c.blocks) + Groups{{0, "EOF"}}));
        ADXFReader reader(in);
        reader.SetCirclePoints(21);
        ASSERT_EQ(reader.NextKeyword(), dxfkey::kSection);
        ASSERT_EQ(reader.ReadName(), "BLOCKS");
        reader.ReadBlocks();
        const ADXFExpansion made = reader.Expanded("B");
        EXPECT_EQ(made.objects, c.objects);
        EXPECT_EQ(made.points, c.points);
    }
}

// A drawing of a few bytes that inserts a circle as an array of 3344 by
// 3344 copies (eleven million circles) is refused at once, naming the
// array and the memory it would take, before any copy is made; so are
// arrays that multiply through the blocks inside each other, and
// insertions that pass the bound together.
TEST(DXFInsert, ArraysThatWouldTakeTooMuchMemoryAreRefusedBeforeAnyCopyIsMade) {
    std::ifstream file(testsupport::DataPath("infolayers/dxf/circle-array.dxf"), std::ios::binary);
    const std::string shortArray{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(shortArray.size(), 158u);
    const Block circle{"C", 0, 0, Circle(1)};
    constexpr const char* kBound = "; the insertions of a drawing may take at most 8 GB of memory";
    const struct Case {
        const char* name;
        std::string drawing;
        std::string refusal;
        std::int32_t made;
        std::uint64_t memoryLimit = ADXFReader::kInsertedMemoryLimit;
    } cases[] = {
        {"3344 by 3344 circles", shortArray,
         std::string("the insertion of block \"C\" as an array of 3344 by 3344 copies would make 11182336 objects "
                     "of 234829056 points, taking about 49.3 GB") + kBound,
         0},
        {"2000 by 2000 circles", DrawingInserting({circle}, ArrayInsert("C", 2000, 2000)),
         std::string("the insertion of block \"C\" as an array of 2000 by 2000 copies would make 4000000 objects "
                     "of 84000000 points, taking about 17.6 GB") + kBound,
         0},
        {"100 by 100 arrays of 100 by 100 circles inserted once",
         DrawingInserting({circle, {"A", 0, 0, ArrayInsert("C", 100, 100)}, {"B", 0, 0, ArrayInsert("A", 100, 100)}},
                          Insert("B", 0, 0)),
         std::string("the insertion of block \"B\" (which inserts block \"A\" as an array of 100 by 100 copies) "
                     "would make 100000000 objects of 2100000000 points, taking about 441 GB") + kBound,
         0},
        {"three arrays of 20 by 20 circles, the third past a bound of 1000 circles",
         DrawingInserting({circle}, ArrayInsert("C", 20, 20) + ArrayInsert("C", 20, 20) + ArrayInsert("C", 20, 20)),
         "the insertion of block \"C\" as an array of 20 by 20 copies would make 400 objects of 8400 points, taking "
         "about 1.8 MB, after the 800 objects of 16800 points of the insertions before it (3.6 MB); the "
         "insertions of a drawing may take at most 4.5 MB of memory",
         800, ADXFReader::InsertedMemory(1000, 21000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.drawing);
        ADXFConverter converter(in, false, 18.0);
        converter.Reader().SetInsertedMemoryLimit(c.memoryLimit);
        const auto start = std::chrono::steady_clock::now();
        converter.Convert();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 1.0);
        EXPECT_TRUE(converter.Reader().OverLimit());
        EXPECT_FALSE(converter.Complete());
        EXPECT_EQ(converter.Reader().OverLimitText(), c.refusal);
        // Nothing of the refused insertion was made.
        EXPECT_EQ(converter.ObjectCount(), c.made);
        EXPECT_EQ(ReadPlain(converter.Text()).size(), static_cast<std::size_t>(c.made));
    }
    // Below the bound an array converts whole: 100 by 100 circles.
    const Converted fits = Convert(DrawingInserting({circle}, ArrayInsert("C", 100, 100)), false);
    EXPECT_TRUE(fits.complete);
    EXPECT_FALSE(fits.overLimit);
    EXPECT_EQ(fits.objects, 10000);
}

TEST(DXFInsert, CoordinatesCarriedPastTheLargestNumberMakeTheDrawingIncomplete) {
    Groups huge = Insert("B", 0, 0);
    huge.push_back({41, "1e300"});
    const std::string drawing = Text(BlocksSection({{"B", 0, 0, Point(1e10, 0)}}) +
                                     Groups{{0, "SECTION"}, {2, "ENTITIES"}} + huge +
                                     Groups{{0, "ENDSEC"}, {0, "EOF"}});
    std::istringstream in(drawing);
    ADXFConverter converter(in, true, 18.0);
    converter.Convert();
    EXPECT_TRUE(converter.Overflowed());
    EXPECT_FALSE(converter.Complete());
    EXPECT_EQ(converter.Text().find("inf"), std::string::npos);
}

// A drawing written by ezdxf against where ezdxf puts its entities (a line
// of the expected file each, in the drawing's coordinates; inserted ones
// as ezdxf's own explosion of each insertion and each copy of an array
// gives them): the sections of the sectioned text one by one, and the
// objects of the plain text (which has no texts).  Answers what the
// sectioned conversion did not convert.
std::string ExpectEntitiesWhereEzdxfPutsThem(const std::string& name, const std::string& expectedName) {
    constexpr double tolerance = 1e-9;
    std::vector<std::string> lines;
    {
        std::ifstream expected(testsupport::DataPath("infolayers/dxf/" + expectedName));
        for (std::string line; std::getline(expected, line);) lines.push_back(line);
    }
    EXPECT_GT(lines.size(), 10u);
    std::string unconverted;
    for (const bool sectioned : {true, false}) {
        SCOPED_TRACE(sectioned ? "sectioned" : "plain");
        std::ifstream drawing(testsupport::DataPath("infolayers/dxf/" + name), std::ios::binary);
        EXPECT_TRUE(drawing) << name;
        ADXFConverter converter(drawing, sectioned, 18.0);
        converter.Convert();
        EXPECT_TRUE(converter.Complete());
        if (sectioned) unconverted = converter.UnconvertedText();
        std::vector<Section> sections = ReadSections(converter.Text());
        if (!sections.empty()) sections.pop_back();  // EOF
        const std::vector<PlainObject> objects = ReadPlain(converter.Text());
        std::size_t index = 0;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            std::vector<double> e;
            for (double v = 0.0; in >> v;) e.push_back(v);
            if (!sectioned && kind == "TEXT") continue;
            const std::size_t at = index++;
            if (!sectioned) {
                // The points of the object: a line's two, a point, or the
                // steps of a circle or an arc on its circle from its start
                // to its end, or an ellipse's points.
                if (at >= objects.size()) {
                    ADD_FAILURE() << "no object " << at;
                    break;
                }
                const auto& p = objects[at].points;
                if (kind == "LINE") {
                    EXPECT_EQ(p.size(), 2u);
                    if (p.size() != 2) continue;
                    EXPECT_NEAR(p[0].first, e[0], tolerance);
                    EXPECT_NEAR(p[0].second, e[1], tolerance);
                    EXPECT_NEAR(p[1].first, e[3], tolerance);
                    EXPECT_NEAR(p[1].second, e[4], tolerance);
                } else if (kind == "POINT") {
                    EXPECT_EQ(p.size(), 1u);
                    if (p.size() != 1) continue;
                    EXPECT_NEAR(p[0].first, e[0], tolerance);
                    EXPECT_NEAR(p[0].second, e[1], tolerance);
                } else if (kind == "CIRCLE" || kind == "ARC") {
                    EXPECT_GE(p.size(), 4u);
                    if (p.size() < 4) continue;
                    for (const auto& [x, y] : p) EXPECT_NEAR(std::hypot(x - e[0], y - e[1]), e[3], tolerance);
                    if (kind == "ARC") {
                        EXPECT_NEAR(p.front().first, e[4], tolerance);
                        EXPECT_NEAR(p.front().second, e[5], tolerance);
                        EXPECT_NEAR(p.back().first, e[6], tolerance);
                        EXPECT_NEAR(p.back().second, e[7], tolerance);
                    }
                } else if (kind == "POLYGON") {
                    EXPECT_EQ(p.size() * 2, e.size());
                    for (std::size_t i = 0; i < p.size() && 2 * i + 1 < e.size(); ++i) {
                        EXPECT_NEAR(p[i].first, e[2 * i], tolerance) << i;
                        EXPECT_NEAR(p[i].second, e[2 * i + 1], tolerance) << i;
                    }
                }
                continue;
            }
            if (at >= sections.size()) {
                ADD_FAILURE() << "no section " << at;
                break;
            }
            const Section& s = sections[at];
            EXPECT_EQ(s.kind, kind);
            if (s.kind != kind) continue;
            const std::vector<double>& n = s.numbers;
            if (kind == "LINE") {
                EXPECT_EQ(n.size(), 7u);
                for (std::size_t i = 0; i < 6 && i < n.size(); ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
            } else if (kind == "POINT") {
                EXPECT_EQ(n.size(), 4u);
                for (std::size_t i = 0; i < 3 && i < n.size(); ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
            } else if (kind == "CIRCLE") {
                EXPECT_EQ(n.size(), 5u);
                for (std::size_t i = 0; i < 4 && i < n.size(); ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
            } else if (kind == "ARC") {
                // Centre and radius, then the start and end points that the
                // angles give, running counter-clockwise.
                EXPECT_EQ(n.size(), 7u);
                if (n.size() != 7) continue;
                for (int i = 0; i < 4; ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
                EXPECT_NEAR(n[0] + n[3] * std::cos(n[4] * kDegrees), e[4], tolerance);
                EXPECT_NEAR(n[1] + n[3] * std::sin(n[4] * kDegrees), e[5], tolerance);
                EXPECT_NEAR(n[0] + n[3] * std::cos(n[5] * kDegrees), e[6], tolerance);
                EXPECT_NEAR(n[1] + n[3] * std::sin(n[5] * kDegrees), e[7], tolerance);
            } else if (kind == "TEXT") {
                EXPECT_EQ(n.size(), 5u);
                if (n.size() != 5) continue;
                EXPECT_NEAR(n[0], e[0], tolerance);
                EXPECT_NEAR(n[1], e[1], tolerance);
                EXPECT_NEAR(std::remainder(n[2] - e[2], 360.0), 0.0, tolerance);
                EXPECT_NEAR(n[3], e[3], tolerance);
            } else if (kind == "POLYGON") {
                // The count and the elevation, the points, the colour.
                EXPECT_EQ(n.size(), e.size() + 3);
                for (std::size_t i = 0; i < e.size() && i + 2 < n.size(); ++i) EXPECT_NEAR(n[i + 2], e[i], tolerance) << i;
            }
        }
        EXPECT_EQ(index, sectioned ? sections.size() : objects.size());
    }
    return unconverted;
}

// The drawing of insertions written by ezdxf, against the coordinates that
// ezdxf's own explosion of each insertion gives.
TEST(DXFInsert, InsertedEntitiesLandWhereEzdxfPutsThem) {
    EXPECT_EQ(ExpectEntitiesWhereEzdxfPutsThem("inserts.dxf", "inserts.expected"), "");
}

// Entities in their own object coordinates land where ezdxf's ocs().to_wcs
// puts them: an ARC, a CIRCLE, a TEXT and an insertion turned over by a
// mirror (extrusion (0, 0, -1)), a tilted circle (an ellipse in the plane,
// written as its points), and array insertions of 2 rows and 3 columns,
// one of them turned and turned over (6 copies each, as ezdxf's
// multi_insert gives them).  The paper space's LINE and CIRCLE are left
// out and named.
TEST(DXFInsert, EntitiesInObjectCoordinatesAndArraysLandWhereEzdxfPutsThem) {
    EXPECT_EQ(ExpectEntitiesWhereEzdxfPutsThem("objects.dxf", "objects.expected"),
              "1 paper-space LINE and 1 paper-space CIRCLE entities were not imported");
}

// A circle and an arc that an insertion stretches into parts of ellipses
// are written as their points, valued by the height of the centre's image
// in the sectioned text as in the plain one.
TEST(DXFInsert, StretchedCirclesAndArcsAreValuedByTheirCentresHeight) {
    const Groups stretched = {{0, "INSERT"}, {8, "0"}, {2, "C"}, {10, "10"}, {20, "10"}, {30, "5"}, {41, "2"}};
    for (const Groups& entity : {Circle(1.0), Arc(0.0, 90.0, 1.0)}) {
        SCOPED_TRACE(entity.front().second);
        const std::string drawing = Text(BlocksSection({{"C", 0, 0, entity}}) +
                                         Groups{{0, "SECTION"}, {2, "ENTITIES"}} + stretched +
                                         Groups{{0, "ENDSEC"}, {0, "EOF"}});
        const std::vector<PlainObject> plain = ReadPlain(Convert(drawing, false).text);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].value, 5.0);
        const std::vector<Section> sections = ReadSections(Convert(drawing, true).text);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(sections[0].kind, "POLYGON");
        ASSERT_GE(sections[0].numbers.size(), 2u);
        EXPECT_EQ(sections[0].numbers[1], 5.0);
    }
}

// --- Entities that are not converted ---

TEST(DXFUnconverted, EntitiesOfOtherKindsAreCountedByKind) {
    Groups entities;
    for (int i = 0; i < 3; ++i) entities = entities + Groups{{0, "SPLINE"}, {8, "0"}, {70, "8"}};
    for (int i = 0; i < 12; ++i) entities = entities + Groups{{0, "HATCH"}, {8, "0"}, {2, "SOLID"}};
    const std::vector<Block> blocks = {
        {"B", 0, 0, Groups{{0, "ATTDEF"}, {8, "0"}, {1, "x"}, {0, "ELLIPSE"}, {8, "0"}} + Point(1, 1)},
        {"Unused", 0, 0, Groups{{0, "MTEXT"}, {8, "0"}, {1, "never inserted"}}}};
    const std::string drawing =
        Text(Groups{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}} +
             BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + entities + Insert("B", 0, 0) +
             Insert("B", 5, 5) + Polyline(0, {{0, 0}, {1, 1}}) + Line(0, 0, 1, 1) +
             Groups{{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {0, "ENDSEC"}, {0, "EOF"}});
    std::istringstream in(drawing);
    ADXFConverter converter(in, true, 18.0);
    converter.Convert();
    ASSERT_TRUE(converter.Complete());
    EXPECT_EQ(converter.ObjectCount(), 4);
    // An entity of an inserted block counts at each insertion; the
    // attribute definitions of blocks, the parts of polylines, the tables
    // and the objects are no drawn entities.
    EXPECT_EQ(converter.Unconverted(), (std::vector<std::pair<std::string, std::uint64_t>>{
                                           {"SPLINE", 3}, {"HATCH", 12}, {"ELLIPSE", 2}}));
    EXPECT_EQ(converter.UnconvertedText(), "12 HATCH, 3 SPLINE and 2 ELLIPSE entities were not imported");

    // Texts are not converted into plain point lists: they are counted there.
    const Groups text = {{0, "TEXT"}, {8, "0"}, {10, "7"}, {20, "8"}, {1, "Lake shore"}};
    std::istringstream plain(Entities(text + Line(0, 0, 1, 1)));
    ADXFConverter plainConverter(plain, false, 18.0);
    plainConverter.Convert();
    EXPECT_EQ(plainConverter.UnconvertedText(), "1 TEXT entity was not imported");
    EXPECT_EQ(Convert(Entities(text), true).objects, 1);
    std::istringstream none(Entities(Line(0, 0, 1, 1)));
    ADXFConverter noneConverter(none, false, 18.0);
    noneConverter.Convert();
    EXPECT_EQ(noneConverter.UnconvertedText(), "");
}

// --- Paper space and meshes ---

// Entities of a paper-space layout (group 67 is 1, or their owner, after
// any reactors, is the block record of a layout) are left out of every kind and counted; those
// of the model space, and entities inserted from blocks, come in.
TEST(DXFPaperSpace, EntitiesOfThePaperSpaceAreLeftOutAndCounted) {
    const Groups tables = {{0, "SECTION"},  {2, "TABLES"},      {0, "TABLE"},      {2, "BLOCK_RECORD"},
                           {0, "BLOCK_RECORD"}, {5, "1F"},      {330, "1"},        {2, "*Model_Space"},
                           {0, "BLOCK_RECORD"}, {5, "1E"},      {330, "1"},        {2, "*Paper_Space"},
                           {0, "BLOCK_RECORD"}, {5, "2A"},      {330, "1"},        {2, "*PAPER_SPACE7"},
                           {0, "ENDTAB"},   {0, "ENDSEC"}};
    auto owned = [](Groups entity, const std::string& owner) {
        entity.insert(entity.begin() + 1, {330, owner});
        return entity;
    };
    // The owner after a group of reactors, as CAD programs write it.
    auto reacting = [](Groups entity, const std::string& owner) {
        entity.insert(entity.begin() + 1, {{102, "{ACAD_REACTORS"}, {330, "3C"}, {102, "}"}, {330, owner}});
        return entity;
    };
    auto paper = [](Groups entity) {
        entity.push_back({67, "1"});
        return entity;
    };
    const Groups hatch = {{0, "HATCH"}, {8, "0"}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"},
                          {10, "0"},   {20, "0"}, {10, "1"}, {20, "0"}, {10, "0"}, {20, "1"}, {75, "0"}};
    const Groups spline = {{0, "SPLINE"}, {8, "0"}, {70, "8"}};
    const std::string drawing =
        Text(tables + BlocksSection({{"B", 0, 0, paper(Point(1, 1))}}) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
             paper(Line(0, 0, 1, 1)) + owned(Line(0, 0, 2, 2), "1E") + owned(Line(0, 0, 3, 3), "2A") +
             owned(Line(5, 5, 6, 6), "1F") + reacting(Line(0, 0, 4, 4), "1E") + paper(Insert("B", 10, 10)) + Insert("B", 20, 20) + paper(hatch) +
             paper(spline) + owned(Polyline(0, {{0, 0}, {4, 4}}), "1E") + Point(7, 7) +
             Groups{{0, "ENDSEC"}, {0, "EOF"}});
    for (const bool sectioned : {false, true}) {
        SCOPED_TRACE(sectioned ? "sectioned" : "plain");
        std::istringstream in(drawing);
        ADXFConverter converter(in, sectioned, 18.0);
        converter.Convert();
        ASSERT_TRUE(converter.Complete());
        EXPECT_EQ(converter.ObjectCount(), 3);
        EXPECT_EQ(converter.UnconvertedText(),
                  "4 paper-space LINE, 1 paper-space INSERT, 1 paper-space HATCH, 1 paper-space SPLINE and 1 "
                  "paper-space POLYLINE entities were not imported");
        if (!sectioned) {
            EXPECT_EQ(converter.Text(), "2 0\n5 5\n6 6\n\n1 0\n21 21\n\n1 0\n7 7\n\n\n");
        }
    }
}

// A polygon mesh (POLYLINE flag 16) and a polyface mesh (flag 64) are no
// lines: they are left out and named, and what follows them comes in.
TEST(DXFPaperSpace, MeshesAreLeftOutAndNamed) {
    Groups grid = Polyline(16, {{0, 0}, {0, 10}, {10, 0}, {10, 10}}, {64, 64, 64, 64});
    grid.insert(grid.begin() + 7, {{71, "2"}, {72, "2"}});
    const Groups faces = Polyline(64, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, {192, 192, 192, 128});
    std::istringstream in(Entities(grid + faces + Polyline(8, {{1, 2}, {3, 4}}) + Line(0, 0, 1, 1)));
    ADXFConverter converter(in, false, 18.0);
    converter.Convert();
    ASSERT_TRUE(converter.Complete());
    EXPECT_EQ(converter.Text(), "2 2.5\n1 2\n3 4\n2 0\n0 0\n1 1\n\n\n");
    EXPECT_EQ(converter.UnconvertedText(),
              "1 polygon-mesh POLYLINE and 1 polyface-mesh POLYLINE entities were not imported");
}

// --- Hatches ---

// The hatches written by ezdxf, against the lines and arcs of each boundary
// path as ezdxf reads it: polyline paths with a curved side, edge paths of
// lines and arcs both ways round, as drawn and turned over.  Each path is a
// closed ring; a path inside another of its hatch is a hole, written
// without a value, the others with the hatch's elevation.  The paths of a
// spline and of an ellipse are named.
TEST(DXFHatch, BoundaryPathsBecomeClosedRingsWithTheirHoles) {
    std::string unconverted;
    const std::vector<PlainObject> objects = ConvertStored("hatches.dxf", &unconverted);
    EXPECT_EQ(unconverted, "1 HATCH boundary path with spline edges and 1 with ellipse edges were not imported");
    std::ifstream expected(testsupport::DataPath("infolayers/dxf/hatches.expected"));
    std::string word;
    int pieces = 0;
    int hole = 0;
    std::size_t index = 0;
    for (; expected >> word >> pieces >> hole; ++index) {
        ASSERT_EQ(word, "PATH");
        SCOPED_TRACE("path " + std::to_string(index));
        ASSERT_LT(index, objects.size());
        const PlainObject& ring = objects[index];
        EXPECT_EQ(ring.points.front(), ring.points.back());
        EXPECT_EQ(ring.hasValue, hole == 0);
        ExpectPieces(ring.points, expected, pieces);
    }
    EXPECT_EQ(index, 6u);
    EXPECT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[0].name, "PARK");
    EXPECT_EQ(objects[1].name, "PARK");
    EXPECT_EQ(objects[2].value, 2.5);
}

// Paths as other writers leave them: a polyline path that does not repeat
// its first vertex and is not flagged closed, a polyline path of bulges,
// paths nested three deep (the innermost is no hole), an edge path of
// one full circle, and in the sectioned text a polygon section per path.
TEST(DXFHatch, PathsAreClosedAndNestedByTheirPlace) {
    auto path = [](const std::vector<std::pair<double, double>>& points, int closed) {
        Groups groups = {{92, "2"}, {72, "0"}, {73, std::to_string(closed)}, {93, std::to_string(points.size())}};
        for (const auto& [x, y] : points) groups.insert(groups.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
        return groups + Groups{{97, "0"}};
    };
    auto hatch = [](int paths, const Groups& body) {
        return Groups{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "1.5"}, {2, "SOLID"},
                      {70, "1"},    {71, "0"}, {91, std::to_string(paths)}} +
               body + Groups{{75, "0"}, {76, "1"}, {98, "1"}, {10, "5"}, {20, "5"}};
    };
    const Groups circle = {{92, "1"}, {93, "1"}, {72, "2"}, {10, "50"}, {20, "50"}, {40, "5"},
                           {50, "0"}, {51, "360"}, {73, "1"}, {97, "0"}};
    const std::string drawing =
        Entities(hatch(3, path({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, 0) + path({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 1) +
                              path({{14, 14}, {16, 14}, {15, 16}}, 1)) +
                 hatch(1, circle) + Line(0, 0, 1, 1));
    const Converted plain = Convert(drawing, false);
    ASSERT_TRUE(plain.complete);
    const std::vector<PlainObject> objects = ReadPlain(plain.text);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0].points, (std::vector<std::pair<double, double>>{{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}));
    EXPECT_TRUE(objects[0].hasValue);
    EXPECT_EQ(objects[0].value, 1.5);
    EXPECT_FALSE(objects[1].hasValue) << "a hole";
    EXPECT_TRUE(objects[2].hasValue) << "an island inside the hole";
    EXPECT_EQ(objects[3].points.size(), 21u);
    EXPECT_EQ(objects[3].points.front(), objects[3].points.back());
    for (const auto& [x, y] : objects[3].points) EXPECT_NEAR(std::hypot(x - 50, y - 50), 5.0, 1e-12);
    EXPECT_EQ(plain.objects, 5);
    const Converted sectioned = Convert(drawing, true);
    const std::vector<Section> sections = ReadSections(sectioned.text);
    ASSERT_EQ(sections.size(), 6u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sections[i].kind, "POLYGON") << i;
    EXPECT_EQ(sections[4].kind, "LINE");
    EXPECT_EQ(sectioned.objects, 5);
}

// --- Names of the drawing's layers ---

// A plain object is named after its layer ("## Name:" before its count
// line, as the contour text names contours); an inserted entity on layer
// "0" takes the layer of its insertion.  Names come out as UTF-8.
TEST(DXFNames, PlainObjectsAreNamedAfterTheirDrawingLayer) {
    auto on = [](Groups entity, const std::string& layer) {
        for (auto& [code, value] : entity) {
            if (code == 8) value = layer;
        }
        return entity;
    };
    const std::vector<Block> blocks = {{"Tree", 0, 0, Point(1, 0) + on(Point(2, 0), "TRUNK")},
                                       {"Grove", 0, 0, Insert("Tree", 0, 0)}};
    const std::string drawing =
        Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + on(Line(0, 0, 1, 1), "ROAD") +
             Point(3, 3) + on(Insert("Tree", 10, 0), "LAKE") + on(Insert("Grove", 20, 0), "WOOD") +
             Insert("Tree", 30, 0) + on(Point(4, 4), "Stra\xdf" "e") + on(Point(5, 5), "See\\U+00E4") +
             on(Circle(1.0), "WELLS") + Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted plain = Convert(drawing, false);
    ASSERT_TRUE(plain.complete);
    std::vector<std::string> names;
    std::istringstream lines(plain.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## Name:", 0) == 0) names.push_back(line.substr(8));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ROAD", "LAKE", "TRUNK", "WOOD", "TRUNK", "TRUNK", "Stra\u00dfe",
                                                "See\u00e4", "WELLS"}));
    EXPECT_EQ(ReadPlain(plain.text).size(), 11u) << "every object is read as before";
    EXPECT_EQ(Convert(drawing, true).text.find("## Name:"), std::string::npos);
}

// --- Whole drawings ---

TEST(DXFDrawing, EveryConvertedKindGivesTheStoredTexts) {
    for (const bool sectioned : {true, false}) {
        SCOPED_TRACE(sectioned ? "sectioned" : "plain");
        std::ifstream drawing(testsupport::DataPath("infolayers/dxf/kinds.dxf"), std::ios::binary);
        ASSERT_TRUE(drawing);
        ADXFConverter converter(drawing, sectioned, 18.0);
        converter.Convert();
        EXPECT_TRUE(converter.Complete());
        const std::string& text = converter.Text();
        testsupport::ExpectBytesLikeStored(
            std::vector<std::uint8_t>(text.begin(), text.end()),
            testsupport::DataPath(sectioned ? "infolayers/dxf/kinds.sectioned.txt" : "infolayers/dxf/kinds.plain.txt"));
    }
}

}  // namespace
