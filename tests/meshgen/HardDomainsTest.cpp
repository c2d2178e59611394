// Both generators on domains a modeller meets, at the preferences' defaults:
// every mesh is valid by the validity check (the drawn outline, islands and
// slits followed, wells as nodes, nothing outside the domain, nothing
// inverted or overlapping, sizes as asked), a quadrilateral mesh holds
// quadrilaterals only and no triangle is a needle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/APreferences.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"

namespace {

using meshgentest::HardKind;

// The generators without the element-count question.
template <class Generator>
class Unasked : public Generator {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return AQuendAMG::kDone; }
};

enum class Which { Plain, Crossing };

// The domain, which generator, triangles or quadrilaterals, and about how
// many elements (0: ten thousand triangles or four thousand quadrilaterals).
using Case = std::tuple<HardKind, Which, bool, int>;

class HardDomainsTest : public projecttest::NewProjectTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        gAbortRequested = 0;
        AErrorState::Clear();
    }

    // Meshes the domain into the project's layer: whether it worked.
    bool Mesh(const meshgentest::HardDomain& d, Which which, bool quads) {
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName(quads ? "QuadMesh" : "TriMesh"));
        if (layer == nullptr) return false;
        layer->GetGraphicMesh().RemoveAll();
        meshgentest::HardLists lists(d);
        APreferences defaults;
        const AAMGInput input = lists.Input(layer, &defaults);
        return kit::CatchFrame([&] {
            AQuendAMG* g = nullptr;
            Unasked<AQuendAMG> plain;
            Unasked<AQuendMWAMG> crossing;
            g = which == Which::Plain ? static_cast<AQuendAMG*>(&plain) : &crossing;
            if (quads) {
                g->MeshQuads(input);
            } else {
                g->MeshTriangles(input);
            }
        });
    }

    AMeshLayer* layer = nullptr;
};

// The longest edge at a well's node over the size asked at that well, the
// largest over the wells that have a size.
double LongestWellEdgeShare(const meshvalidity::Mesh& mesh, const meshgentest::HardDomain& d) {
    double worst = 0.0;
    for (std::size_t w = 0; w < d.wells.size() && w < d.wellSizes.size(); ++w) {
        if (!(d.wellSizes[w] > 0.0)) continue;
        std::int32_t at = -1;
        double nearest = 0.0;
        for (std::size_t i = 0; i < mesh.nodes.size(); ++i) {
            const double gap = std::hypot(mesh.nodes[i].x - d.wells[w].x, mesh.nodes[i].y - d.wells[w].y);
            if (at < 0 || gap < nearest) {
                at = static_cast<std::int32_t>(i);
                nearest = gap;
            }
        }
        for (const std::vector<std::int32_t>& element : mesh.elements) {
            const std::size_t n = element.size();
            for (std::size_t k = 0; k < n; ++k) {
                if (element[k] != at) continue;
                for (const std::int32_t other : {element[(k + 1) % n], element[(k + n - 1) % n]}) {
                    const ARealPoint& a = mesh.nodes[static_cast<std::size_t>(at)];
                    const ARealPoint& b = mesh.nodes[static_cast<std::size_t>(other)];
                    worst = std::max(worst, std::hypot(b.x - a.x, b.y - a.y) / d.wellSizes[w]);
                }
            }
        }
    }
    return worst;
}

