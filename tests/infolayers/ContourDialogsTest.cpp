// The value dialogs of contours: what they show, the icon box, and the
// typed vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/project/AInfoDialog.h"
#include "document/layers/ALayerManager.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/objects/menu.h"
#include "kit/testing/testing.h"
#include "kit/widgets/cbox.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

namespace {

using contourtest::NewContour;
using contourtest::Square;

// Gives each test a layer of its own with a manager but no document. Contours go straight into the
// layer's family, and a dialog is either opened and read directly or run by an Edit call that a
// script answers.
class ContourDialogsTest : public windows_test::WindowsTest {
protected:
    // The layer has to go while the windows environment still stands. Left to the member's
    // destructor, it would outlive the base class's TearDown.
    void TearDown() override {
        layer->DeleteParameterExpressions();
        layer.reset();
        WindowsTest::TearDown();
    }

    AGraphicContourFamily& Family() { return *layer->GetContourFamily(); }

    // The returned pointer stays usable while the contour is in the family; the tests do not
    // delete it unless they remove it first.
    AGraphicContour* Add(const APolygon& polygon) {
        AGraphicContour* contour = NewContour(polygon);
        Family().AddLayerContour(layer.get(), contour, true);
        return contour;
    }

    // A values dialog that is shown, not run.
    AInfoDialog* OpenValuesDialog() {
        auto* dialog = new AInfoDialog(nullptr, 0, "Contour", "dGetValuesDBox1");
        dialog->OpenWindow();
        // The icon items must be in place before a test selects one or shows a contour's icon.
        AGraphicContourFamily::FillIconBox(*dialog);
        return dialog;
    }

    std::string Area(AInfoDialog& dialog, const std::string& name) {
        std::string text;
        dialog.GetAreaText(name, text);
        return text;
    }

