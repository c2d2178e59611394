// "Generate mesh" on a domain layer that allows its contours to cross: the
// command reaches the second generator, the layer gets one conforming,
// smoothed mesh in real coordinates, and meshing a second domain moves
// nothing of the first one's mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
#include "tests/meshgen/MeshgenTestSupport.h"

namespace {

using meshgentest::AddContour;
using meshgentest::Square;

struct Place {
    double x;
    double y;
    bool operator<(const Place& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// Every element counter-clockwise, every edge in one element (then on the
// outline) or two, the areas adding up to the outline's.
void ExpectConforming(const std::vector<AGraphicElement*>& elements, const APolygon& outline) {
    std::map<std::pair<const ANode*, const ANode*>, int> edges;
    double area = 0.0;
    for (AGraphicElement* handle : elements) {
        const AElement* element = handle->GetElement();
        const int n = element->NodeCount();
        double twice = 0.0;
        for (int i = 0; i < n; ++i) {
            const ANode* a = element->GetNode(static_cast<std::int16_t>(i));
            const ANode* b = element->GetNode(static_cast<std::int16_t>((i + 1) % n));
            twice += a->Position().x * b->Position().y - b->Position().x * a->Position().y;
            ++edges[std::minmax(a, b)];
        }
        EXPECT_GT(twice, 0.0);
        area += twice / 2.0;
    }
    for (const auto& [edge, count] : edges) {
        if (count == 2) continue;
        EXPECT_EQ(count, 1);
        const ARealPoint a = edge.first->Position();
        const ARealPoint b = edge.second->Position();
        EXPECT_EQ(outline.ClassifyPoint(ARealPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}), APolygon::kOnEdge);
    }
    EXPECT_NEAR(area, std::fabs(outline.Area()), 1e-9 * std::fabs(outline.Area()));
}

class IntersectingDomainInLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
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

    AMeshLayer* mesh = nullptr;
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

}  // namespace
