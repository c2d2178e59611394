/*
 * Checks the conversion of DXF drawings to text, from single groups up to whole stored drawings.
 * Tests assemble a drawing from group code and value pairs, turn it into text and convert it in
 * one of two forms: plain, which gives a point count and elevation followed by x y pairs, or
 * sectioned, which frames each object in %%BEGIN and %%END lines and carries colours. Results are
 * compared as exact text, or read back into numbers through ReadPlain and ReadSections where a
 * tolerance is needed. Tests that need the reader's limit, the overflow flag or a file drive
 * ADXFConverter directly, and there Convert() must run before the results are read.
 */
#include "export/dxf/ADXFConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/export/dxf/DXFTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

namespace {

using namespace dxftest;

// Radians in one degree, pi / 180, because DXF gives angles in degrees while std::cos and std::sin
// take radians.
constexpr double kDegrees = 0.017453292519943295;

// The centre stays at the origin, so expected points are just radius times cosine and sine.
// std::to_string writes six decimals, so angles with more digits would be rounded before the
// converter sees them.
Groups Arc(double start, double end, double radius = 10.0) {
    return {{0, "ARC"},  {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, std::to_string(radius)},
            {50, std::to_string(start)}, {51, std::to_string(end)}};
}

// The centre (1, 2) is off the origin and has unequal coordinates, so a dropped or swapped centre
// shows up. The stepping test repeats these two numbers as cx and cy and must change with them.
Groups Circle(double radius) {
    return {{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, std::to_string(radius)}};
}

// --- Stepping circles and arcs ---

struct ArcCase {
    const char* name;
    Groups entity;
    // Largest angle between neighbouring points, in degrees, as handed to the converter; it is
    // held to the range 0.5 to 90.
    double step;
    // Points including both ends, hence one more than the number of steps; a full circle counts
    // its start point twice.
    std::size_t points;
    double firstAngle;  // degrees
    double lastAngle;
};

TEST(DXFStepping, CirclesAndArcsGetTheirNumberOfPoints) {
    // The counts follow from sweep / step + 1: 360 / 18 + 1 = 21 and 90 / 18 + 1 = 6. Step 0 is
    // raised to 0.5, giving 360 / 0.5 + 1 = 721, and step 400 is lowered to 90, giving 5. The arc
    // from 350 to 10 sweeps 20 degrees and the flat one 0.5, yet both expect 4 points, so an arc
    // gets at least three steps. Equal angles mean a full turn, and a sweep of 720 degrees is cut
    // to a single turn.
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
        // An assertion rather than an expectation, since the next line indexes the first object.
        ASSERT_EQ(objects.size(), 1u);
        const PlainObject& object = objects[0];
        ASSERT_EQ(object.points.size(), c.points);
        // The entity's first group holds its keyword, which tells which helper built it and so
        // which centre applies.
        const double cx = c.entity[0].second == "CIRCLE" ? 1.0 : 0.0;
        const double cy = c.entity[0].second == "CIRCLE" ? 2.0 : 0.0;
        // Holds for each case: Arc defaults to this radius and the circles pass it.
        const double r = 10.0;
        // The first point is held to a tighter tolerance than the last.
        EXPECT_NEAR(object.points.front().first, cx + r * std::cos(c.firstAngle * kDegrees), 1e-12);
        EXPECT_NEAR(object.points.front().second, cy + r * std::sin(c.firstAngle * kDegrees), 1e-12);
        EXPECT_NEAR(object.points.back().first, cx + r * std::cos(c.lastAngle * kDegrees), 1e-9);
        EXPECT_NEAR(object.points.back().second, cy + r * std::sin(c.lastAngle * kDegrees), 1e-9);
        // Every point lies on the circle, at equal steps.
        for (const auto& [x, y] : object.points) EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 1e-9);
    }
}

