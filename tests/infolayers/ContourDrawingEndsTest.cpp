// How the drawing of a contour ends, through the real tracking loop and the
// commands that follow it, headless: Escape and a press off the drawing
// abandon it and leave nothing behind (no contour, no undo entry, nothing
// drawn); Return and a double click end an open one; Return closes a closed
// one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "framework/ProgramEntry.h"
#include "infolayers/AContourCreateTool.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/core/keys.h"
#include "kit/testing/Capture.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/ibut.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/infolayers/ContourLayerFixture.h"

namespace {

using A = tools_test::StepSupplier::Action;

class ContourDrawingEnds : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        layer = contourtest::ShowDensityLayer(*document);
        ASSERT_NE(layer, nullptr);
        area = layer->GetPort();
        ASSERT_NE(area, nullptr);
        kit::testing::Drain();
    }

    // The creation tool with its button on a variant (two icons a variant).
    void Choose(int variant) {
        AToolManager* tools = document->GetToolManager();
        tools->SelectToolButton("ContourCreateButton");
        AToolButton* button = tools->FindToolButton("ContourCreateButton");
        ASSERT_NE(button, nullptr);
        button->SetValue((variant - 1) * 2);
        ASSERT_EQ(tools->GetButtonVariant(), variant);
    }
    ALocalPoint Port(double x, double y) { return projecttest::PortPointOf(*layer, x, y); }
    static A Press(ALocalPoint p) { return {A::Press, p.x, p.y}; }
    static A Release(ALocalPoint p) { return {A::Release, p.x, p.y}; }
    // A press at `first` starts the contour; the actions follow one by one
    // as the tracking loop asks for them; a values dialog that opens is
    // confirmed.
    void Draw(ALocalPoint first, std::vector<A> actions) {
        tools_test::StepSupplier input(area, std::move(actions));
        input.dialogName = "dGetValuesDBox1";
        input.dialogStep = [](kit::Window* dialog) {
            kit::testing::Click(kit::testing::FindChild(dialog, "Ok*TButton"));
        };
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(first.x), static_cast<std::int16_t>(first.y)};
        kit::testing::Press(area, press);
        ProcessQueue();
        valuesAsked = input.DialogAnswered();
    }
    void ProcessQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }
    std::int32_t Count() { return layer->GetContourFamily() != nullptr ? layer->GetContourFamily()->ContourCount() : 0; }
    AGraphicContour* Last() { return layer->GetContourFamily()->GraphicContourAt(Count() - 1); }
    // The drawing area as the window shows it.
    kit::CairoSurface Shot() {
        const kit::CairoSurface client = kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow());
        kit::Point at{}, origin{};
        WGT_ConvertWgtToAbs(area, at);
        WGT_ConvertWgtToAbs(document->GetMainWindow()->GetKitWindow(), origin);
        const kit::Rect box = WGT_GetBox(area);
        return kit::testsupport::Crop(client, kit::Rect{static_cast<std::int16_t>(at.x - origin.x),
                                                        static_cast<std::int16_t>(at.y - origin.y), box.w, box.h});
    }

    AContourLayer* layer = nullptr;
    kit::Widget* area = nullptr;
    bool valuesAsked = false;
};

