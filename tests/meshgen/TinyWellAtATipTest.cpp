// A well of a hundred-thousandth of the element size on the 15-degree tip
// of a quadrilateral domain, at the preferences' defaults, through Generate
// Mesh in both generators and both kinds: the size grows away from the
// well at the growth rate as it does from a well inside the domain, so the
// element-count question asks about what the generator makes, the size
// grid keeps cells of about the element size, and the elements at the tip
// keep its angle (gmsh keeps 12.5 degrees there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshgen/DomainFile.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/HardDomains.h"

namespace {

// The generators, answering the element-count question with yes and
// keeping the count asked about and the size grid's cells.
template <class Generator>
class Counting : public Generator {
public:
    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t) override {
        estimate = n;
        cells = static_cast<std::int64_t>(s.gridColumns + 1) * (s.gridRows + 1);
        return AQuendAMG::kDone;
    }
    std::int32_t estimate = 0;
    std::int64_t cells = 0;
};

// The first generator; the second on the same domain (which it hands to
// the first's stages, as nothing crosses); the second on the domain with a
// density square inside, which it cuts into regions.
enum class Which { Plain, Crossing, Regions };
using Case = std::tuple<Which, bool /*quadrilaterals*/>;

class TinyWellAtATipTest : public meshgentest::GenerateMeshTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TinyWellAtATipTest, TheSizeGrowsAwayFromTheWellAndTheTipKeepsItsAngle) {
    const auto [which, quadrilaterals] = GetParam();
    const bool crossing = which != Which::Plain;
    const meshgentest::DomainFile file = meshgentest::ReadDomainFile("tiny_well_on_a_tip");
    meshgentest::HardDomain d = file.domain;
    if (which == Which::Regions) {
        d.densities.push_back({{{200, 400}, {600, 400}, {600, 800}, {200, 800}, {200, 400}}, d.size});
    }
    ASSERT_EQ(d.wells.size(), 1u);
    const ARealPoint tip = d.wells[0];
    document->GetPreferences().maxEdgeGrowth = file.MaxEdgeGrowth();
    if (crossing) {
        document->GetPreferences().domainCanIntersect = true;
        domain->SetAllowIntersectionChangeable(1);
        ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
    }
    AGraphicContour* outline = meshgentest::DrawDomain(domain, d);
    AMeshLayer* layer = quadrilaterals ? quads : mesh;
    Counting<AQuendAMG> plain;
    Counting<AQuendMWAMG> intersecting;
    AAMGCommand command(616, document.get(), layer, outline, quadrilaterals ? 0 : 1);
    command.SetGenerators(&plain, &intersecting);
    // OK to the word on triangles that a quadrilateral mesh may hold at the
    // tip.
    if (quadrilaterals) kit::testing::AnswerAlert(1);
    ASSERT_TRUE(kit::CatchFrame([&] { command.DoIt(); })) << AErrorState::Code() << " " << AErrorState::MessageId();
    const meshvalidity::Mesh m = meshvalidity::FromMesh(layer->GetGraphicMesh());
    const auto triangles = std::count_if(m.elements.begin(), m.elements.end(),
                                         [](const std::vector<std::int32_t>& e) { return e.size() == 3; });
    if (quadrilaterals) {
        EXPECT_EQ(kit::testing::Alerts().size(), triangles > 0 ? 1U : 0U) << triangles << " triangles";
        EXPECT_LE(triangles, 4) << "triangles are left where no quadrilateral fits, at the tip";
    }
    const std::int32_t estimate = crossing ? intersecting.estimate : plain.estimate;
    const std::int64_t cells = crossing ? intersecting.cells : plain.cells;