// Without group 40 there is no radius and so nothing to draw, but the input still counts as
// readable. Plain output shrinks to the single line break that ends the text. The sectioned circle
// keeps its frame and colour 4 from group 62, while the arc, which has no group 62, leaves just
// its frame lines.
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
    // Elevation 2.5 is set here while each vertex below carries z 0, so the 2.5 expected in the
    // plain header can come from the POLYLINE entity alone.
    Groups groups = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "2.5"},
                     {70, std::to_string(flags)}};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        groups.insert(groups.end(), {{0, "VERTEX"},
                                     {8, "0"},
                                     {10, std::to_string(vertices[i].first)},
                                     {20, std::to_string(vertices[i].second)},
                                     {30, "0"}});
        // vertexFlags may be shorter than vertices; the vertices beyond its end get no group 70 at
        // all, which differs from an explicit 0.
        if (i < vertexFlags.size()) groups.push_back({70, std::to_string(vertexFlags[i])});
    }
    // SEQEND ends the run of VERTEX entities, and it is added even when there are none.
    groups.insert(groups.end(), {{0, "SEQEND"}, {8, "0"}});
    return groups;
}

// A closed ring of three distinct corners must come out as four points whether or not the drawing
// repeats the first corner at the end: it is appended when absent and not doubled when present.
// The header count is taken after duplicates and dropped vertices, so five vertices with (1, 1)
// three times in a row give 3.
TEST(DXFPolyline, VerticesAreWrittenOnceAndClosedRingsEndOnTheirFirstPoint) {
    // A vertex flag works only together with the polyline's own flag: vertex flag 2 drops a vertex
    // under polyline flag 2, and vertex flag 16 under polyline flag 4, but both are kept under
    // polyline flag 0. A first vertex at (-1, -1) must be written like any other, so the duplicate
    // check cannot use that pair as a placeholder for "no previous point".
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
        // The polyline without vertices counts too, although it writes no points.
        EXPECT_EQ(converted.objects, 1);
    }
    EXPECT_EQ(Convert(Entities(Polyline(1, {})), true).text,
              "%%BEGIN POLYGON\n%%END POLYGON\n\n%%BEGIN EOF\n\n%%END EOF\n");
}

// --- Colours ---

TEST(DXFColors, ColoursComeFromTheEntityOrItsLayerHeldToTen) {
    // The line type DASHED has a group 62 of its own, which must not be taken for a layer's
    // colour; the last case puts a point on a layer of that name and expects 0. Layer Plain has no
    // group 62, and Hidden has a negative one, which DXF uses for a layer that is switched off.
    const Groups tables = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},  {2, "LTYPE"},   {70, "1"},
                           {0, "LTYPE"},   {2, "DASHED"}, {70, "0"},     {62, "9"},      {0, "ENDTAB"},
                           {0, "TABLE"},   {2, "LAYER"},  {70, "3"},     {0, "LAYER"},   {2, "Walls"},
                           {70, "0"},      {62, "3"},     {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "Plain"},
                           {70, "0"},      {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "Hidden"}, {70, "0"},
                           {62, "-6"},     {0, "ENDTAB"}, {0, "ENDSEC"}};
    // Colour 256 means "by layer" in DXF, and a missing group 62 is treated alike: both give 3 on
    // Walls. Otherwise the entity's own number wins, with its sign dropped and the result capped
    // at 10: -5 gives 5, -12 and 250 give 10. An unknown layer, or one without a colour, gives 0.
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
        // Copied for each case because the entities are appended to it; the tables have to come
        // first so that the layer colours are known when the point is read.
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
    // The section lists the wording, then the position, then angle before height ("30 2" from
    // groups 50 and 40), then the colour. The line after the text shows that dropping the text in
    // plain form does not swallow the next entity; there the object count falls from 2 to 1.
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
    // Digits count from the first one that is not zero, so 123456.789012345678 becomes
    // 123456.789012346 and the small number keeps its leading zeros in addition to fifteen digits.
    // The z value of a point lands in the header, after the count of 1, and 1e22 shows that
    // exponents are accepted on input and written on output.
    const Groups point = {{0, "POINT"}, {8, "0"}, {10, "123456.789012345678"}, {20, "-0.000123456789012345678"},
                          {30, "1e22"}};
    EXPECT_EQ(Convert(Entities(point), false).text, "1 1e+22\n123456.789012346 -0.000123456789012346\n\n\n");
}