// Escape, or a press on the palette, abandons the contour being drawn: no
// contour, no values asked, the last command still the one to undo, and the
// drawing as it was before the first click.  The press on the palette goes
// on to its button: the arrow becomes the tool.
TEST_F(ContourDrawingEnds, EscapeOrAPressOffTheDrawingAbandonsTheContourAndLeavesNothingBehind) {
    // A contour drawn and kept first: its command is the one to undo.
    Choose(AContourCreateTool::kClosedVariant);
    const ALocalPoint a = Port(3, 3), b = Port(9, 3), c = Port(9, 9), far = Port(12, 12);
    Draw(a, {Release(a), Press(b), Release(b), Press(c), Release(c), Press(a), Release(a), {A::Idle}});
    ASSERT_EQ(Count(), 1);
    ACommand* kept = document->GetLastCommand();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->CanUndo());

    kit::Widget* arrow = document->FindNamedWindow("Arrow*ToolButton")->GetKitWidget();
    const struct Case {
        const char* name;
        A ending;
        A after;
        const char* tool;
    } cases[] = {
        {"Escape", {A::Key, kit::kKeyEscape, 27}, {A::Idle}, "ContourCreateTool"},
        {"a press on the palette", {A::Press, 0, 0, arrow}, {A::Release, 0, 0, arrow}, "ArrowTool"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Choose(AContourCreateTool::kOpenVariant);
        const kit::CairoSurface before = Shot();
        const ALocalPoint p = Port(4, 12), q = Port(12, 5);
        Draw(p, {Release(p), Press(q), Release(q), {A::Move, far.x, far.y}, {A::Idle}, k.ending, k.after, {A::Idle}});
        EXPECT_EQ(Count(), 1);
        EXPECT_FALSE(valuesAsked);
        EXPECT_EQ(document->GetLastCommand(), kept);
        EXPECT_EQ(Shot().CountDifferences(before), 0) << "the sides and marks drawn are gone";
        EXPECT_EQ(document->GetToolManager()->GetCurrentTool(), k.tool);
    }
}

// Return ends an open contour where the last click left it, and closes a
// closed one; a double click ends an open contour at its first click.
TEST_F(ContourDrawingEnds, ReturnAndADoubleClickEndTheContour) {
    const struct Case {
        const char* name;
        int variant;
        std::vector<A> ending;
        bool closed;
        std::int32_t vertices;
    } cases[] = {
        {"Return, open", AContourCreateTool::kOpenVariant, {{A::Key, kit::kKeyReturn, 13}}, false, 3},
        {"Return, closed", AContourCreateTool::kClosedVariant, {{A::Key, kit::kKeyReturn, 13}}, true, 4},
        {"a double click, open", AContourCreateTool::kOpenVariant, {{A::Press, 0, 0}, {A::Release, 0, 0}}, false, 3},
    };
    double y = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Choose(k.variant);
        // Each contour apart from the others.
        const ALocalPoint a = Port(2, y), b = Port(8, y), c = Port(8, y + 3);
        y += 3.5;
        std::vector<A> actions{Release(a), Press(b), Release(b), Press(c), Release(c)};
        // The second click of a double click comes where the first did, a
        // hand's tremble aside: beyond the 3 pixels within which a click
        // meets the last vertex, within the 4 of a double click.
        for (A ending : k.ending) {
            if (ending.kind == A::Press || ending.kind == A::Release) ending = {ending.kind, c.x + 3, c.y + 2};
            actions.push_back(ending);
        }
        actions.push_back({A::Idle});
        const std::int32_t before = Count();
        Draw(a, actions);
        ASSERT_EQ(Count(), before + 1);
        EXPECT_TRUE(valuesAsked);
        EXPECT_EQ(Last()->IsClosed(), k.closed);
        EXPECT_EQ(Last()->VertexCount(), k.vertices);
    }
}

// The contour tool's button shows that it holds kinds (the corner mark),
// and the status line says how to choose another; a button of one kind has
// neither.
TEST_F(ContourDrawingEnds, TheContourButtonShowsItHoldsKindsAndSaysHowToChoose) {
    AToolManager* tools = document->GetToolManager();
    const struct {
        const char* button;
        bool variants;
        const char* text;
    } cases[] = {
        {"ContourCreateButton", true, "Create closed contours"},
        {"AddVertexButton", false, "Add vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AToolButton* button = tools->FindToolButton(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(IBUT_HasVariantMark(button->GetKitWidget()), c.variants);
        kit::testing::Move(button->GetKitWidget());
        kit::testing::Drain();
        const std::string status = document->GetMainWindow()->GetStatusString();
        EXPECT_EQ(status.rfind(c.text, 0), 0u) << status;
        EXPECT_EQ(status.find("hold the mouse button down") != std::string::npos, c.variants) << status;
    }
}

}  // namespace
