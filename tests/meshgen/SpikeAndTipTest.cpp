// Generate Mesh where a user draws narrow tips: a thin spike out of a
// rectangle whose two sides are digitised every 50 m, and a 15-degree tip
// of a quadrilateral that holds a tiny well.  Both generators give valid
// meshes of both kinds there (nothing turned over, no fold, every node
// inside), and where a quadrilateral mesh keeps triangles, in the tip where
// no valid quadrilateral could be made, Generate Mesh says how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/Alerts.h"
#include "framework/Commands.h"
#include "framework/base/ArgumentText.h"
#include "kit/draw/color.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshlayers/AGraphicElement.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using meshgentest::OkToAll;
using meshgentest::Unasked;

// A 2 000 x 1 200 m rectangle with a spike of 1 degree, 2.29 km long, out
// of its right side; each side of the spike digitised in 46 steps of 50 m.
meshgentest::HardDomain Spike() { return meshgentest::SpikeDomain(1.0, 50.0, 23.77); }

// A quadrilateral whose 15-degree tip at (0, 3500) holds a well of a
// hundred-thousandth of the size.
meshgentest::HardDomain WellOnTip() {
    meshgentest::HardDomain d;
    d.name = "WellOnTip";
    d.size = 25.69;
    d.outline = {{0.0, 0.0}, {1000.0, 0.0}, {400.0, 2000.0}, {0.0, 3500.0}, {0.0, 0.0}};
    d.wells = {{0.0, 3500.0}};
    d.wellSizes = {d.size * 1e-5};
    return d;
}

APolygon PolygonOf(const std::vector<ARealPoint>& points) {
    APolygon polygon;
    for (const ARealPoint& p : points) polygon.AppendVertex(p);
    return polygon;
}

// Whether the point lies where the domain is too narrow for a
// quadrilateral of the nodes the front placed: the spike where it is
// narrower than an element, the tip within an element of the well.
bool InTheTip(const meshgentest::HardDomain& d, const ARealPoint& p) {
    if (d.name == "Spike") return p.x > 2000.0 + 2291.77 * (1.0 - d.size / 40.0);
    return std::hypot(p.x - d.wells[0].x, p.y - d.wells[0].y) < d.size;
}

class GenerateMeshAtTips : public meshgentest::GenerateMeshTest {
protected:
    void SetUp() override {
        GenerateMeshTest::SetUp();
        kit::SetInputSupplier(&okToAll);
        kit::dialogs::ClearRecords();
    }

    void Draw(const meshgentest::HardDomain& d) {
        meshgentest::AddContour(domain, PolygonOf(d.outline), d.size, d.name);
        for (std::size_t i = 0; i < d.wells.size(); ++i) {
            meshgentest::AddContour(domain, APolygon{d.wells[i]}, d.wellSizes[i], "W" + std::to_string(i + 1));
        }
    }
    void AllowCrossing() {
        document->GetPreferences().domainCanIntersect = true;
        domain->SetAllowIntersectionChangeable(1);
        ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
    }
    // Generate Mesh on every domain into the layer with the given
    // generators: true when it ended without an error.
    bool GenerateWith(AMeshLayer* layer, AMeshGeneratorGlue* plain, AMeshGeneratorGlue* crossing) {
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), layer, nullptr, layer == quads ? 0 : 1);
        command.SetGenerators(plain, crossing);
        return kit::CatchFrame([&] { command.DoIt(); });
    }

    OkToAll okToAll;
    Unasked<AQuendAMG> plainGenerator;
    Unasked<AQuendMWAMG> crossingGenerator;
};

// The warning that a new quadrilateral mesh holds so many triangles.
std::string TrianglesWarning(const std::string& count) {
    const std::string args[4] = {count, {}, {}, {}};
    return ReplaceArguments(ErrorMessageText(AAMGCommand::kTrianglesInQuadMeshMessage).value_or("?"), args);
}