// --- Reading the groups ---

TEST(DXFReading, OddlyWrittenGroupsReadAlike) {
    const std::string expected = "2 0\n1 2\n3 4\n\n\n";
    const std::string plainLine = Entities(Line(1, 2, 3, 4));
    // All cases must give the same single line from (1, 2) to (3, 4). Long values must be consumed
    // whole, or the rest would be read as the next code and shift every later pair. The
    // coordinates of skipped entities must not leak into the line that follows, and a hatch whose
    // group 2 says LINE starts no line, since only group 0 does. The LINE in the OBJECTS section
    // stays unread because of the section it is in.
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
         Entities({{0, "LINE"}, {8, std::string(150, 'L')}, {999, std::string(300, '7')}, {10, "1"}, {20, "2"},
                   {11, "3"}, {21, "4"}})},
        {"unconverted entities skipped",
         Entities(Groups{{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "1"}, {10, "5"}, {20, "5"}, {10, "6"},
                         {20, "6"}, {0, "3DFACE"}, {8, "0"}, {10, "0"}, {11, "1"}, {12, "2"}, {13, "3"},
                         {0, "HATCH"}, {8, "0"}, {2, "LINE"}} +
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
    // The cuts are found by searching the text: " 21" first occurs as the second y code of the
    // first line, so that entity loses its end point, and the last "  0" is the code before EOF,
    // so only the closing group is lost. Both must fail, which makes EOF mandatory even when each
    // entity is intact.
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
        // Both forms are tried, as the result must depend on the reading and not on what is
        // written.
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

// A missing block is no error: the drawing stays complete and simply gains no object. The point at
// (7, 7) proves that reading resumes after the INSERT, and B's point (1, 0) inserted at (10, 0)
// lands on (11, 0).
TEST(DXFInsert, AnUnknownBlockConvertsNothingAndTheNextEntityFollows) {
    const std::string drawing = Text(BlocksSection({{"B", 0, 0, Point(1, 0)}}) + Groups{{0, "SECTION"},
                                                                                         {2, "ENTITIES"}} +
                                     Insert("Missing", 5, 5) + Point(7, 7) + Insert("B", 10, 0) +
                                     Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted converted = Convert(drawing, false);
    EXPECT_TRUE(converted.complete);
    EXPECT_EQ(converted.text, "1 0\n7 7\n\n1 0\n11 0\n\n\n");
}

// The block's base point (1, 1) is subtracted before the insertion point is added: the line from
// (1, 1) to (2, 1) becomes (0, 0) to (1, 0) at the origin, and (10, 10) to (11, 10) at (10, 10).
// The seventh number in each section is the colour, 0. Three sections are two lines and EOF, so
// the empty block leaves no frame behind.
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

// An INSERT of a block that is already being replayed is passed over, directly or through another
// block. A alone yields its one point; A inserting B inserting A yields one from each. The drawing
// still counts as complete.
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
        // One more than the blocks give, for the point at (9, 9) after the INSERT.
        EXPECT_EQ(converted.objects, c.objects + 1);
        EXPECT_NE(converted.text.find("1 0\n9 9\n"), std::string::npos) << "the entity after the INSERT";
    }
}

TEST(DXFInsert, NestingStopsAtThirtyTwoLevels) {
    // Block Ni holds a point and inserts N(i+1) one to the right.
    std::vector<Block> blocks;
    // More blocks than the limit allows, so the nesting limit ends the replay and not the end of
    // the chain; N39 names a block N40 that is not defined.
    for (int i = 0; i < 40; ++i) {
        blocks.push_back({"N" + std::to_string(i), 0, 0, Point(0, i) + Insert("N" + std::to_string(i + 1), 1, 0)});
    }
    const std::string drawing = Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
                                     Insert("N0", 0, 0) + Groups{{0, "ENDSEC"}, {0, "EOF"}});
    const Converted converted = Convert(drawing, false);
    EXPECT_TRUE(converted.complete);
    const std::vector<PlainObject> points = ReadPlain(converted.text);
    // One point per level, from N0 to N31. Unlike the replay limit, reaching this one leaves the
    // drawing complete.
    ASSERT_EQ(points.size(), ADXFReader::kMaxNesting);
    // The deepest point replayed passed through every insertion.
    EXPECT_EQ(points.back().points[0], (std::pair<double, double>(31, 31)));
}

