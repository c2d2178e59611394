// The check every generated mesh passes before its layer keeps it: the
// domain it is checked against, and a mesh a stage spoilt refused with the
// fault named while the layer keeps what it held.
#include "meshgen/GeneratedMeshCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Alerts.h"
#include "meshgen/AQuendAMG.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/GeneratorInputsFixture.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using meshgentest::Square;

std::vector<ARealPoint> PointsOf(const APolygon& polygon) {
    std::vector<ARealPoint> points;
    for (int i = 0; i < polygon.VertexCount(); ++i) points.push_back(polygon.GetVertex(i));
    return points;
}

TEST(GeneratedMeshCheck, TheDomainIsWhatEveryGeneratorMeshes) {
    meshgentest::GeneratorInputs in;
    in.Geometry(Square(0, 0, 100));
    AGraphicContour* island = in.Geometry(Square(10, 10, 20));
    AGraphicContour* region = in.Geometry(Square(60, 10, 20));
    AGraphicContour* slit = in.Geometry(APolygon{{40, 50}, {60, 50}, {60, 70}});
    in.density.InsertAt(in.geometry[0]);
    in.densityValues.InsertAt(10.0);
    in.density.InsertAt(region);
    in.densityValues.InsertAt(5.0);
    // In the domain, in the island, on the island's edge, outside.
    in.Well(50, 20, 1.0);
    in.Well(20, 20, 1.0);
    in.Well(10, 25, 1.0);
    in.Well(150, 50, 1.0);
    const meshvalidity::Domain d = generatedmesh::DomainOf(in.s.input);
    EXPECT_EQ(d.outline, PointsOf(Square(0, 0, 100)));
    ASSERT_EQ(d.islands.size(), 1U);
    EXPECT_EQ(d.islands[0], PointsOf(island->GetPolygon()));
    ASSERT_EQ(d.slits.size(), 1U) << "a contour with a density is meshed on both sides, as a line or a hole";
    EXPECT_EQ(d.slits[0], PointsOf(slit->GetPolygon()));
    EXPECT_EQ(d.wells, (std::vector<ARealPoint>{{50, 20}, {10, 25}}));
}

TEST(GeneratedMeshCheck, ANodeMayLieOutsideByWhatThePointRemovalCuts) {
    meshgentest::GeneratorInputs in;
    in.Geometry(Square(0, 0, 100));
    in.density.InsertAt(in.geometry[0]);
    in.densityValues.InsertAt(10.0);
    in.Well(50, 50, 30.0);
    // Twice the removal's share of the largest size, in real units: a
    // unit of the generator's x is two real ones.
    EXPECT_DOUBLE_EQ(generatedmesh::OutsideSlack(in.s.input), 2.0 * AQuendAMG::kOutlineDeviationShare * 30.0);
    AXformMatrix toReal;
    toReal.SetBasis({2.0, 1.0, 1.0, 1.0}, AHomogeneousPoint::AHomogeneousPointXY(5.0, 5.0));
    in.s.input.toReal = &toReal;
    EXPECT_DOUBLE_EQ(generatedmesh::OutsideSlack(in.s.input), 4.0 * AQuendAMG::kOutlineDeviationShare * 30.0);
}

// The plain generator with a stage that moves the first boundary node far
// out of the outline before the layer's mesh is built, as a fault in any
// stage could.
class Folding : public AQuendAMG {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return kDone; }
    std::int32_t MarkUsedNodes(AMGState& s) override {
        const std::int32_t r = AQuendAMG::MarkUsedNodes(s);
        s.Node(0).x -= 500.0;
        return r;
    }
};

class SpoiltMesh : public meshgentest::GenerateMeshTest {};

TEST_F(SpoiltMesh, IsNeverHandedToTheLayer) {
    for (AMeshLayer* layer : {mesh, quads}) {
        SCOPED_TRACE(layer == quads ? "quadrilaterals" : "triangles");
        meshgentest::GeneratorInputs in;
        in.Geometry(Square(0, 0, 100));
        in.density.InsertAt(in.geometry[0]);
        in.densityValues.InsertAt(10.0);
        APreferences prefs;
        AAMGInput input = in.s.input;
        input.meshLayer = layer;
        input.prefs = &prefs;
        input.toLocal = &in.identity;
        input.toReal = &in.identity;
        Folding g;
        AErrorState::Clear();
        EXPECT_FALSE(kit::CatchFrame([&] {
            if (layer == quads) {
                g.MeshQuads(input);
            } else {
                g.MeshTriangles(input);
            }
        }));
        EXPECT_EQ(AErrorState::Code(), 2004);
        EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kInvalidMeshMessage);
        EXPECT_NE(AErrorState::Argument(1).find("lies outside the outline"), std::string::npos)
            << AErrorState::Argument(1);
        EXPECT_EQ(layer->GetGraphicMesh().ElementCount(), 0);
        EXPECT_EQ(layer->GetGraphicMesh().NodeCount(), 0);
    }
}

TEST_F(SpoiltMesh, LeavesTheLayerAsItWasAndSaysWhy) {
    meshgentest::AddContour(domain, Square(0, 0, 100), 10.0, "A");
    meshgentest::AddContour(domain, Square(200, 0, 100), 10.0, "B");
    for (AMeshLayer* layer : {mesh, quads}) {
        SCOPED_TRACE(layer == quads ? "quadrilaterals" : "triangles");
        ASSERT_TRUE(Generate(layer)) << AErrorState::MessageId();
        AGraphicMesh& m = layer->GetGraphicMesh();
        const std::vector<AGraphicElement*> elements = m.Elements();
        const std::vector<AGraphicNode*> nodes = m.Nodes();
        std::vector<ARealPoint> positions;
        for (const AGraphicNode* node : nodes) positions.push_back(node->Position());

        // Both domains again, over the elements there: the first one's
        // mesh is spoilt.
        Folding folding;
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), layer, nullptr, layer == quads ? 0 : 1);
        command.SetGenerators(&folding, &folding);
        EXPECT_FALSE(kit::CatchFrame([&] { command.DoIt(); }));
        EXPECT_EQ(AErrorState::Severity(), AErrorState::kCritical);
        EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kInvalidMeshMessage);
        const std::string fault = AErrorState::Argument(1);
        EXPECT_NE(fault.find("lies outside the outline"), std::string::npos) << fault;
        EXPECT_EQ(ErrorMessageText(AQuendAMG::kInvalidMeshMessage).value_or(""),
                  "The domain could not be meshed: the mesh made is not valid there (@1). The mesh layer holds the "
                  "mesh it held before.");
        EXPECT_EQ(m.Elements(), elements);
        EXPECT_EQ(m.Nodes(), nodes);
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->Position(), positions[i]) << i;
    }
}

}  // namespace
