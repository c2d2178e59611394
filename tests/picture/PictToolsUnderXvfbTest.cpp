// The drawing tools on a real display: a polygon clicked vertex by vertex, a
// circle, an arc, a rectangle and a line dragged with the mouse; the layer
// then copied, pasted into a new "Maps" layer and exported, and the export
// read back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/document/ShownLayer.h"

namespace {

using A = tools_test::StepSupplier::Action;

// The layer pointer is borrowed from the document's layer manager, and the fixture never deletes
// it. It stays null when SetUp stops early.
class PictToolsUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "drawing picture objects with the mouse"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        // A skip or a fatal failure in the base class ends just the base SetUp, not this one.
        // Without this return the next line would use a document that may not have been opened.
        if (IsSkipped() || HasFatalFailure()) return;
        layer = dynamic_cast<APictLayer*>(document->GetLayerManager()->FindLayerByName("Maps"));
        ASSERT_NE(layer, nullptr);
        projecttest::ShowLayerOnDrawing(*document, *layer);
        ProcessQueue();
    }
    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }
    // The value picks the variant of a button, so one tool name can stand for several shapes. A
    // failed assertion in here leaves this helper and not the test, which goes on with whatever
    // tool is current.
    void Choose(const char* button, std::int32_t value, const char* tool) {
        AToolManager* tools = document->GetToolManager();
        tools->SelectToolButton(button);
        if (AToolButton* shown = tools->FindToolButton(button)) shown->SetValue(value);
        ASSERT_EQ(tools->GetCurrentTool(), tool);
        kit::testing::Drain();
    }
    // The object the last command made, on top of the layer.
    APictObject* Top() {
        // An empty container gives null. The callers' dynamic_cast passes null on, so their
        // ASSERT_NE reports it like an object of the wrong type.
        const APictContainer& container = layer->GetContainer();
        return container.Count() > 0 ? container.GetObject(container.Count() - 1) : nullptr;
    }
    // Without a last command the name stays empty, so a comparison fails with a readable message
    // instead of a crash.
    std::string LastCommandName() {
        std::string name;
        if (document->GetLastCommand() != nullptr) document->GetLastCommand()->GetName(name, true);
        return name;
    }

    APictLayer* layer = nullptr;
};