TEST(DXFInsert, BlocksMultiplyingThemselvesStopAtTheReplayLimit) {
    // Each level inserts the next ten times: 10^12 points if let run.
    std::vector<Block> blocks;
    // Twelve levels and the final block stay well under the nesting limit, so only the replay
    // limit can stop this drawing.
    for (int i = 0; i < 12; ++i) {
        Groups entities;
        for (int k = 0; k < 10; ++k) entities = entities + Insert("M" + std::to_string(i + 1), k, 0);
        blocks.push_back({"M" + std::to_string(i), 0, 0, entities});
    }
    blocks.push_back({"M12", 0, 0, Point(0, 0)});
    std::istringstream in(Text(BlocksSection(blocks) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} +
                               Insert("M0", 0, 0) + Groups{{0, "ENDSEC"}, {0, "EOF"}}));
    ADXFConverter converter(in, false, 18.0);
    // Lowered to keep the test short, and set before Convert() because that call does the
    // replaying.
    converter.Reader().SetReplayLimit(100000);
    converter.Convert();
    EXPECT_TRUE(converter.Reader().OverLimit());
    EXPECT_FALSE(converter.Complete());
}

TEST(DXFInsert, CoordinatesCarriedPastTheLargestNumberMakeTheDrawingIncomplete) {
    Groups huge = Insert("B", 0, 0);
    // Group 41 is the x scale of an INSERT. Appended last, it still belongs to the insertion, as
    // no new group 0 has begun. The point's x becomes 1e10 * 1e300 = 1e310, beyond the largest
    // double of about 1.8e308, hence infinite.
    huge.push_back({41, "1e300"});
    const std::string drawing = Text(BlocksSection({{"B", 0, 0, Point(1e10, 0)}}) +
                                     Groups{{0, "SECTION"}, {2, "ENTITIES"}} + huge +
                                     Groups{{0, "ENDSEC"}, {0, "EOF"}});
    std::istringstream in(drawing);
    ADXFConverter converter(in, true, 18.0);
    converter.Convert();
    EXPECT_TRUE(converter.Overflowed());
    EXPECT_FALSE(converter.Complete());
    // Besides being reported, the infinite value must not reach the text.
    EXPECT_EQ(converter.Text().find("inf"), std::string::npos);
}

