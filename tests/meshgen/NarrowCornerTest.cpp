// Two density contours that cross at a narrow angle leave wedges that no
// node fits into: the generator for crossing contours meshes them without
// an angle below the one at which the contours cross, and its mesh stays
// valid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "framework/ACommandHandler.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/CornerWalk.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The tip triangle of a wedge has the crossing angle itself; nothing else
// may come below it by more than rounding.
constexpr double kAngleTolerance = 0.01;

class Unasked : public AQuendMWAMG {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return kDone; }
};

// A rectangle of 1 000 x 800 m at map coordinates holding a rectangle A
// and a quadrilateral B whose lower edge crosses A's upper edge at its
// middle at `degrees`, and A's left edge steeply; nothing else in the
// domain is narrower than 90 - `degrees`.
meshgentest::HardDomain CrossingAt(double degrees, double size) {
    const double x0 = meshgentest::kMapX;
    const double y0 = meshgentest::kMapY;
    const double rise = 350.0 * std::tan(degrees * kPi / 180.0);
    meshgentest::HardDomain d;
    d.name = "NarrowCrossing";
    d.size = size;
    d.outline = {{x0, y0}, {x0 + 1000.0, y0}, {x0 + 1000.0, y0 + 800.0}, {x0, y0 + 800.0}, {x0, y0}};
    d.crossing.emplace_back(std::vector<ARealPoint>{{x0 + 200.0, y0 + 200.0},
                                                    {x0 + 800.0, y0 + 200.0},
                                                    {x0 + 800.0, y0 + 400.0},
                                                    {x0 + 200.0, y0 + 400.0},
                                                    {x0 + 200.0, y0 + 200.0}},
                            0.6 * size);
    d.crossing.emplace_back(std::vector<ARealPoint>{{x0 + 150.0, y0 + 400.0 - rise},
                                                    {x0 + 850.0, y0 + 400.0 + rise},
                                                    {x0 + 850.0, y0 + 650.0},
                                                    {x0 + 150.0, y0 + 650.0},
                                                    {x0 + 150.0, y0 + 400.0 - rise}},
                            0.4 * size);
    return d;
}

struct Crossing {
    double degrees;
    double size;
};

class NarrowCrossingTest : public projecttest::NewProjectTest, public ::testing::WithParamInterface<Crossing> {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        gAbortRequested = 0;
        AErrorState::Clear();
    }
};

TEST_P(NarrowCrossingTest, NoAngleFallsBelowTheCrossingAngle) {
    const Crossing c = GetParam();
    const meshgentest::HardDomain d = CrossingAt(c.degrees, c.size);
    auto* layer = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->FindLayerByName("TriMesh"));
    ASSERT_NE(layer, nullptr);
    meshgentest::HardLists lists(d);
    APreferences defaults;
    const AAMGInput input = lists.Input(layer, &defaults);
    Unasked generator;
    ASSERT_TRUE(kit::CatchFrame([&] { generator.MeshTriangles(input); })) << AErrorState::Code();

    const meshvalidity::Mesh mesh = meshvalidity::FromMesh(layer->GetGraphicMesh());
    ASSERT_GT(mesh.elements.size(), 100U);
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault : meshvalidity::Faults(mesh, sizes.CheckedDomain(), limits)) ADD_FAILURE() << fault;
    EXPECT_GE(meshvalidity::SmallestTriangleAngle(mesh), c.degrees - kAngleTolerance);
}

// Narrow to moderate crossings, the edge a few times finer or coarser than
// the wedge's first stretch.
INSTANTIATE_TEST_SUITE_P(Angles, NarrowCrossingTest,
                         ::testing::Values(Crossing{8.0, 30.0}, Crossing{13.8, 30.0}, Crossing{13.8, 12.0},
                                           Crossing{20.0, 30.0}, Crossing{26.0, 20.0}),
                         [](const ::testing::TestParamInfo<Crossing>& info) {
                             return "Degrees" + std::to_string(static_cast<int>(info.param.degrees * 10)) + "Size" +
                                    std::to_string(static_cast<int>(info.param.size));
                         });

TEST(CornerDirections, TheNarrowestAngleIsToAnotherEdgeAcrossTheHalfTurn) {
    cornerwalk::CornerDirections corners;
    // Two lines crossing at the origin at 10 degrees, the second one's
    // edges near the half turn where directions wrap.
    const double a = 10.0 * kPi / 180.0;
    corners.Add(0.0, 0.0, 1.0, 0.0);
    corners.Add(0.0, 0.0, -1.0, 0.0);
    corners.Add(0.0, 0.0, std::cos(a), std::sin(a));
    corners.Add(0.0, 0.0, -std::cos(a), -std::sin(a));
    corners.Add(0.0, 0.0, -1.0, 0.0);  // the same edge again, from the region beside
    struct Case {
        double toX, toY, expected;
    };
    for (const Case& c : {Case{1.0, 0.0, a}, Case{-1.0, 0.0, a}, Case{2.0 * std::cos(a), 2.0 * std::sin(a), a},
                          Case{-std::cos(a), -std::sin(a), a}, Case{0.0, 1.0, kPi / 2.0 - a}}) {
        EXPECT_NEAR(corners.NarrowestAngle(0.0, 0.0, c.toX, c.toY), c.expected, 1e-12) << c.toX << " " << c.toY;
    }
    // A point no edge leaves, and a lone edge, have no corner.
    EXPECT_EQ(corners.NarrowestAngle(5.0, 5.0, 6.0, 5.0), kPi);
    corners.Add(5.0, 5.0, 6.0, 5.0);
    EXPECT_EQ(corners.NarrowestAngle(5.0, 5.0, 6.0, 5.0), kPi);
}

}  // namespace
