// The parameter values dialog and the time dialogs on a real display: a
// project window on an SDL display under a private Xvfb server.  A double
// click on a contour opens the values dialog; the value typed there is the
// contour's label on the map after OK.  The time table dialog takes two
// periods typed in place, and the current-time dialog lists their steps.
#include "dialogs/ATimePeriodList.h"
#include "dialogs/ATimeSelectList.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ATimeManager.h"
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/AInfoDialog.h"
#include "document/project/ASetCurrentTimeCommand.h"
#include "infolayers/AContourLayer.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using dialogstest::ClickCell;
using dialogstest::TypeIntoCell;
using editortest::OpenDialog;

class ValuesDialogUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the values and time dialogs"; }
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }

    // The number of pixels that differ between two shots of one size.
    static int Differing(const kit::CairoSurface& a, const kit::CairoSurface& b, const kit::Rect& box) {
        int count = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y)) ++count;
        return count;
    }
    static void Press(ADialogBox* dialog, const char* button) {
        kit::testing::Click(kit::testing::FindChild(dialog->GetKitWindow(), button));
        kit::testing::Drain();
    }
};

TEST_F(ValuesDialogUnderXvfb, AValueTypedAfterADoubleClickOnAContourIsItsLabel) {
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    ASSERT_NE(layer, nullptr);
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    layer->SetShowContourValues(1);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    AGraphicContour* square = layer->NewContour(contourtest::Square(2, 2, 4));
    layer->AddContour(square, true);
    if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
    document->GetMainWindow()->Show();
    manager->InvalidateDrawing();
    ProcessQueue();
    const std::string labelBefore = square->GetLabelText(layer);
    const kit::CairoSurface before = Screen();

    bool framed = false;
    kit::CairoSurface dialogShot;
    editortest::Steps user;
    user.steps = {[&] {
        auto* dialog = dynamic_cast<AInfoDialog*>(OpenDialog("dGetValuesDBox1"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->GetList(), nullptr);
        ASSERT_TRUE(TypeIntoCell(dialog->GetList()->GetKitWidget(), AInfoDialog::kValueColumn, 1, "42", kit::kKeyTab));
        framed = dialog->IsOverridden(1) != 0;
        dialogShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }};
    kit::SetInputSupplier(&user);
    const ALocalPoint edge = projecttest::PortPointOf(*layer, 2, 4);
    kit::testing::Pointer twice;
    twice.at = kit::Point{static_cast<std::int16_t>(edge.x), static_cast<std::int16_t>(edge.y)};
    kit::testing::Click(layer->GetPort(), twice);
    twice.doubleClick = true;
    kit::testing::Click(layer->GetPort(), twice);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    ASSERT_TRUE(user.AllTaken()) << "the values dialog opened";
    EXPECT_TRUE(framed);
    EXPECT_NE(square->GetLabelText(layer).find("42"), std::string::npos) << square->GetLabelText(layer);
    EXPECT_NE(labelBefore, square->GetLabelText(layer));
    // The map shows the new label.
    const kit::CairoSurface after = Screen();
    ASSERT_FALSE(before.IsNull());
    ASSERT_EQ(before.Width(), after.Width());
    EXPECT_GT(Differing(before, after, kit::Rect{0, 0, static_cast<std::int16_t>(after.Width()),
                                                 static_cast<std::int16_t>(after.Height())}),
              0);
    if (const char* keep = std::getenv("VELMO_KEEP_SHOTS")) {
        after.WritePng(std::string(keep) + "/values-after.png");
        dialogShot.WritePng(std::string(keep) + "/values-dialog.png");
    }
}

TEST_F(ValuesDialogUnderXvfb, TheTimeTableTakesTwoPeriodsAndTheCurrentTimeListsTheirSteps) {
    ATimeManager& time = *document->GetTimeManager();
    time.Periods().clear();
    if (kit::Window* layers = WIN_FindOpen("LayersWindow")) WIN_Minimize(layers);
    kit::CairoSurface tableShot, stepsShot;
    editortest::Steps user;
    user.steps = {[&] {
        ADialogBox* dialog = OpenDialog("dTimeTableDBox");
        ASSERT_NE(dialog, nullptr);
        auto* list = dynamic_cast<ATimePeriodList*>(dialog->FindChild(AEditTimeTableCommand::kList));
        ASSERT_NE(list, nullptr);
        kit::Widget* widget = list->GetKitWidget();
        Press(dialog, "Insert*TButton");
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kNameColumn, 1, "Wet", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kStepsColumn, 1, "3", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kSubStepsColumn, 1, "2", kit::kKeyReturn));
        Press(dialog, "Insert*TButton");
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kNameColumn, 2, "Dry", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kLengthColumn, 2, "2", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kStepsColumn, 2, "2", kit::kKeyReturn));
        EXPECT_TRUE(TypeIntoCell(widget, ATimePeriodList::kSubStepsColumn, 2, "1", kit::kKeyReturn));
        tableShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }, [&] {
        ADialogBox* dialog = OpenDialog("dCurTimeDBox");
        ASSERT_NE(dialog, nullptr);
        auto* list = dynamic_cast<ATimeSelectList*>(dialog->FindChild(ASetCurrentTimeCommand::kList));
        ASSERT_NE(list, nullptr);
        // Wet: 3 steps of 2 sub-steps; Dry: 2 steps of 1.
        EXPECT_EQ(LBOX_GetUsedRows(list->GetKitWidget()), 8);
        ClickCell(list->GetKitWidget(), ATimeSelectList::kMarkColumn, 7, 4, false);
        stepsShot = WholeScreen();
        Press(dialog, "Ok*TButton");
    }};
    kit::SetInputSupplier(&user);
    AEditTimeTableCommand table(0, document.get());
    table.DoIt();
    ASetCurrentTimeCommand current(0, document.get());
    current.DoIt();
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(user.AllTaken());
    ASSERT_EQ(time.Periods().size(), 2u);
    EXPECT_EQ(time.Periods()[0].name, "Wet");
    EXPECT_EQ(time.Periods()[1].name, "Dry");
    EXPECT_DOUBLE_EQ(time.Periods()[1].start.GetValue(), time.GetStart().GetValue() + 3.0);
    EXPECT_EQ(time.GetCurrentSelection(), 6);
    if (const char* keep = std::getenv("VELMO_KEEP_SHOTS")) {
        tableShot.WritePng(std::string(keep) + "/time-table.png");
        stepsShot.WritePng(std::string(keep) + "/time-steps.png");
    }
}

}  // namespace
