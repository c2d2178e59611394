// A thousand wells in one domain, at the preferences' defaults: a wavy
// outline of 400 vertices with an island and two slits; 948 wells free of
// sizes 0 to half the element size, 32 on the outline, the island and the
// slits, and 20 a thousandth to two thousandths of the element size from
// another, most of them at the same height as their neighbour.  Every well
// in the domain is a node of the mesh, in both generators, and the mesh is
// valid.  A well that the front shuts in all the same is found when the
// front is done, and the command names it and leaves the layer as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "framework/Alerts.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/LostWells.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshgen/DomainFile.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"

namespace {

// The generators without the element-count question.
template <class Generator>
class Unasked : public Generator {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return AQuendAMG::kDone; }
};

// Whether the point lies in the domain: inside the outline or on it, and,
// where the islands are holes, not inside one (on its edge it is in).
bool InDomain(const meshgentest::HardDomain& d, bool islandsAreHoles, const ARealPoint& p, double tolerance) {
    using namespace meshgentest::harddomain;
    const auto onRing = [&](const std::vector<ARealPoint>& ring) {
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            if (SegmentDistance(p, ring[i], ring[i + 1]) <= tolerance) return true;
        }
        return false;
    };
    if (!Inside(d.outline, p) && !onRing(d.outline)) return false;
    for (const auto& island : d.islands) {
        if (islandsAreHoles && Inside(island, p) && !onRing(island)) return false;
    }
    return true;
}

// The first generator; the second on the domain as given (which it hands
// to the first's stages, as nothing crosses); the second with the island
// carrying the outline's density, so that the domain is cut into regions
// (the island and the rest), each meshed with its own front.
enum class Which { Plain, Crossing, Regions };

class CloseWellsTest : public meshgentest::GenerateMeshTest, public ::testing::WithParamInterface<Which> {};

TEST_P(CloseWellsTest, EveryWellInTheDomainIsANode) {
    const Which which = GetParam();
    const bool crossing = which != Which::Plain;
    const bool regions = which == Which::Regions;
    const meshgentest::DomainFile file = meshgentest::ReadDomainFile("thousand_wells");
    const meshgentest::HardDomain& d = file.domain;
    ASSERT_EQ(d.wells.size(), 1000u);
    document->GetPreferences().maxEdgeGrowth = file.MaxEdgeGrowth();
    if (crossing) {
        document->GetPreferences().domainCanIntersect = true;
        domain->SetAllowIntersectionChangeable(1);
        ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
    }
    AGraphicContour* outline = meshgentest::DrawDomain(domain, d, regions ? d.size : 0.0);
    Unasked<AQuendAMG> plain;
    Unasked<AQuendMWAMG> intersecting;
    AAMGCommand command(616, document.get(), mesh, outline, 1);
    command.SetGenerators(&plain, &intersecting);
    ASSERT_TRUE(kit::CatchFrame([&] { command.DoIt(); })) << AErrorState::Code() << " " << AErrorState::MessageId();

    const meshvalidity::Mesh m = meshvalidity::FromMesh(mesh->GetGraphicMesh());
    const double tolerance = 1e-6 * d.size;
    std::vector<ARealPoint> inDomain;
    for (const ARealPoint& well : d.wells) {
        if (InDomain(d, !regions, well, tolerance)) inDomain.push_back(well);
    }
    EXPECT_GT(inDomain.size(), 980u);
    // Each well a node: the nodes by x, and the few near each well.
    std::vector<ARealPoint> nodes = m.nodes;
    std::sort(nodes.begin(), nodes.end(), [](const ARealPoint& a, const ARealPoint& b) { return a.x < b.x; });
    for (const ARealPoint& well : inDomain) {
        double nearest = 1e300;
        auto k = std::lower_bound(nodes.begin(), nodes.end(), well.x - 1.0,
                                  [](const ARealPoint& a, double x) { return a.x < x; });
        for (; k != nodes.end() && k->x <= well.x + 1.0; ++k) {
            nearest = std::min(nearest, std::hypot(k->x - well.x, k->y - well.y));
        }
        EXPECT_LE(nearest, tolerance) << "the well at " << well.x << ", " << well.y << " is no node (the nearest "
                                      << nearest << " away)";
    }
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    meshvalidity::Domain checked = sizes.CheckedDomain();
    if (regions) checked.islands.clear();  // a region of the mesh
    checked.wells = inDomain;
    for (const std::string& fault : meshvalidity::Faults(m, checked, limits)) ADD_FAILURE() << fault;
}