TEST_F(GenerateMeshAtTips, AQuadrilateralMeshWithTrianglesSaysHowMany) {
    // The spike alone: a wedge of 1 degree, 2.29 km long.
    const std::vector<ARealPoint> wedge{{0, 0}, {2291.77, 20}, {0, 40}, {0, 0}};
    meshgentest::AddContour(domain, PolygonOf(wedge), 23.77, "Wedge");
    ASSERT_TRUE(GenerateWith(mesh, &plainGenerator, &crossingGenerator)) << AErrorState::MessageId();
    EXPECT_TRUE(kit::testing::Alerts().empty()) << "a triangle mesh holds triangles";
    ASSERT_TRUE(GenerateWith(quads, &plainGenerator, &crossingGenerator)) << AErrorState::MessageId();
    const AGraphicMesh& m = quads->GetGraphicMesh();
    meshgentest::ExpectValid(m, {wedge, {}, {}, {}}, 23.77);
    std::int32_t triangles = 0;
    for (const AGraphicElement* element : m.Elements()) triangles += element->GetElement()->NodeCount() == 3 ? 1 : 0;
    ASSERT_GT(triangles, 0);
    ASSERT_EQ(kit::testing::Alerts().size(), 1U);
    EXPECT_EQ(kit::testing::Alerts()[0].text, TrianglesWarning(std::to_string(triangles) + " triangles"));
    EXPECT_EQ(TrianglesWarning("2 triangles"),
              "The new quadrilateral mesh holds 2 triangles: no valid quadrilateral could be made there. An export "
              "template that writes four nodes for every element writes each triangle with one of its nodes twice.");
}

// The spike's mesh on the screen, drawn with opaque elements, the mesh layer
// alone shown and the whole domain in view: no pixel of the elements' fill
// lies outside the outline, however thin the elements along the spike
// (within a pixel of the outline a pixel may go either way).  Both
// generators, both kinds.
TEST_F(GenerateMeshAtTips, TheElementsAreFilledWithinTheOutlineOnTheScreen) {
    const meshgentest::HardDomain d = Spike();
    Draw(d);
    ALayerManager* manager = document->GetLayerManager();
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(AGraphicElement::OpaqueBGColor().Get(), &r, &g, &b);
    const std::uint32_t fill = 0xFF000000u | (r >> 8u) << 16 | (g >> 8u) << 8 | (b >> 8u);
    for (const bool crossing : {false, true}) {
        if (crossing) AllowCrossing();
        for (AMeshLayer* layer : {mesh, quads}) {
            SCOPED_TRACE(std::string(crossing ? "crossing generator, " : "plain generator, ") + layer->GetName());
            ASSERT_TRUE(GenerateWith(layer, &plainGenerator, &crossingGenerator)) << AErrorState::MessageId();
            for (ALayer* other : {static_cast<ALayer*>(mesh), static_cast<ALayer*>(quads), static_cast<ALayer*>(domain)}) {
                other->SetVisible(other == layer ? 1 : 0);
            }
            for (const char* name : {"Density", "Data", "Grid", "Maps"}) {
                if (ALayer* other = manager->FindLayerByName(name)) other->SetVisible(0);
            }
            manager->SetCurrentLayer(layer);
            layer->SetSetting(AMeshLayer::kOpaqueElements, 1);
            static_cast<AScaleManager*>(document->GetScaleManager())
                ->ScaleToRect(ARealRect(-100.0, -100.0, 4500.0, 1400.0));
            document->GetMainWindow()->Show();
            document->DoMenuCommand(cmd::kZoomToFit);
            while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
            manager->InvalidateDrawing();
            kit::testing::Drain();
            const kit::CairoSurface shot = kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow());
            if (const char* keep = std::getenv("VELMO_TEST_SHOTS")) {
                shot.WritePng(std::string(keep) + "/spike-" + (crossing ? "crossing-" : "plain-") + layer->GetName() +
                              ".png");
            }
            // The outline and the drawing area in the window's pixels.
            std::vector<ARealPoint> outline;
            for (const ARealPoint& p : d.outline) {
                const kit::Point at = projecttest::WindowPixel(*document, *layer, p.x, p.y);
                outline.push_back(ARealPoint(at.x, at.y));
            }
            // The paper (the drawing area) where the drawing view shows it.
            kit::Widget* port = layer->GetPort();
            const kit::Rect view =
                projecttest::WindowBox(*document, port, kit::Rect{0, 0, WGT_GetBox(port).w, WGT_GetBox(port).h});
            const ARealRect paper = static_cast<AScaleManager*>(document->GetScaleManager())->GetDrawingArea();
            const kit::Point corner = projecttest::WindowPixel(*document, *layer, paper.x, paper.y);
            const kit::Point across =
                projecttest::WindowPixel(*document, *layer, paper.x + paper.width, paper.y + paper.height);
            const int left = std::max({0, int{view.x}, std::min<int>(corner.x, across.x)});
            const int right = std::min({shot.Width(), view.x + view.w, std::max<int>(corner.x, across.x)});
            const int top = std::max({0, int{view.y}, std::min<int>(corner.y, across.y)});
            const int bottom = std::min({shot.Height(), view.y + view.h, std::max<int>(corner.y, across.y)});
            int inside = 0;
            int outside = 0;
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    if (shot.Pixel(x, y) != fill) continue;
                    const ARealPoint centre(x, y);
                    double nearest = std::numeric_limits<double>::infinity();
                    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
                        nearest = std::min(nearest, meshgentest::harddomain::SegmentDistance(centre, outline[i], outline[i + 1]));
                    }
                    if (meshgentest::harddomain::Inside(outline, centre) || nearest <= 1.5) {
                        ++inside;
                    } else if (++outside <= 10) {
                        ADD_FAILURE() << "a pixel of the elements' fill at (" << x << ", " << y << "), " << nearest
                                      << " pixels outside the outline";
                    }
                }
            }
            EXPECT_GT(inside, 1000);
            EXPECT_EQ(outside, 0);
        }
    }
}