// The drawing of insertions written by ezdxf, against the coordinates that
// ezdxf's own explosion of each insertion gives.
TEST(DXFInsert, InsertedEntitiesLandWhereEzdxfPutsThem) {
    // Opened in binary mode so that the reader gets the file's line ends unchanged on each
    // platform.
    std::ifstream drawing(testsupport::DataPath("export/dxf/inserts.dxf"), std::ios::binary);
    ASSERT_TRUE(drawing) << "inserts.dxf";
    ADXFConverter converter(drawing, true, 18.0);
    converter.Convert();
    ASSERT_TRUE(converter.Complete());
    std::vector<Section> sections = ReadSections(converter.Text());
    // Calling pop_back() on an empty vector is undefined, so the test has to stop here if nothing
    // was read.
    ASSERT_FALSE(sections.empty());
    sections.pop_back();  // EOF

    std::ifstream expected(testsupport::DataPath("export/dxf/inserts.expected"));
    std::string line;
    std::size_t index = 0;
    // Pairs line n of the expected file with section n, so the order of output is checked as well.
    // Each line holds a kind followed by its numbers.
    for (; std::getline(expected, line); ++index) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        std::vector<double> e;
        for (double v = 0.0; in >> v;) e.push_back(v);
        // Stops before the access below runs past the end when fewer sections were written than
        // expected.
        ASSERT_LT(index, sections.size());
        const Section& s = sections[index];
        ASSERT_EQ(s.kind, kind);
        const std::vector<double>& n = s.numbers;
        constexpr double tolerance = 1e-9;
        if (kind == "LINE") {
            // Six coordinates and the colour. As in the branches below, the size check covers the
            // colour but its value is not compared, since the expected file is about positions.
            ASSERT_EQ(n.size(), 7u);
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
        } else if (kind == "POINT") {
            ASSERT_EQ(n.size(), 4u);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
        } else if (kind == "CIRCLE") {
            ASSERT_EQ(n.size(), 5u);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
        } else if (kind == "ARC") {
            // Centre and radius, then the start and end points that the
            // angles give, running counter-clockwise.
            ASSERT_EQ(n.size(), 7u);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(n[i], e[i], tolerance) << i;
            // Comparing points instead of angles accepts angles that differ by whole turns, such
            // as -90 and 270.
            EXPECT_NEAR(n[0] + n[3] * std::cos(n[4] * kDegrees), e[4], tolerance);
            EXPECT_NEAR(n[1] + n[3] * std::sin(n[4] * kDegrees), e[5], tolerance);
            EXPECT_NEAR(n[0] + n[3] * std::cos(n[5] * kDegrees), e[6], tolerance);
            EXPECT_NEAR(n[1] + n[3] * std::sin(n[5] * kDegrees), e[7], tolerance);
        } else if (kind == "TEXT") {
            ASSERT_EQ(n.size(), 5u);
            EXPECT_NEAR(n[0], e[0], tolerance);
            EXPECT_NEAR(n[1], e[1], tolerance);
            // Reduces the difference to the nearest whole turn: 350 against -10 differs by 360,
            // which leaves 0.
            EXPECT_NEAR(std::remainder(n[2] - e[2], 360.0), 0.0, tolerance);
            EXPECT_NEAR(n[3], e[3], tolerance);
        }
    }
    // Catches sections left over after the last expected line, which the loop would not notice.
    EXPECT_EQ(index, sections.size());
    // Keeps the test from passing on a drawing and an expected file that agree but hold next to
    // nothing.
    EXPECT_GT(index, 20u);
}

// --- Whole drawings ---

TEST(DXFDrawing, EveryConvertedKindGivesTheStoredTexts) {
    // The file is opened anew for each form, as a conversion reads the stream to the end of the
    // drawing.
    for (const bool sectioned : {true, false}) {
        SCOPED_TRACE(sectioned ? "sectioned" : "plain");
        std::ifstream drawing(testsupport::DataPath("export/dxf/kinds.dxf"), std::ios::binary);
        ASSERT_TRUE(drawing);
        ADXFConverter converter(drawing, sectioned, 18.0);
        converter.Convert();
        EXPECT_TRUE(converter.Complete());
        const std::string& text = converter.Text();
        // Compares the whole text with the stored file for its form, so an intended change in
        // spacing, number format or order has to be made in both stored files too.
        testsupport::ExpectBytesLikeStored(
            std::vector<std::uint8_t>(text.begin(), text.end()),
            testsupport::DataPath(sectioned ? "export/dxf/kinds.sectioned.txt" : "export/dxf/kinds.plain.txt"));
    }
}

}  // namespace