TEST_F(PictToolsUnderXvfb, ShapesDrawnWithTheMouseAreCopiedPastedAndExported) {
    kit::Widget* area = layer->GetPort();
    // Counts are compared with this start value, so objects already in the layer do not matter.
    const std::int32_t count = layer->GetContainer().Count();

    // A closed polygon: three clicks and a click on the first vertex.
    Choose("CreatePPolyButton", 0, "CreatePPolyTool");
    const ALocalPoint a = Port(2, 2), b = Port(6, 2), c = Port(4, 5);
    const kit::CairoSurface before = Screen();
    {
        // The list starts with a release because the first press is sent by Press below. The
        // supplier has to exist before that press, and the block ends its life before the next
        // drag.
        tools_test::StepSupplier input(area, {{A::Release, a.x, a.y},
                                              {A::Move, b.x, b.y},
                                              {A::Press, b.x, b.y},
                                              {A::Release, b.x, b.y},
                                              {A::Move, c.x, c.y},
                                              {A::Press, c.x, c.y},
                                              {A::Release, c.x, c.y},
                                              {A::Move, a.x, a.y},
                                              {A::Press, a.x, a.y},
                                              {A::Release, a.x, a.y},
                                              {A::Idle}});
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
        kit::testing::Press(area, press);
        ProcessQueue();
    }
    auto* polygon = dynamic_cast<APictPolygon*>(Top());
    ASSERT_NE(polygon, nullptr);
    // Three clicked corners and the first one repeated at the end make four vertices, so index 0
    // and index 3 hold the same point.
    EXPECT_EQ(polygon->VertexCount(), 4);
    EXPECT_EQ(polygon->VertexAt(0), polygon->VertexAt(3));
    EXPECT_EQ(LastCommandName(), "Create Polygon");
    // The point (4, 2) is halfway along the side from (2, 2) to (6, 2), so the screen must have
    // changed there.
    EXPECT_TRUE(DiffersAround(Screen(), before, area, Port(4, 2), 1)) << "the bottom side is drawn";

    // A circle, then an arc with the button's second pair of icons.
    Choose("CreatePCircleButton", 0, "CreatePCircleTool");
    DragOnScreen(area, Port(8, 2), Port(12, 6));
    auto* circle = dynamic_cast<APictCircle*>(Top());
    ASSERT_NE(circle, nullptr);
    // The drag spans the box from (8, 2) to (12, 6): the middle of its width is 10 and half its
    // width is 2.
    EXPECT_NEAR(circle->Center().x, 10.0, 0.1);
    EXPECT_NEAR(circle->Radius(), 2.0, 0.1);
    EXPECT_EQ(LastCommandName(), "Create Circle");
    // The tool's name is the same as for the circle. The button value 2 is what makes the result
    // an arc.
    Choose("CreatePCircleButton", 2, "CreatePCircleTool");
    DragOnScreen(area, Port(8, 8), Port(11, 11));
    auto* arc = dynamic_cast<APictArc*>(Top());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->StartAngle(), 90.0);
    EXPECT_EQ(arc->EndAngle(), 180.0);
    EXPECT_EQ(LastCommandName(), "Create Arc");

    // A rectangle and a line; a drag too flat for a rectangle makes nothing.
    Choose("CreatePRectButton", 0, "CreatePRectTool");
    DragOnScreen(area, Port(1, 7), Port(4, 10));
    ASSERT_NE(dynamic_cast<APictPolygon*>(Top()), nullptr);
    EXPECT_EQ(dynamic_cast<APictPolygon*>(Top())->VertexCount(), 5);
    const std::int32_t withRect = layer->GetContainer().Count();
    // The end is offset in port coordinates, 60 across and 2 down, so the drag is equally flat at
    // whatever scale the layer is shown.
    const ALocalPoint flat = Port(1, 11);
    DragOnScreen(area, flat, ALocalPoint{flat.x + 60, flat.y + 2}, kit::Point{10, 1});
    EXPECT_EQ(layer->GetContainer().Count(), withRect);
    Choose("CreatePLineButton", 0, "CreatePLineTool");
    DragOnScreen(area, Port(5, 7), Port(7, 10));
    ASSERT_NE(dynamic_cast<APictPolygon*>(Top()), nullptr);
    EXPECT_EQ(dynamic_cast<APictPolygon*>(Top())->VertexCount(), 2);
    EXPECT_EQ(LastCommandName(), "Create Line");
    // The five are the triangle, the circle, the arc, the rectangle and the line; the flat drag
    // adds none.
    ASSERT_EQ(layer->GetContainer().Count(), count + 5);

    // Copied, pasted into a new layer, exported: the text reads back.
    layer->GetContainer().SelectAll(layer);
    std::ostringstream copied;
    // A stream's default of 6 significant digits would shorten coordinates. Both exports need the
    // same precision, or the texts would differ by formatting alone.
    copied.precision(15);
    layer->WriteExport(copied, 0, 1, 1);
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the text begins with an asterisk.
    ASSERT_EQ(copied.str().rfind("*", 0), 0u) << "circles and arcs need a description";
    auto* pasted = dynamic_cast<APictLayer*>(document->GetLayerManager()->AddLayer("Pasted", "Maps", nullptr));
    ASSERT_NE(pasted, nullptr);
    std::istringstream in(copied.str());
    const ALayerImportResult result = ImportIntoLayer(*pasted, in, 0, 1, 0, nullptr, "pasted", "Paste");
    // The caller disposes of the import state and the selection; this test needs neither.
    delete result.importState;
    delete result.selection;
    ASSERT_EQ(pasted->GetContainer().Count(), count + 5);
    std::ostringstream exported;
    exported.precision(15);
    pasted->WriteExport(exported, 0, 0, 0);
    EXPECT_EQ(exported.str(), copied.str());
}

}  // namespace
