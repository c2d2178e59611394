/*
 * Checks arcs, circles and polygons in real coordinates: bounds and hits, what they draw on a
 * recording layer, transforms, description text and the stream. Arcs get the closest look, because
 * their angles wrap at 360 degrees and are mirrored when a layer axis runs the other way. Hit
 * tests work from the real point and a tolerance for each axis, so the pixel argument is left
 * empty. Drawing is judged by the lines, polylines and rectangles the layer has gathered since
 * they were last cleared.
 */
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

using picturetest::ShapeRecordingLayer;

constexpr ARealPoint kTolerance{0.1, 0.1};

class PictShapesTest : public ::testing::Test {
protected:
    ALayerManager manager;
    ShapeRecordingLayer layer{&manager};
};

TEST_F(PictShapesTest, ArcsCoverTheirAnglesForBoundsAndHits) {
    // Take 350 to 10 on the unit circle. Both ends have x = cos 10 = 0.985, but the arc passes 0
    // degrees, where x is 1, so the width is 1 - 0.985 = 0.015. In y it runs from -0.174 to 0.174,
    // a height of 0.347. Bounds taken from the two ends alone would have no width.
    const struct {
        const char* name;
        double start, end;
        // Left empty where only the right-hand edge is checked.
        ARealRect bounds;
        double hitAt;   // an angle on the arc
        double missAt;  // an angle off it (NaN: none)
    } cases[] = {
        // Through 0 degrees: the bounds reach cx + r, and 0 is hit.
        {"350 to 10", 350.0, 10.0, ARealRect(std::cos(350.0 * M_PI / 180.0), std::sin(350.0 * M_PI / 180.0),
                                             1.0 - std::cos(10.0 * M_PI / 180.0), 2.0 * std::sin(10.0 * M_PI / 180.0)),
         0.0, 180.0},
        {"0 to 90", 0.0, 90.0, ARealRect(0.0, 0.0, 1.0, 1.0), 45.0, 200.0},
        // Start equal to end is a full turn, for the bounds as for the hits.
        {"equal ends", 30.0, 30.0, ARealRect(-1.0, -1.0, 2.0, 2.0), 200.0, NAN},
        // A transformed arc keeps an end beyond 360 and still passes 0.
        {"350 to 370", 350.0, 370.0, ARealRect(), 5.0, 180.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        APictArc arc(ARealPoint(0.0, 0.0), 1.0, c.start, c.end);
        const ARealRect bounds = arc.GetRealBounds(nullptr);
        if (!c.bounds.IsEmpty()) {
            EXPECT_NEAR(bounds.x, c.bounds.x, 1e-12);
            EXPECT_NEAR(bounds.y, c.bounds.y, 1e-12);
            EXPECT_NEAR(bounds.width, c.bounds.width, 1e-12);
            EXPECT_NEAR(bounds.height, c.bounds.height, 1e-12);
        } else {
            // The right-hand edge at 1 shows that the arc from 350 to 370 passes 0 degrees, just
            // as 350 to 10 does.
            EXPECT_NEAR(bounds.x + bounds.width, 1.0, 1e-12);
        }
        // The arcs have their centre at the origin and radius 1, so the cosine and sine of an
        // angle are a point on the ring.
        auto on = [](double degrees) {
            return ARealPoint(std::cos(degrees * M_PI / 180.0), std::sin(degrees * M_PI / 180.0));
        };
        EXPECT_TRUE(arc.HitTest(&layer, {}, on(c.hitAt), kTolerance));
        // Tested with isnan because NaN is unequal to everything, itself included.
        if (!std::isnan(c.missAt)) {
            EXPECT_FALSE(arc.HitTest(&layer, {}, on(c.missAt), kTolerance));
        }
        // Off the ring, nothing is hit.
        EXPECT_FALSE(arc.HitTest(&layer, {}, ARealPoint(0.5 * on(c.hitAt).x, 0.5 * on(c.hitAt).y), kTolerance));
    }
}

TEST_F(PictShapesTest, ArcAnglesFollowTheLayerAxes) {
    const struct {
        std::int32_t horizontal, vertical;
        // A reversed x axis turns an angle a into 180 - a, and a reversed y axis turns it into 360
        // - a. With x reversed, 0 and 90 become 180 and 90, and the ends are swapped so that the
        // start stays the smaller: 90 to 180. With both reversed, the arc turns by 180 degrees.
        double start, end;
    } cases[] = {{2, 1, 0.0, 90.0}, {-2, 1, 90.0, 180.0}, {2, -1, 270.0, 360.0}, {-2, -1, 180.0, 270.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + " " + std::to_string(c.vertical));
        double start = 0.0;
        double end = 0.0;
        APictArc::KitAngles(0.0, 90.0, c.horizontal, c.vertical, start, end);
        EXPECT_DOUBLE_EQ(start, c.start);
        EXPECT_DOUBLE_EQ(end, c.end);

        // Drawn, the line runs between the pixels of the arc's two ends,
        // whatever the directions, and through the pixel of 45 degrees.
        layer.polylines.clear();
        layer.scale.SetDirections(c.horizontal, c.vertical);
        APictArc arc(ARealPoint(5.0, 5.0), 2.0, 0.0, 90.0);
        arc.Draw(&layer, 0);
        ASSERT_EQ(layer.polylines.size(), 1u);
        const std::vector<ALocalPoint>& line = layer.polylines[0];
        // With the centre at (5, 5) and radius 2, the arc starts at (7, 5) for 0 degrees and ends
        // at (5, 7) for 90.
        const ALocalPoint first = layer.Pixel(7.0, 5.0);
        const ALocalPoint last = layer.Pixel(5.0, 7.0);
        // One pixel of slack in each direction takes up the rounding.
        auto near = [](ALocalPoint a, ALocalPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
        // Either order is accepted, because mirroring an axis can swap the end the line starts
        // from.
        EXPECT_TRUE((near(line.front(), first) && near(line.back(), last)) ||
                    (near(line.front(), last) && near(line.back(), first)));
        // At 45 degrees both offsets are 2 * cos 45, the square root of 2.
        const ALocalPoint middle = layer.Pixel(5.0 + std::sqrt(2.0), 5.0 + std::sqrt(2.0));
        // Points lie 4 degrees apart: within 3 pixels of it at this radius.
        EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&](ALocalPoint p) {
            return std::abs(p.x - middle.x) <= 3 && std::abs(p.y - middle.y) <= 3;
        }));
        // An open line: it does not come back to its start.
        EXPECT_FALSE(near(line.front(), line.back()));
    }
}

