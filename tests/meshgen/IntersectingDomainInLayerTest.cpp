// "Generate mesh" on a domain layer that allows its contours to cross: the
// command reaches the second generator, the layer gets one conforming,
// smoothed mesh in real coordinates, and meshing a second domain moves
// nothing of the first one's mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AContourLayer.h"
#include "kit/core/err.h"
#include "meshgen/AAMGCommand.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/meshgen/MeshConformity.h"
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using meshgentest::AddContour;
using meshgentest::Square;

struct Place {
    double x;
    double y;
    bool operator<(const Place& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// One conforming mesh of the square.
void ExpectConforming(const std::vector<AGraphicElement*>& elements, const APolygon& outline) {
    EXPECT_EQ(meshgentest::ConformityFault(elements, {meshgentest::Ring(outline)}, outline.Area(), 1e-9), "");
}

class IntersectingDomainInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        kind = std::make_unique<meshgentest::MeshKindFromFactory>(&meshgentest::MakeFailingMeshLayer);
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        mesh = dynamic_cast<meshgentest::FailingMeshLayer*>(manager->FindLayerByName("TriMesh"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(domain, nullptr);
        document->GetPreferences().domainCanIntersect = true;
        domain->SetAllowIntersectionChangeable(1);
        ASSERT_EQ(domain->SetAllowIntersection(1, 1), 1);
        gAbortRequested = 0;
        AErrorState::Clear();
    }
    void TearDown() override {
        gAbortRequested = 0;
        AErrorState::Clear();
        NewProjectTest::TearDown();
        kind.reset();
    }
    // A square domain at (x, 0) crossed by a closed contour that reaches
    // out of it, with a well.
    AGraphicContour* AddDomain(double x) {
        AGraphicContour* outline = AddContour(domain, Square(x, 0, 100), 12.0);
        AddContour(domain, APolygon{{x + 40, -20}, {x + 130, 30}, {x + 60, 70}, {x + 40, -20}}, 6.0);
        AddContour(domain, APolygon{ARealPoint{x + 20, 80}}, 3.0);
        return outline;
    }
    // Runs the command on the domain with the program's generators.
    bool Run(AGraphicContour* outline) {
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), mesh, outline, 1);
        return kit::CatchFrame([&] { command.DoIt(); });
    }
    std::map<const AGraphicNode*, ARealPoint> Positions() const {
        std::map<const AGraphicNode*, ARealPoint> positions;
        for (const AGraphicNode* node : mesh->GetGraphicMesh().Nodes()) positions[node] = node->Position();
        return positions;
    }

    std::unique_ptr<meshgentest::MeshKindFromFactory> kind;
    meshgentest::FailingMeshLayer* mesh = nullptr;
    AContourLayer* domain = nullptr;
};

TEST_F(IntersectingDomainInLayerTest, ASecondDomainLeavesTheFirstDomainsMeshAndWellWhereTheyWere) {
    AGraphicContour* first = AddDomain(0);
    AGraphicContour* second = AddDomain(300);
    ASSERT_TRUE(Run(first)) << AErrorState::Code() << "/" << AErrorState::MessageId();
    AGraphicMesh& m = mesh->GetGraphicMesh();
    const std::vector<AGraphicElement*> firstElements(m.Elements().begin(), m.Elements().end());
    ASSERT_GT(firstElements.size(), 50u);
    ExpectConforming(firstElements, Square(0, 0, 100));
    // Smoothed, and no node left fixed.
    const std::map<const AGraphicNode*, ARealPoint> before = Positions();
    std::set<Place> places;
    for (const auto& [node, p] : before) {
        EXPECT_EQ(node->IsFixed(), 0);
        places.insert({p.x, p.y});
    }
    EXPECT_EQ(places.size(), before.size()) << "two nodes at one place";
    EXPECT_EQ(places.count({20, 80}), 1u) << "the well is a node";

    ASSERT_TRUE(Run(second)) << AErrorState::Code() << "/" << AErrorState::MessageId();
    // Every node of the first domain is where it was, the well's among them.
    for (const auto& [node, p] : before) {
        ASSERT_TRUE(m.HoldsNode(const_cast<AGraphicNode*>(node)));
        EXPECT_EQ(node->Position().x, p.x);
        EXPECT_EQ(node->Position().y, p.y);
    }
    std::vector<AGraphicElement*> secondElements;
    for (AGraphicElement* element : m.Elements()) {
        if (std::find(firstElements.begin(), firstElements.end(), element) == firstElements.end()) {
            secondElements.push_back(element);
        }
    }
    ASSERT_GT(secondElements.size(), 50u);
    ExpectConforming(secondElements, Square(300, 0, 100));
    bool well = false;
    for (const AGraphicNode* node : m.Nodes()) well = well || (node->Position().x == 320 && node->Position().y == 80);
    EXPECT_TRUE(well);
}

TEST_F(IntersectingDomainInLayerTest, AnErrorWhileTheLayerTakesTheSecondDomainLeavesTheLayerAsItWas) {
    AGraphicContour* first = AddDomain(0);
    AGraphicContour* second = AddDomain(300);
    ASSERT_TRUE(Run(first));
    AGraphicMesh& m = mesh->GetGraphicMesh();
    const std::map<const AGraphicNode*, ARealPoint> before = Positions();
    const std::int32_t elements = m.ElementCount();
    // The layer fails as it takes the tenth element of the second domain.
    mesh->failAt = mesh->added + 10;
    EXPECT_FALSE(Run(second));
    EXPECT_EQ(AErrorState::Code(), 2004);
    EXPECT_EQ(AErrorState::MessageId(), 2018);
    EXPECT_EQ(m.ElementCount(), elements);
    EXPECT_EQ(Positions(), before);
    for (const auto& [node, p] : before) EXPECT_EQ(node->IsFixed(), 0);
    // And the next run meshes it.
    mesh->failAt = 0;
    EXPECT_TRUE(Run(second));
    EXPECT_GT(m.ElementCount(), elements + 50);
}

}  // namespace
