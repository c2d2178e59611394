// A whole picture description read as bare polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/APDLToPolygonsParser.h"

namespace {

// What a "Maps" layer writes for a square, a text, a colour-map frame, a
// circle, an arc and a point, with Windows line ends.
const char* const kDescription =
    "*Polygon:{Vertex:{ x: 0\r\ny: 0}\r\nVertex:{ x: 4\r\ny: 0}\r\nVertex:{ x: 4\r\ny: 4}\r\n"
    "Vertex:{ x: 0\r\ny: 0}\r\nExtra Info: \"pond\"\r\nColor: \"3\"\r\n}\r\n"
    "Text:{Text: \"Lake\"\r\nHeight: 12\r\nVAlignment: BaseLine\r\nHAlignment: Left\r\nAngle: 0\r\n"
    "Start Point:{ x: 1\r\ny: 1}\r\nColor: \"0\"\r\n}\r\n"
    "Color Map Chart:{Extra Info: \"x\"\r\nColor: \"0\"\r\nLayer: \"Mesh\"\r\n"
    "Bound Rect: { Origin: { x: 0\r\ny: 0}\r\nExtent:{x: 5\r\ny: 5}}\r\n}\r\n"
    "Circle:{Radius: 2\r\nCenter:{ x: 5\r\ny: 5}\r\nColor: \"0\"\r\n}\r\n"
    "Arc:{Radius: 1\r\nCenter:{ x: 0\r\ny: 0}\r\nStart Angle: 0\r\nEnd Angle: 90\r\nColor: \"0\"\r\n}\r\n"
    "point:{vertex:{x: 7 y: 8}}\r\n";

TEST(APDLToPolygonsParser, OnlyTheShapesGivePolygonsInTheirOrder) {
    const std::vector<APolygon> polygons = APDLToPolygonsParser::ReadPolygons(kDescription, 18.0);
    ASSERT_EQ(polygons.size(), 4u);
    ASSERT_EQ(polygons[0].VertexCount(), 4);
    EXPECT_EQ(polygons[0].GetVertex(2), ARealPoint(4.0, 4.0));
    // The circle: 20 points and the first again.
    ASSERT_EQ(polygons[1].VertexCount(), 21);
    EXPECT_EQ(polygons[1].GetVertex(0), ARealPoint(7.0, 5.0));
    EXPECT_EQ(polygons[1].GetVertex(20), polygons[1].GetVertex(0));
    // The quarter arc: both ends and four points between.
    ASSERT_EQ(polygons[2].VertexCount(), 6);
    EXPECT_NEAR(polygons[2].GetVertex(5).x, 0.0, 1e-12);
    EXPECT_NEAR(polygons[2].GetVertex(5).y, 1.0, 1e-12);
    // Keys in lower case.
    ASSERT_EQ(polygons[3].VertexCount(), 1);
    EXPECT_EQ(polygons[3].GetVertex(0), ARealPoint(7.0, 8.0));
}

TEST(APDLToPolygonsParser, AnEmptyShapeGivesAnEmptyPolygonAndTextWithoutShapesNone) {
    const struct {
        const char* text;
        std::vector<int> counts;
    } cases[] = {
        {"*Line:{}", {0}},
        {"*", {}},
        {"", {}},
        {"*Text:{Text: \"a\"}\r\n3D Chart:{Layer: \"x\"}\r\n", {}},
        {"*Spline:{Vertex:{x: 1 y: 1}} Square:{Vertex:{x: 1 y: 1} Vertex:{x: 2 y: 1}}", {2}},
    };
    for (const auto& c : cases) {
        const std::vector<APolygon> polygons = APDLToPolygonsParser::ReadPolygons(c.text, 18.0);
        std::vector<int> counts;
        for (const APolygon& p : polygons) counts.push_back(p.VertexCount());
        EXPECT_EQ(counts, c.counts) << c.text;
    }
}

}  // namespace
