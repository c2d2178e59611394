// A selected block of a mesh pressed and dragged with the detach tool on a
// real display: it is cut loose and follows the pointer, the window shows
// it at its new place, and one undo puts it back exactly.
#include <gtest/gtest.h>

#include <map>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ACommandHandler.h"
#include "framework/AToolManager.h"
#include "meshlayers/ADoDetachCommand.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/document/ShownLayer.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

class MeshDetachUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a detach tool's drag"; }
};

TEST_F(MeshDetachUnderXvfb, ADraggedBlockIsCutLooseAndOneUndoPutsItBack) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
    ASSERT_NE(layer, nullptr);
    AGraphicMesh& mesh = layer->GetGraphicMesh();
    // 3 x 3 cells of side 2 from (1, 1); the middle cell's two triangles
    // are the block.
    const std::vector<AGraphicNode*> nodes = meshtest::Lattice(mesh, 3, 3, 1, 1, 2);
    mesh.FindElement(9)->Select(layer);
    mesh.FindElement(10)->Select(layer);
    std::map<const AGraphicNode*, ARealPoint> positions;
    for (AGraphicNode* node : mesh.Nodes()) positions[node] = node->Position();
    projecttest::ShowLayerOnDrawing(*document, *layer);
    ProcessQueue();
    document->GetToolManager()->UpdateButtons();
    document->GetToolManager()->SelectTool("DetachTool");
    kit::testing::Drain();

    auto port = [&](double x, double y) { return projecttest::PortPointOf(*layer, x, y); };
    kit::Widget* area = layer->GetPort();
    const ALocalPoint from = port(4.5, 3.5);
    const ALocalPoint to = port(10.5, 3.5);
    const kit::CairoSurface before = Screen();
    const kit::CairoSurface during = DragOnScreen(area, from, to);
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(during.IsNull());

    auto* command = dynamic_cast<ADoDetachCommand*>(document->GetLastCommand());
    ASSERT_NE(command, nullptr);
    // The middle cell's four corners all touch unselected elements.
    ASSERT_EQ(command->Duplicates().size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(command->Duplicates()[k]->Position().x - command->SplitNodes()[k]->Position().x, 6.0, 0.1);
    }
    EXPECT_EQ(mesh.NodeCount(), 16 + 4);
    // Drawn at the new place; the hole it left shows the cell's outline only.
    EXPECT_TRUE(DiffersAround(after, before, area, to, 3));

    (new AUndoRedoCommand(document.get()))->Dispatch();
    ProcessQueue();
    EXPECT_EQ(mesh.NodeCount(), 16);
    for (AGraphicNode* node : mesh.Nodes()) EXPECT_EQ(node->Position(), positions[node]) << node->GetNumber();
    for (std::int32_t e : {9, 10}) {
        for (std::int16_t i = 0; i < 3; ++i) EXPECT_TRUE(mesh.HoldsNode(mesh.FindElement(e)->GetGraphicNode(i)));
    }
}

}  // namespace