TEST_P(HardDomainsTest, TheMeshIsValid) {
    const auto [kind, which, quads, elements] = GetParam();
    // The features drawn for the size of the elements asked for.
    const double asked = elements > 0 ? elements : (quads ? 4000.0 : 10000.0);
    const double size = meshgentest::SizeForTriangles(kind, asked);
    const meshgentest::HardDomain d = meshgentest::MakeHardDomain(kind, size, size);
    ASSERT_TRUE(Mesh(d, which, quads)) << AErrorState::Code() << " " << AErrorState::MessageId() << " "
                                       << AErrorState::Argument(1);
    const meshvalidity::Mesh mesh = meshvalidity::FromMesh(layer->GetGraphicMesh());
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    const std::vector<std::string> faults = meshvalidity::Faults(mesh, sizes.CheckedDomain(), limits);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    // A quadrilateral mesh is one of quadrilaterals: every domain of the
    // table has room for valid ones everywhere.
    std::size_t triangles = 0;
    for (const auto& element : mesh.elements) triangles += element.size() == 3 ? 1 : 0;
    if (quads) {
        EXPECT_EQ(triangles, 0U);
    }
    // Nor is any triangle a needle: the front's nodes that landed against
    // a line are lifted off it before its triangles are paired.
    EXPECT_GE(meshvalidity::SmallestTriangleAngle(mesh), 1.0);
    RecordProperty("elements", static_cast<int>(mesh.elements.size()));
    RecordProperty("smallestAngle", std::to_string(meshvalidity::SmallestTriangleAngle(mesh)));
    std::printf("%s %s %s: %zu elements (%zu triangles), smallest triangle angle %.2f, quadrilateral corners "
                "%.2f-%.2f, well edges %.2f\n",
                d.name.c_str(), which == Which::Plain ? "plain" : "crossing", quads ? "quads" : "triangles",
                mesh.elements.size(), triangles, meshvalidity::SmallestTriangleAngle(mesh),
                meshvalidity::SmallestQuadrilateralAngle(mesh), meshvalidity::LargestQuadrilateralAngle(mesh),
                LongestWellEdgeShare(mesh, d));
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [kind, which, quads, elements] = info.param;
    return std::string(meshgentest::HardName(kind)) + (which == Which::Plain ? "Plain" : "Crossing") +
           (quads ? "Quads" : "Triangles") + (elements > 0 ? std::to_string(elements) : std::string());
}

INSTANTIATE_TEST_SUITE_P(PlainGenerator, HardDomainsTest,
                         ::testing::Combine(::testing::Values(HardKind::Catchment, HardKind::Islands,
                                                              HardKind::WellField, HardKind::Valley, HardKind::Slits),
                                            ::testing::Values(Which::Plain), ::testing::Bool(), ::testing::Values(0)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(CrossingGenerator, HardDomainsTest,
                         ::testing::Combine(::testing::Values(HardKind::Catchment, HardKind::Islands,
                                                              HardKind::WellField, HardKind::Valley, HardKind::Slits),
                                            ::testing::Values(Which::Crossing), ::testing::Bool(), ::testing::Values(0)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(CrossingContours, HardDomainsTest,
                         ::testing::Values(Case{HardKind::Crossing, Which::Crossing, false, 0},
                                           Case{HardKind::Crossing, Which::Crossing, true, 0}),
                         CaseName);
// Quadrilaterals of the plain domains at the size of 1e4 triangles, with
// both generators.
INSTANTIATE_TEST_SUITE_P(QuadrilateralsAt1e4, HardDomainsTest,
                         ::testing::Combine(::testing::Values(HardKind::Catchment, HardKind::Islands,
                                                              HardKind::WellField, HardKind::Valley, HardKind::Slits),
                                            ::testing::Values(Which::Plain, Which::Crossing),
                                            ::testing::Values(true), ::testing::Values(10000)),
                         CaseName);
// Quadrilaterals at crossing density contours at other sizes: where two
// contours cross, the split chains and fixed corners fall differently with
// each size.  At 2 000 and 5 000 the pairing is left with a triangle whose
// neighbours are all paired already, carried through the quadrilaterals.
INSTANTIATE_TEST_SUITE_P(CrossingContoursAtSizes, HardDomainsTest,
                         ::testing::Values(Case{HardKind::Crossing, Which::Crossing, true, 2000},
                                           Case{HardKind::Crossing, Which::Crossing, true, 3000},
                                           Case{HardKind::Crossing, Which::Crossing, true, 5000},
                                           Case{HardKind::Crossing, Which::Crossing, true, 6500},
                                           Case{HardKind::Crossing, Which::Crossing, true, 7000},
                                           Case{HardKind::Crossing, Which::Crossing, true, 8000}),
                         CaseName);

}  // namespace
