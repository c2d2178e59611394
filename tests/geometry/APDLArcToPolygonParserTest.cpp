// Arcs and circles of picture description text as points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/APDLArcToPolygonParser.h"
#include "geometry/APolygon.h"

namespace {

ARealPoint VertexOf(const APolygon& polygon, int i) { return polygon.GetVertex(i); }

double AngleOf(const ARealPoint& p, const ARealPoint& centre) {
    return std::atan2(p.y - centre.y, p.x - centre.x) * 180.0 / M_PI;
}

TEST(APDLArcToPolygonParser, PointsFollowTheSweepAndTheStep) {
    const struct {
        const char* body;
        double step;
        int vertices;
        bool closed;
        double firstAngle, lastAngle;  // degrees about the centre
    } cases[] = {
        // A circle: 20 distinct points and the first again.
        {"Center: { X: 5 Y: -2 } Radius: 2", 18.0, 21, true, 0.0, 0.0},
        // Both ends of an arc are points.
        {"Center: { X: 5 Y: -2 } Radius: 2 Start Angle: 0 End Angle: 90", 18.0, 6, false, 0.0, 90.0},
        // Equal angles are a full turn from there.
        {"Center: { X: 5 Y: -2 } Radius: 2 Start Angle: 90 End Angle: 90", 18.0, 21, true, 90.0, 90.0},
        // Through 0: 20 degrees with a step of 18 gives the two ends.
        {"Center: { X: 5 Y: -2 } Radius: 2 START ANGLE: 350 END ANGLE: 10", 18.0, 2, false, -10.0, 10.0},
        // A step larger than the sweep still gives both ends.
        {"Center: { X: 5 Y: -2 } Radius: 2 Start Angle: 0 End Angle: 30", 45.0, 2, false, 0.0, 30.0},
        // Unknown keys of the shape bodies are passed over.
        {"Center: { X: 5 Y: -2 } Radius: 2 Color: \"3\" Extra Info: \"1 2\" End Angle: 36", 18.0, 3, false, 0.0,
         36.0},
    };
    const ARealPoint centre(5.0, -2.0);
    for (const auto& c : cases) {
        APolygon polygon;
        APDLArcToPolygonParser::AppendArc(c.body, c.step, polygon);
        ASSERT_EQ(polygon.VertexCount(), c.vertices) << c.body;
        for (int i = 0; i < polygon.VertexCount(); ++i) {
            const ARealPoint p = VertexOf(polygon, i);
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 2.0, 1e-12) << c.body;
        }
        EXPECT_NEAR(AngleOf(VertexOf(polygon, 0), centre), c.firstAngle, 1e-9) << c.body;
        EXPECT_NEAR(AngleOf(VertexOf(polygon, c.vertices - 1), centre), c.lastAngle, 1e-9) << c.body;
        const ARealPoint first = VertexOf(polygon, 0), last = VertexOf(polygon, c.vertices - 1);
        EXPECT_EQ(first.x == last.x && first.y == last.y, c.closed) << c.body;
    }
}

TEST(APDLArcToPolygonParser, ACircleIsStepsOfEqualAngle) {
    APolygon polygon;
    APDLArcToPolygonParser::AppendArc("Center: { X: 0 Y: 0 } Radius: 1", 30.0, polygon);
    ASSERT_EQ(polygon.VertexCount(), 13);
    for (int i = 1; i < 12; ++i) {
        EXPECT_NEAR(AngleOf(VertexOf(polygon, i), {0, 0}), i <= 6 ? 30.0 * i : 30.0 * i - 360.0, 1e-9);
    }
}

TEST(APDLArcToPolygonParser, AStartBeyondTheEndByAFullTurnGivesTwoEqualPoints) {
    APolygon polygon;
    APDLArcToPolygonParser::AppendArc("Radius: 1 Start Angle: 400 End Angle: 40", 18.0, polygon);
    ASSERT_EQ(polygon.VertexCount(), 2);
    EXPECT_DOUBLE_EQ(VertexOf(polygon, 0).x, VertexOf(polygon, 1).x);
    EXPECT_DOUBLE_EQ(VertexOf(polygon, 0).y, VertexOf(polygon, 1).y);
}

TEST(APDLArcToPolygonParser, TextThatNamesNoNumbersGivesNoPoints) {
    // Damaged or hostile text: nothing that could not be saved and read
    // back, and no sweep that asks for billions of points.
    const struct {
        const char* body;
        double step;
        int most;
    } cases[] = {
        {"Radius: 1 Center: { X: 1e999 Y: 0 }", 18.0, 0},
        {"Radius: 1 Start Angle: 0 End Angle: 1e300", 18.0, APDLArcToPolygonParser::kMaxPoints + 1},
    };
    for (const auto& c : cases) {
        APolygon polygon;
        APDLArcToPolygonParser::AppendArc(c.body, c.step, polygon);
        EXPECT_LE(polygon.VertexCount(), c.most) << c.body;
        for (int i = 0; i < polygon.VertexCount(); ++i) {
            EXPECT_TRUE(std::isfinite(VertexOf(polygon, i).x) && std::isfinite(VertexOf(polygon, i).y)) << c.body;
        }
    }
}

TEST(APDLArcToPolygonParser, AStepBelowOneDegreeIsRaisedToOne) {
    // An old project stores 0 for the step: the arc still ends, one point a
    // degree, and so do steps that are no number of degrees at all.
    for (const double step : {0.0, -5.0, 1e-300, std::nan("")}) {
        APolygon polygon;
        APDLArcToPolygonParser::AppendArc("Radius: 1 Start Angle: 0 End Angle: 90", step, polygon);
        ASSERT_EQ(polygon.VertexCount(), 91) << step;
        EXPECT_NEAR(AngleOf(VertexOf(polygon, 1), {0, 0}), 1.0, 1e-9) << step;
        EXPECT_NEAR(AngleOf(VertexOf(polygon, 90), {0, 0}), 90.0, 1e-9) << step;
    }
}

TEST(APDLArcToPolygonParser, ABodyWithoutANumberForTheRadiusPutsThePointsAtTheCentre) {
    for (const char* body : {"Center: { X: 3 Y: 4 } End Angle: 90", "Radius: x Center: { X: 3 Y: 4 } End Angle: 90"}) {
        APolygon polygon;
        APDLArcToPolygonParser::AppendArc(body, 45.0, polygon);
        ASSERT_EQ(polygon.VertexCount(), 3) << body;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(VertexOf(polygon, i).x, 3.0) << body;
            EXPECT_EQ(VertexOf(polygon, i).y, 4.0) << body;
        }
    }
}

}  // namespace