TEST(LostWells, AWellTheTrianglesCoverButDoNotTakeIsLost) {
    // Two triangles over the unit square; wells inside one, on the shared
    // edge, on a corner, outside, and one that is a node already.
    AMGState s;
    s.nodes.New(sizeof(MeshPoint));
    for (const MeshPoint& p : {MeshPoint{0, 0, 0}, MeshPoint{1, 0, 0}, MeshPoint{1, 1, 0}, MeshPoint{0, 1, 0}}) {
        s.nodes.Append(p);
    }
    s.nodeCount = 4;
    s.triangles.New(sizeof(TriangleNodes));
    s.triangles.Append(TriangleNodes{{0, 1, 2}});
    s.triangles.Append(TriangleNodes{{0, 2, 3}});
    s.triangleCount = 2;
    s.wells.New(sizeof(WellRecord));
    const WellRecord wells[] = {
        {0.7, 0.2, 0.0},  // inside: lost
        {2.0, 0.5, 0.0},  // outside the triangles: not meshed here
        {1.0, 1.0, 0.0},  // on a corner: that node
        {0.5, 0.5, 0.0},  // on the shared edge: lost
        {0.2, 0.7, 3.0},  // node 3 holds it
        {0.3, 1.0, 0.0},  // on the boundary edge: lost
        {0.9, 0.1, -1.0}, // not in this region
    };
    for (const WellRecord& w : wells) s.wells.Append(w);
    s.wellCount = static_cast<std::int32_t>(std::size(wells));
    EXPECT_EQ(lostwells::Find(s), (std::vector<std::int32_t>{0, 3, 5}));
    // The generator names them by their places in the command's list.
    s.wellSource = {10, 11, 12, 13, 14, 15, 16};
    s.toReal.SetIdentity();
    s.originX = 100.0;
    EXPECT_EQ(TheQuendAMG().CheckWellsPlaced(s), AQuendAMG::kWellLost);
    EXPECT_EQ(s.lostWells, (std::vector<std::int32_t>{10, 13, 15}));
    EXPECT_DOUBLE_EQ(s.lostWellAt.x, 100.7);
    EXPECT_DOUBLE_EQ(s.lostWellAt.y, 0.2);
    s.wells.At<WellRecord>(0).s = 2.0;
    s.wells.At<WellRecord>(3).s = 1.0;
    s.wells.At<WellRecord>(5).s = 0.5;
    EXPECT_EQ(TheQuendAMG().CheckWellsPlaced(s), AQuendAMG::kDone);
}

// The front of the first generator, which then loses the named wells: each
// is moved off its node a little, as a front that shut it in would leave it.
class LosingWells : public Unasked<AQuendAMG> {
public:
    explicit LosingWells(std::vector<ARealPoint> lost) : lost_(std::move(lost)) {}
    std::int32_t AdvanceFront(AMGState& s) override {
        const std::int32_t r = AQuendAMG::AdvanceFront(s);
        for (std::int32_t i = 0; i < s.wellCount; ++i) {
            WellRecord& w = s.wells.At<WellRecord>(i);
            for (const ARealPoint& p : lost_) {
                if (std::hypot(w.x + s.originX - p.x, w.y + s.originY - p.y) > 1e-9) continue;
                w.s = 0.0;
                w.x += 1e-3;
            }
        }
        return r;
    }

private:
    std::vector<ARealPoint> lost_;
};

using LostWellsCommandTest = meshgentest::GenerateMeshTest;

TEST_F(LostWellsCommandTest, TheCommandNamesTheWellsAGeneratorCouldNotPlaceAndKeepsTheLayer) {
    meshgentest::AddContour(domain, meshgentest::Square(0, 0, 1000), 50.0, "Field");
    const std::vector<ARealPoint> wells{{200, 300}, {500, 500}, {700, 250}};
    for (std::size_t i = 0; i < wells.size(); ++i) {
        meshgentest::AddContour(domain, APolygon{wells[i]}, 10.0, "W" + std::to_string(i + 1));
    }
    Unasked<AQuendAMG> plain;
    AAMGCommand first(616, document.get(), mesh, nullptr, 1);
    first.SetGenerators(&plain, &plain);
    ASSERT_TRUE(kit::CatchFrame([&] { first.DoIt(); })) << AErrorState::MessageId();
    const std::int32_t elements = mesh->GetGraphicMesh().ElementCount();
    ASSERT_GT(elements, 100);

    LosingWells losing({wells[2], wells[1]});
    AAMGCommand second(616, document.get(), mesh, nullptr, 1);
    second.SetGenerators(&losing, &losing);
    EXPECT_FALSE(kit::CatchFrame([&] { second.DoIt(); }));
    EXPECT_EQ(AErrorState::Code(), AQuendAMG::kErrorCode);
    EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kWellLostMessage);
    EXPECT_EQ(AErrorState::Argument(1), "\"W2\", \"W3\"");
    EXPECT_EQ(AErrorState::Argument(3), "(500.001, 500)");
    EXPECT_EQ(ErrorMessageText(AQuendAMG::kWellLostMessage).value_or(""),
              "The mesh could not place a node on @1, at @3. Move the well a little and mesh again.");
    EXPECT_EQ(mesh->GetGraphicMesh().ElementCount(), elements);
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, CloseWellsTest,
                         ::testing::Values(Which::Plain, Which::Crossing, Which::Regions),
                         [](const ::testing::TestParamInfo<Which>& info) {
                             return std::string(info.param == Which::Plain      ? "Plain"
                                                : info.param == Which::Crossing ? "Crossing"
                                                                                : "Regions");
                         });

}  // namespace

