// A whole driver run from the command's lists: the input stages, the size
// grid, bridging, the advancing front and joining give a valid
// triangulation of the domain before the layer's mesh is built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/layers/APreferences.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/TriangulationCheck.h"
#include "tests/meshgen/GeneratorInputsFixture.h"
#include "tests/meshgen/GeneratorStateSupport.h"

namespace {

using meshgentest::Box;
using meshgentest::GeneratorInputs;

// Checks the triangles where the driver tests them, in local coordinates:
// the contour tables hold the geometry there, and the wells their nodes.
class CheckingGenerator : public AQuendAMG {
public:
    std::string fault = "not reached";
    std::int32_t triangles = 0;
    std::int32_t wellNodes = 0;

    std::int32_t CheckTriangles(AMGState& s) override {
        const triangulationcheck::Domain domain = meshgentest::LocalDomain(s);
        for (std::int32_t i = 0; i < s.wellCount; ++i) wellNodes += s.wells.At<WellRecord>(i).s > 0 ? 1 : 0;
        fault = triangulationcheck::Check(s, domain);
        triangles = s.triangleCount;
        return AQuendAMG::CheckTriangles(s);
    }
};

TEST(GeneratorRun, ADomainWithAHoleAndAWellIsTriangulatedByTheWholeDriver) {
    GeneratorInputs in;
    const APolygon outline{{1000, 2000}, {1100, 2000}, {1100, 2050}, {1000, 2050}, {1000, 2000}};
    in.Geometry(outline);
    in.Geometry(Box(1040, 2020, 10, 10));
    in.Density(outline, 6.0);
    in.Density(Box(1060, 2010, 20, 20), 3.0);
    in.Well(1080, 2040, 1.5);
    APreferences prefs;
    prefs.w2wDistanceAffectDensity = 1;
    prefs.c2wDistanceAffectDensity = 1;
    prefs.c2cDistanceAffectDensity = 1;
    prefs.smallSegmentsAffectDensity = 1;
    prefs.removePoints = 1;
    prefs.maxEdgeGrowth = 10;
    prefs.numSmoothIterations = 0;
    CheckingGenerator g;
    EXPECT_EQ(g.RunMeshGenerator(in.s, &prefs, AMGState::kTriangles), AQuendAMG::kDone);
    EXPECT_EQ(g.fault, "");
    EXPECT_GT(g.triangles, 100);
    EXPECT_EQ(g.wellNodes, 1);
    EXPECT_FALSE(in.s.HoldsAnyTable());
}

}  // namespace