enum class Shape { Spike, WellOnTip };
using Case = std::tuple<Shape, bool /*crossing generator*/, bool /*quadrilaterals*/>;

class NarrowTips : public GenerateMeshAtTips, public ::testing::WithParamInterface<Case> {};

TEST_P(NarrowTips, TheMeshIsValid) {
    const auto [shape, crossing, quadrilaterals] = GetParam();
    const meshgentest::HardDomain d = shape == Shape::Spike ? Spike() : WellOnTip();
    if (crossing) AllowCrossing();
    Draw(d);
    AMeshLayer* layer = quadrilaterals ? quads : mesh;
    ASSERT_TRUE(GenerateWith(layer, &plainGenerator, &crossingGenerator))
        << AErrorState::Code() << " " << AErrorState::MessageId() << " " << AErrorState::Argument(1);

    const meshvalidity::Mesh m = meshvalidity::FromMesh(layer->GetGraphicMesh());
    ASSERT_GT(m.elements.size(), 1000U);
    // Against the sizes the domain asks for, and against the mesh's own,
    // which sees a fold among the tip's elements of a ten-thousandth of
    // the size.
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault : meshvalidity::Faults(m, sizes.CheckedDomain(), limits, 20)) ADD_FAILURE() << fault;
    for (const std::string& fault : meshvalidity::StructuralFaults(m, sizes.CheckedDomain(), 0.0, 20)) {
        ADD_FAILURE() << fault;
    }

    // Triangles in a quadrilateral mesh only in the tip, and told of.
    std::size_t triangles = 0;
    for (const std::vector<std::int32_t>& element : m.elements) {
        if (element.size() != 3) continue;
        ++triangles;
        ARealPoint centre{0.0, 0.0};
        for (const std::int32_t i : element) {
            centre.x += m.nodes[static_cast<std::size_t>(i)].x / 3.0;
            centre.y += m.nodes[static_cast<std::size_t>(i)].y / 3.0;
        }
        if (quadrilaterals) {
            EXPECT_TRUE(InTheTip(d, centre)) << "a triangle at " << centre.x << ", " << centre.y;
        }
    }
    if (quadrilaterals && triangles > 0) {
        ASSERT_EQ(kit::testing::Alerts().size(), 1U);
        EXPECT_EQ(kit::testing::Alerts()[0].text, TrianglesWarning(std::to_string(triangles) + " triangles"));
        EXPECT_EQ(kit::testing::Alerts()[0].icon, 2);
    } else {
        EXPECT_TRUE(kit::testing::Alerts().empty());
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [shape, crossing, quadrilaterals] = info.param;
    return std::string(shape == Shape::Spike ? "Spike" : "WellOnTip") + (crossing ? "Crossing" : "Plain") +
           (quadrilaterals ? "Quads" : "Triangles");
}

INSTANTIATE_TEST_SUITE_P(BothGeneratorsBothKinds, NarrowTips,
                         ::testing::Combine(::testing::Values(Shape::Spike, Shape::WellOnTip), ::testing::Bool(),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