TEST_F(PictShapesTest, ShapesDrawAsTheirKindAsks) {
    // One vertex: a cross of 5 pixels, and one handle.
    APictPolygon* point = picturetest::NewPolygon({{3.0, 3.0}});
    point->Draw(&layer, 0);
    const ALocalPoint p = layer.Pixel(3.0, 3.0);
    ASSERT_EQ(layer.lines.size(), 2u);
    // Two pixels to each side of the centre make the 5, with the horizontal stroke first.
    EXPECT_EQ(layer.lines[0].first, (ALocalPoint{p.x - 2, p.y}));
    EXPECT_EQ(layer.lines[0].second, (ALocalPoint{p.x + 2, p.y}));
    EXPECT_EQ(layer.lines[1].first, (ALocalPoint{p.x, p.y - 2}));
    EXPECT_EQ(layer.lines[1].second, (ALocalPoint{p.x, p.y + 2}));
    point->DrawSelectionHandles(&layer, 0);
    EXPECT_EQ(layer.rects.size(), 1u);
    delete point;

    // Two vertices: two handles on them; more: the four corners.
    layer.rects.clear();
    APictPolygon line(APolygon{{1.0, 1.0}, {4.0, 2.0}});
    line.DrawSelectionHandles(&layer, 0);
    ASSERT_EQ(layer.rects.size(), 2u);
    // A handle's square begins 2 pixels before its point, so adding 2 gives the vertex again.
    EXPECT_EQ(layer.rects[1].x + 2, layer.Pixel(4.0, 2.0).x);
    layer.rects.clear();
    APictPolygon triangle(APolygon{{1.0, 1.0}, {4.0, 2.0}, {2.0, 5.0}});
    triangle.DrawSelectionHandles(&layer, 0);
    // Three vertices get four handles: from here on they sit on the corners of the bounds and no
    // longer on the vertices.
    EXPECT_EQ(layer.rects.size(), 4u);
    triangle.Draw(&layer, 0);
    ASSERT_EQ(layer.polylines.size(), 1u);
    // The line has as many points as the polygon has vertices. Drawing does not add the first one
    // again to close it.
    EXPECT_EQ(layer.polylines[0].size(), 3u);

    // Radius 0 draws nothing.
    const std::size_t before = layer.DrawnCount();
    APictCircle(ARealPoint(1.0, 1.0), 0.0).Draw(&layer, 0);
    APictArc(ARealPoint(1.0, 1.0), 0.0, 0.0, 90.0).Draw(&layer, 0);
    EXPECT_EQ(layer.DrawnCount(), before);
    // The layer's scale makes one real unit many pixels: a radius of 1
    // draws.
    APictCircle(ARealPoint(1.0, 1.0), 1.0).Draw(&layer, 0);
    EXPECT_EQ(layer.DrawnCount(), before + 1);
}

