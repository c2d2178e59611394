// The input and size-grid stages as the driver runs them: the grid that
// the later stages read, looked at just before the element estimate.
#include <gtest/gtest.h>

#include "document/layers/APreferences.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/SizeGrid.h"
#include "tests/meshgen/GeneratorInputsFixture.h"

namespace {

using meshgentest::Box;
using meshgentest::GeneratorInputs;

// Reads the grid where the estimate would, then stops the run there.
class GridReader : public AQuendAMG {
public:
    std::int32_t EstimateElementCount(const AMGState& s) override {
        const auto at = [&s](double x, double y) { return SizeAt(s, x - s.originX, y - s.originY); };
        minimalSize = s.minimalSize;
        cellSize = s.cellSize;
        atWell = at(80, 25);
        inSquare = at(45, 25);
        farAway = at(2, 48);
        wellSize = s.wells.At<WellRecord>(0).s;
        outlineCount = s.ContourPointCount(0);
        return 0;
    }
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return -1; }
    double minimalSize = 0, cellSize = 0, atWell = 0, inSquare = 0, farAway = 0, wellSize = -1;
    std::int32_t outlineCount = 0;
};

TEST(SizeGridRun, TheDriverBuildsTheGridTheLaterStagesRead) {
    GeneratorInputs in;
    // The outline with a collinear vertex that REMOVEPOINTS takes out.
    const APolygon outline{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
    in.Geometry(outline);
    in.Density(outline, 10.0);
    in.Density(Box(40, 20, 10, 10), 2.0);
    in.Well(80, 25, 0.5);
    APreferences prefs;
    prefs.w2wDistanceAffectDensity = 1;
    prefs.c2wDistanceAffectDensity = 0;
    prefs.c2cDistanceAffectDensity = 0;
    prefs.smallSegmentsAffectDensity = 0;
    prefs.removePoints = 1;
    prefs.maxEdgeGrowth = 10;
    GridReader g;
    EXPECT_EQ(g.RunMeshGenerator(in.s, &prefs, AMGState::kTriangles), AQuendAMG::kCancelled);
    EXPECT_FALSE(in.s.HoldsAnyTable());
    EXPECT_EQ(g.minimalSize, 0.5);
    EXPECT_EQ(g.cellSize, 1.5);
    EXPECT_EQ(g.atWell, 0.5);
    EXPECT_EQ(g.inSquare, 2.0);
    EXPECT_EQ(g.farAway, 10.0);
    EXPECT_EQ(g.wellSize, 0.0) << "wells are not yet nodes";
    EXPECT_EQ(g.outlineCount, 5) << "the geometry is read again and thinned as the boundary was: a removed vertex sets no size";
}

}  // namespace