    // The question asks about what is made (it asked about 5.4 million
    // triangles for 6 250 when the well's cell took its size).
    const auto made = static_cast<double>(m.elements.size());
    EXPECT_GT(made, 1000.0);
    EXPECT_LT(estimate, 1.5 * made) << "made " << made;
    EXPECT_GT(estimate, made / 1.5) << "made " << made;
    // Cells of about the element size (the capped grid of 20 million cells
    // held 0.6 GB).
    EXPECT_LT(cells, 200'000) << "cells";
    // The well is the tip's node.
    double nearest = 1e300;
    for (const ARealPoint& node : m.nodes) nearest = std::min(nearest, std::hypot(node.x - tip.x, node.y - tip.y));
    EXPECT_LE(nearest, 1e-6 * d.size);
    // Every triangle within a few element sizes of the tip keeps nine
    // tenths of the tip's angle, every quadrilateral half of it (slivers of
    // 0.05 to 6 degrees were left there when the well's cell took its size).
    // The tip is the last vertex before the closing one.
    ASSERT_EQ(d.outline.size(), 5u);
    ASSERT_EQ(d.outline[3].x, tip.x);
    ASSERT_EQ(d.outline[3].y, tip.y);
    const ARealPoint& before = d.outline[2];
    const ARealPoint& after = d.outline[4];
    const double tipAngle = frontgeometry::CornerAngle(tip.x, tip.y, before.x, before.y, after.x, after.y);
    ASSERT_NEAR(tipAngle, 14.93, 0.01);
    double smallest = 180.0;
    for (const std::vector<std::int32_t>& e : m.elements) {
        bool near = false;
        for (const std::int32_t k : e) {
            const ARealPoint& p = m.nodes[static_cast<std::size_t>(k)];
            near = near || std::hypot(p.x - tip.x, p.y - tip.y) < 5.0 * d.size;
        }
        // In a quadrilateral mesh the triangles left where no valid
        // quadrilateral fits (counted and told above) are not held to it.
        if (!near || (quadrilaterals && e.size() == 3)) continue;
        for (std::size_t k = 0; k < e.size(); ++k) {
            const ARealPoint& p = m.nodes[static_cast<std::size_t>(e[k])];
            const ARealPoint& a = m.nodes[static_cast<std::size_t>(e[(k + e.size() - 1) % e.size()])];
            const ARealPoint& b = m.nodes[static_cast<std::size_t>(e[(k + 1) % e.size()])];
            smallest = std::min(smallest, frontgeometry::CornerAngle(p.x, p.y, a.x, a.y, b.x, b.y));
        }
    }
    EXPECT_GE(smallest, (quadrilaterals ? 0.5 : 0.9) * tipAngle);
    const meshvalidity::Domain checked{d.outline, {}, {}, d.wells};
    meshgentest::ExpectValid(layer->GetGraphicMesh(), checked, d.size);
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, TinyWellAtATipTest,
                         ::testing::Combine(::testing::Values(Which::Plain, Which::Crossing, Which::Regions),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Which which = std::get<0>(info.param);
                             return std::string(which == Which::Plain      ? "Plain"
                                                : which == Which::Crossing ? "Crossing"
                                                                           : "Regions") +
                                    (std::get<1>(info.param) ? "Quads" : "Triangles");
                         });

// Wedges of 0.5, 1 and 2 degrees and 1 500 m, with a well on the tip of
// 1e-3 to 1e-6 of the element size, at map coordinates of three
// magnitudes, at about a thousand elements: each is meshed in triangles and
// in quadrilaterals by both generators.  The elements at the tip are
// narrower than a step the rounding of coordinates there can place a point
// by (the check of the generated mesh, stepping into them, had refused a
// third of these meshes: "elements lie over each other near" the tip).
using WedgeCase = std::tuple<double /*degrees*/, double /*well share*/, int /*origin*/>;

class ThinWedgeAtMapCoordinates : public meshgentest::GenerateMeshTest,
                                  public ::testing::WithParamInterface<WedgeCase> {};

TEST_P(ThinWedgeAtMapCoordinates, IsMeshedInBothKindsByBothGenerators) {
    const auto [degrees, share, origin] = GetParam();
    const ARealPoint origins[] = {{5e5, 5e6}, {5e6, 3e6}, {3e5, 6e6}};
    const ARealPoint o = origins[origin];
    const double a = degrees * meshgentest::harddomain::kPi / 180.0;
    meshgentest::HardDomain d;
    d.name = "Wedge";
    d.size = std::sqrt(0.5 * 1500.0 * 1500.0 * std::sin(a) / (0.433 * 1e3));
    d.outline = {o, {o.x + 1500.0, o.y}, {o.x + 1500.0 * std::cos(a), o.y + 1500.0 * std::sin(a)}, o};
    d.wells = {o};
    d.wellSizes = {share * d.size};
    meshgentest::DrawDomain(domain, d);
    meshgentest::OkToAll okToAll;
    kit::SetInputSupplier(&okToAll);
    meshgentest::Unasked<AQuendAMG> plain;
    meshgentest::Unasked<AQuendMWAMG> intersecting;
    for (const bool crossing : {false, true}) {
        if (crossing) {
            document->GetPreferences().domainCanIntersect = true;
            domain->SetAllowIntersectionChangeable(1);
            ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
        }
        for (AMeshLayer* layer : {mesh, quads}) {
            const std::string run = std::string(crossing ? "second" : "first") + " generator, " +
                                    (layer == quads ? "quadrilaterals" : "triangles");
            AErrorState::Clear();
            AAMGCommand command(616, document.get(), layer, nullptr, layer == quads ? 0 : 1);
            command.SetGenerators(&plain, &intersecting);
            ASSERT_TRUE(kit::CatchFrame([&] { command.DoIt(); }))
                << run << ": " << AErrorState::MessageId() << " " << AErrorState::Argument(1);
            EXPECT_GT(layer->GetGraphicMesh().ElementCount(), 300) << run;
            const meshvalidity::Domain checked{d.outline, {}, {}, d.wells};
            meshgentest::ExpectValid(layer->GetGraphicMesh(), checked, d.size);
            layer->GetGraphicMesh().RemoveAll();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TipWells, ThinWedgeAtMapCoordinates,
                         ::testing::Combine(::testing::Values(0.5, 1.0, 2.0), ::testing::Values(1e-3, 1e-4, 1e-5, 1e-6),
                                            ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<WedgeCase>& info) {
                             const double tenths = 10.0 * std::get<0>(info.param);
                             const long exponent = std::lround(-std::log10(std::get<1>(info.param)));
                             return "Wedge" + std::to_string(static_cast<int>(tenths)) + "TenthsWellE" +
                                    std::to_string(exponent) + "Origin" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
