// A node of a mesh dragged by the arrow on a real display: a project window
// on an SDL display under a private Xvfb server, captured from the screen
// while the pointer moves the node.
#include <gtest/gtest.h>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/document/ShownLayer.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

class MeshDragUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a mesh node's drag"; }
};

TEST_F(MeshDragUnderXvfb, ADraggedNodeShowsRubberLinesToItsNeighboursAndIsRedrawnWhereItIsDropped) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    ASSERT_NE(layer, nullptr);
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(mesh, 2, 2, 2, 2, 3);
    AGraphicNode* centre = nodes[4];
    centre->Select(layer);
    projecttest::ShowLayerOnDrawing(*document, *layer);
    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint from = port(5, 5);
    const ALocalPoint to = port(6, 5.5);
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to);
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());
    EXPECT_NEAR(centre->Position().x, 6, 0.1);
    EXPECT_NEAR(centre->Position().y, 5.5, 0.1);
    EXPECT_EQ(mesh.NodeCount(), 9);
    // Half-way along the rubber lines to the left and upper neighbours.
    for (const ALocalPoint& n : {port(2, 5), port(5, 8)}) {
        const ALocalPoint mid{(n.x + to.x) / 2, (n.y + to.y) / 2};
        EXPECT_TRUE(DiffersAround(during, before, area, mid, 1)) << mid.x << "," << mid.y;
    }
    // Dropped: the node's circle left its old place, and the old edge to
    // the left neighbour is gone.
    EXPECT_TRUE(DiffersAround(after, before, area, from, 4));
    EXPECT_TRUE(DiffersAround(after, before, area, to, 4));
    EXPECT_TRUE(DiffersAround(after, before, area, port(3.5, 5), 0));
}

}  // namespace