TEST_F(PictShapesTest, PolygonsAreHitWithinTheToleranceOfTheirLine) {
    APictPolygon line(APolygon{{0.0, 0.0}, {10.0, 0.0}});
    // The y tolerance is twice the x one: 0.15 in y is still within.
    const ARealPoint tolerance{0.1, 0.2};
    // Each axis is measured against its own tolerance: 0.15 in y is within 0.2, and 0.25 is not.
    // The last point lies on the line's extension, 0.2 beyond its end, where x allows only 0.1, so
    // the hit stops at the ends.
    EXPECT_TRUE(line.HitTest(&layer, {}, ARealPoint(5.0, 0.15), tolerance));
    EXPECT_FALSE(line.HitTest(&layer, {}, ARealPoint(5.0, 0.25), tolerance));
    EXPECT_FALSE(line.HitTest(&layer, {}, ARealPoint(10.2, 0.0), tolerance));
    EXPECT_FALSE(APictPolygon().IsValid());
    EXPECT_TRUE(line.IsValid());
}

TEST_F(PictShapesTest, TransformsScaleTheGeometry) {
    AXformMatrix matrix;
    matrix.SetScalingAbout(AHomogeneousPoint::AHomogeneousPointXYZ(2.0, 3.0, 1.0),
                           AHomogeneousPoint::AHomogeneousPointXY(0.0, 0.0));
    APictCircle circle(ARealPoint(1.0, 1.0), 1.0);
    ARealRect bounds;
    circle.Transform(matrix, 0, bounds);
    EXPECT_EQ(circle.Center(), ARealPoint(2.0, 3.0));
    // The factors differ, 2 in x and 3 in y, but a circle has one radius. Here it grows by 2,
    // while the centre moves by both factors.
    EXPECT_DOUBLE_EQ(circle.Radius(), 2.0);
    APictArc arc(ARealPoint(0.0, 0.0), 1.0, 350.0, 10.0);
    arc.Transform(matrix, 0, bounds);
    // The start is brought into 0 to 360 and the end is kept at or above it. An arc through 0
    // degrees may therefore end beyond 360, and Covers has to allow for that.
    EXPECT_GE(arc.StartAngle(), 0.0);
    EXPECT_LT(arc.StartAngle(), 360.0);
    EXPECT_GE(arc.EndAngle(), arc.StartAngle());
    // Still through 0 degrees after the transform.
    EXPECT_TRUE(arc.Covers(0.0));
    EXPECT_FALSE(arc.Covers(180.0));
    APictPolygon square(APolygon{{1.0, 1.0}, {2.0, 1.0}, {2.0, 2.0}});
    square.Transform(matrix, 0, bounds);
    // The vertices become (2, 3), (4, 3) and (4, 6), which gives a width of 2 and a height of 3.
    EXPECT_EQ(bounds, ARealRect(2.0, 3.0, 2.0, 3.0));
    // The copy repeats the first vertex at the end, so 3 become 4.
    EXPECT_EQ(square.ClosedCopy().VertexCount(), 4);
}