    ALayerManager manager;
    // Declared after the manager, whose address it receives, so that it is built later and
    // destroyed earlier.
    std::unique_ptr<AContourLayer> layer{new AContourLayer(nullptr, nullptr, {}, "Information", &manager)};
};

TEST_F(ContourDialogsTest, TheValuesDialogShowsTheKindAndSizeOfTheContour) {
    // A closed contour stores its first vertex again at the end, but the dialog leaves that repeat
    // out: the square shows 4, not 5. A single point counts as neither open nor closed, yet shares
    // the length title with open lines.
    const struct {
        APolygon polygon;
        const char* type;
        const char* lengthTitle;
        const char* vertices;
    } cases[] = {
        {Square(0, 0, 2), "Closed", "Contour perimeter:", "4"},
        {APolygon{{0, 0}, {3, 0}, {3, 4}}, "Open", "Contour length:", "3"},
        {APolygon{{5, 5}}, "One point", "Contour length:", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        AGraphicContour* contour = Add(c.polygon);
        AInfoDialog* dialog = OpenValuesDialog();
        Family().ShowContour(*dialog, *contour);
        EXPECT_EQ(Area(*dialog, "ContourType"), c.type);
        EXPECT_EQ(Area(*dialog, "LengthTitle"), c.lengthTitle);
        EXPECT_EQ(Area(*dialog, "NumVertices"), c.vertices);
        dialog->Close(0);
    }
}

TEST_F(ContourDialogsTest, TheIconBoxOffersTenIconsAndNoIconAsItemEleven) {
    AInfoDialog* dialog = OpenValuesDialog();
    kit::Menu* menu = CBOX_GetMenu(dialog->FindChild("Icons*CBox")->GetKitWidget());
    // Thirteen items: icons at 0 to 9, a separator at 10, the entry for no icon at 11 and a
    // closing separator at 12.
    ASSERT_EQ(MENU_GetNumItems(menu), 13);
    MENU_GoIndex(menu, 1);
    EXPECT_EQ(MENU_CurGetLabel(menu), "Sink");
    MENU_GoIndex(menu, 10);
    EXPECT_TRUE(MENU_CurIsSeparator(menu));
    MENU_GoIndex(menu, 11);
    EXPECT_EQ(MENU_CurGetLabel(menu), "No icon");
    MENU_GoIndex(menu, 12);
    EXPECT_TRUE(MENU_CurIsSeparator(menu));
    dialog->Close(0);
}

TEST_F(ContourDialogsTest, TheIconItemStoresTheIconAfterItAndItemElevenRemovesIt) {
    AGraphicContour* contour = Add(Square(0, 0, 2));
    AInfoDialog* dialog = OpenValuesDialog();
    // Items count from 0 and icons from 1, so item 4 stores icon 5. Item 11 stores 0, which means
    // no icon; item 10 is the separator and is not tried.
    for (const auto& [item, icon] : {std::pair{0, 1}, std::pair{4, 5}, std::pair{9, 10}, std::pair{11, 0}}) {
        dialog->SelectComboIndex("Icons", item);
        Family().ApplyContour(layer.get(), *dialog, *contour);
        EXPECT_EQ(Family().GetContourIcon(contour), icon) << item;
        EXPECT_EQ(Family().HasIcon(contour), icon != 0 ? 1 : 0) << item;
    }
    // Shown again, the icon selects its item.
    Family().SetContourIcon(contour, 3);
    Family().ShowContour(*dialog, *contour);
    // The way back subtracts one: icon 3 is item 2.
    EXPECT_EQ(dialog->GetComboIndex("Icons"), 2);
    dialog->Close(0);
}

TEST_F(ContourDialogsTest, AnIconIsTheStoredNumberTruncatedWhenItIsAnInt) {
    AGraphicContour* contour = Add(Square(0, 0, 2));
    GeneralValue notAvailable = GeneralValue::Real(0);
    notAvailable.SetSpecial(valuetype::kNA);
    // Truncation goes toward zero, so -1.5 gives -1 and not -2. NaN and numbers beyond 32 bits,
    // such as 1e12 of either sign, have no defined conversion to an int in C++ and must read as 0,
    // as must a value marked not available.
    const struct {
        GeneralValue stored;
        std::int32_t icon;
    } cases[] = {{GeneralValue::Real(2.9), 2},
                 {GeneralValue::Real(-1.5), -1},
                 {GeneralValue::Real(std::numeric_limits<double>::quiet_NaN()), 0},
                 {GeneralValue::Real(1e12), 0},
                 {GeneralValue::Real(-1e12), 0},
                 {notAvailable, 0}};
    for (const auto& c : cases) {
        // Written directly under the key that GetContourIcon reads, so fractions and special
        // values reach it; each pass replaces the value of the one before.
        Family().GetContourOverrides().SetValueFor(AOverrideValues::ReservedKey(-3), contour, c.stored);
        EXPECT_EQ(Family().GetContourIcon(contour), c.icon) << c.stored.RealValue();
    }
}

TEST_F(ContourDialogsTest, OkKeepsTheValuesDialogsNameAndCancelLeavesTheContour) {
    AGraphicContour* contour = Add(Square(0, 0, 2));
    contour->SetName("Lake");
    // The script is set up before the call, because EditContourValues runs the dialog and returns
    // only once it is answered: 1 for OK, 0 for Cancel.
    kit::testing::PlayScriptText("click dGetValuesDBox1/Ok*TButton\n", "values.script");
    EXPECT_EQ(Family().EditContourValues(layer.get(), contour, nullptr), 1);
    // Nothing was typed, so the name survives only if the dialog was filled from the contour
    // before OK read it back. Likewise, OK with no icon chosen must not store one.
    EXPECT_EQ(contour->GetName(), "Lake");
    EXPECT_EQ(Family().HasIcon(contour), 0);
    kit::testing::PlayScriptText("click dGetValuesDBox1/Cancel*TButton\n", "cancel.script");
    EXPECT_EQ(Family().EditContourValues(layer.get(), contour, nullptr), 0);
}

TEST(TypedVerticesTest, CellsThatAreNoNumbersOrCrossThemselvesAreRefused) {
    // Cells are read in pairs, x then y. Closing adds the first vertex again, so three pairs give
    // 3 vertices open and 4 closed. An empty cell or a not-available mark is refused like any
    // other text that is no number. In the crossing row, the sides (0,0)-(4,4) and (4,0)-(0,4)
    // meet at (2,2).
    const struct {
        std::vector<std::string> cells;
        bool closed;
        int verdict;
        int vertices;
    } cases[] = {
        {{"0", "0", "4", "0", "4", "4"}, false, AGraphicContourFamily::kTypedAccepted, 3},
        {{"0", "0", "4", "0", "4", "4"}, true, AGraphicContourFamily::kTypedAccepted, 4},
        {{"0", "0", "x", "0"}, false, AGraphicContourFamily::kTypedNotANumber, 0},
        {{"0", "0", "4", ""}, false, AGraphicContourFamily::kTypedNotANumber, 0},
        {{"0", "0", "$N/A", "1"}, false, AGraphicContourFamily::kTypedNotANumber, 0},
        {{"0", "0", "4", "4", "4", "0", "0", "4"}, true, AGraphicContourFamily::kTypedCrossesItself, 0},
        {{"2", "3"}, false, AGraphicContourFamily::kTypedAccepted, 1},
    };
    for (const auto& c : cases) {
        APolygon polygon;
        const int verdict = AGraphicContourFamily::ReadTypedVertices(c.cells, c.closed, polygon);
        EXPECT_EQ(verdict, c.verdict) << c.cells.size() << " cells, closed " << c.closed;
        // The vertex count is compared for accepted rows only; the 0 in a refused row makes no
        // claim about the polygon.
        if (verdict == AGraphicContourFamily::kTypedAccepted) {
            EXPECT_EQ(polygon.VertexCount(), c.vertices);
        }
    }
}

TEST_F(ContourDialogsTest, VerticesThatCrossAnotherContourAreRefusedAndTheDialogComesAgain) {
    // The squares span 0 to 4 and 2 to 6, so their sides cross at (4,2) and (2,4).
    AGraphicContour* first = Add(Square(0, 0, 4));
    // Placed without the rule: the two squares cross.
    AGraphicContour* second = Add(Square(2, 2, 4));
    kit::testing::PlayScriptText("click dGetValuesDBox1/Ok*TButton\n", "values.script");
    // EditContourPoints is given only the layer; the contour it edits is the one whose values were
    // accepted here.
    ASSERT_EQ(Family().EditContourValues(layer.get(), second, nullptr), 1);
    const std::vector<ARealPoint> before = contourtest::Vertices(*second);
    // OK is refused with an alert, and the dialog returns with the vertices still to be settled.
    // Cancel then ends it, which is why the call gives 0.
    kit::testing::PlayScriptText(
        "click dEditPointsDBox/Ok*TButton\nalert OK\nclick dEditPointsDBox/Cancel*TButton\n", "points.script");
    EXPECT_EQ(Family().EditContourPoints(layer.get()), 0);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "The new vertices causes the contour to intersect anothr contour. Please check them again.");
    // A refusal must neither drop the edited contour nor leave a second copy in the family.
    EXPECT_EQ(Family().ContourCount(), 2);
    EXPECT_EQ(contourtest::Vertices(*second), before);
    // Apart from the other, the same vertices are kept.
    layer->RemoveContour(first, true);
    // After its removal the contour is no longer the layer's to free.
    delete first;
    kit::testing::PlayScriptText("click dEditPointsDBox/Ok*TButton\n", "keep.script");
    // The vertices are the same as before, so the refusal came from the other square and not from
    // this one's own shape.
    EXPECT_EQ(Family().EditContourPoints(layer.get()), 1);
    EXPECT_EQ(contourtest::Vertices(*second), before);
    EXPECT_EQ(Family().ContourCount(), 1);
}

}  // namespace