TEST_F(PictShapesTest, DescriptionsWriteTheKindsKeys) {
    APictArc arc(ARealPoint(1.0, 2.0), 3.0, 10.0, 20.0);
    arc.SetColorIndex(4);
    std::ostringstream out;
    arc.WriteDescriptionBegin(out);
    arc.WriteDescriptionBody(out);
    arc.WriteDescriptionEnd(out);
    // The shape's own keys come before the colour. The colour is in quotes, while the radius, the
    // coordinates and the angles are not. There is no line for extra info, since none was set.
    EXPECT_EQ(out.str(),
              "Arc:{Radius: 3\r\nCenter:{ x: 1\r\ny: 2}\r\nStart Angle: 10\r\nEnd Angle: 20\r\nColor: \"4\"\r\n}\r\n");
    APictPolygon polygon(APolygon{{1.0, 2.0}, {3.0, 4.0}});
    polygon.SetExtraInfo("well \"7\"");
    std::ostringstream text;
    polygon.WriteDescriptionBegin(text);
    polygon.WriteDescriptionBody(text);
    polygon.WriteDescriptionEnd(text);
    // Each vertex gets a key of its own, in order. The extra info follows with its quotes escaped,
    // and a colour that was never set is written as 0.
    EXPECT_EQ(text.str(),
              "Polygon:{Vertex:{ x: 1\r\ny: 2}\r\nVertex:{ x: 3\r\ny: 4}\r\nExtra Info: \"well \\\"7\\\"\"\r\n"
              "Color: \"0\"\r\n}\r\n");
}

TEST(PictShapesStream, ShapesReadBackAsWritten) {
    APictArc arc(ARealPoint(1.0, 2.0), 3.0, 350.0, 10.0);
    arc.SetColorIndex(-3);
    APictCircle circle(ARealPoint(-1.0, 0.5), 2.5);
    // The last vertex repeats the first on purpose: the count of 3 below shows that it is kept.
    APictPolygon polygon(APolygon{{1.0, 2.0}, {3.0, 4.0}, {1.0, 2.0}});
    polygon.SetExtraInfo("pond");
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        WriteObjectRef(out, &arc);
        WriteObjectRef(out, &circle);
        WriteObjectRef(out, &polygon);
    });
    APictArc* arcRead = nullptr;
    APictCircle* circleRead = nullptr;
    APictPolygon* polygonRead = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        // References carry no names, so they must be read in the order in which they were written,
        // each into a pointer of the matching type.
        ReadOwnedObjectRef(in, arcRead);
        ReadOwnedObjectRef(in, circleRead);
        ReadOwnedObjectRef(in, polygonRead);
    });
    ASSERT_NE(arcRead, nullptr);
    ASSERT_NE(circleRead, nullptr);
    ASSERT_NE(polygonRead, nullptr);
    EXPECT_EQ(arcRead->Center(), arc.Center());
    EXPECT_EQ(arcRead->StartAngle(), 350.0);
    // The end stays at 10, below the start. Only a transform rewrites it as an angle beyond 360,
    // the stream keeps the angles as they were given.
    EXPECT_EQ(arcRead->EndAngle(), 10.0);
    EXPECT_EQ(arcRead->GetColorIndex(), -3);
    EXPECT_EQ(circleRead->Radius(), 2.5);
    EXPECT_EQ(polygonRead->VertexCount(), 3);
    EXPECT_EQ(polygonRead->VertexAt(1), ARealPoint(3.0, 4.0));
    ASSERT_NE(polygonRead->GetExtraData(), nullptr);
    delete arcRead;
    delete circleRead;
    delete polygonRead;
}

TEST(PictShapesStream, AVertexCountBeyondTheBytesLeftIsABadFormat) {
    MemoryFile file = oldlayer::OldFile(82, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("Pcpg"));
        out.WriteLong(static_cast<std::int32_t>(XGraphicObject::kVisible));
        out.WriteInt(0);
        out.WriteInt(0);
        // So many vertices would need 65536 * 16 = 1048576 bytes of coordinates, and only the 16
        // bytes of one vertex follow. The count has to be held against the bytes left for the file
        // to be refused as a bad format.
        out.WriteInt(0x10000);
        out.WriteDouble(1.0).WriteDouble(2.0);
        oldlayer::WriteEnd(out);
    });
    picturetest::ExpectRefusedObject<APictPolygon>(file);
}

}  // namespace
