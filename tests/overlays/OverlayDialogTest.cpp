// The part of the overlay dialogs that every chart shares, on the colour
// map's dialog: the size page read back unchanged, the scale mode, the
// exclusions' check, the separate size dialog's check of the drawing, and
// the whole dialog choosing the shown value.
#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/overlays/ColorMapFixture.h"
#include "tests/overlays/DialogChildren.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using editortest::Steps;

// Adds the project's scale manager and one open dialog to the colour map fixture. Tests either set
// the dialog up and apply it directly, or hand scripted steps to the kit's input supplier and then
// call a function that runs a dialog, so the steps act while that call is in progress.
class OverlayDialogTest : public colormaptest::ColorMapTest {
protected:
    // The base set-up has to come first, since the scale manager is fetched from the document. The
    // downcast is unchecked: it relies on this document's manager being an AScaleManager.
    void SetUp() override {
        ColorMapTest::SetUp();
        scale = static_cast<AScaleManager*>(document->GetScaleManager());
    }
    // The supplier is detached first because the Steps objects are locals of the test bodies and
    // are gone by now. The dialog is closed before the base takes its own state down.
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        if (dialog != nullptr) dialog->Close(0);
        ColorMapTest::TearDown();
    }
    // The colour map's dialog, open and set up (not run).
    ADialogBox& SetUpDialog() {
        // Overwrites the pointer without closing an earlier dialog, so a test that calls this in a
        // loop must close the previous one first.
        dialog = new ADialogBox(nullptr, 0, "OverlayMod", "dColorMapInfoDBox");
        dialog->OpenWindow();
        overlay->ChartDialogSetUp(*dialog);
        return *dialog;
    }
    // Finds a widget by dialog name instead of through the dialog member, so steps can also reach
    // dialogs that the overlay opens itself. Widget names here carry their kind, as in
    // "XScale*TField", whereas the ADialogBox calls take the bare "XScale".
    static kit::Widget* Child(const char* dialogName, const char* name) {
        return overlaytest::DialogChild(dialogName, name);
    }
    static void Click(const char* dialogName, const char* name) { overlaytest::ClickInDialog(dialogName, name); }
    // Reads from the dialog member, so SetUpDialog must have run before.
    std::string Field(const std::string& name) {
        std::string text;
        dialog->GetFieldText(name, text);
        return text;
    }

    AScaleManager* scale = nullptr;
    // Non-null means TearDown still has a dialog to close. A test that closes it itself must reset
    // this to null, or it would be closed twice.
    ADialogBox* dialog = nullptr;
};

// Runs 32 combinations of axis directions and placement. In the placement, the low two bits hold
// the anchoring, 4 means sizing by scale and 8 means proportional; 12, for example, is a
// proportional scale.
TEST_F(OverlayDialogTest, SettingUpAndApplyingUnchangedKeepsTheChartWhereItIs) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}, "Mesh", 8.0, 4.0), nullptr);
    for (const std::int32_t horizontal : {2, -2}) {
        for (const std::int32_t vertical : {1, -1}) {
            for (const std::int32_t placement : {0, 1, 2, 3, 4, 7, 12, 15}) {
                SCOPED_TRACE(testing::Message() << horizontal << " " << vertical << " " << placement);
                scale->SetDirections(horizontal, vertical);
                // A proportional chart has the data's proportions (8 x 4).
                const ARealRect bound(2.0, 3.0, 6.0, (placement & 8) != 0 ? 3.0 : 4.0);
                // With bit 8 the rectangle is 6 x 3, which is 75 % of the data on both sides. A 6
                // x 4 one would be 75 % by 100 %, and a proportional apply would change its
                // height, so it could not come back unchanged.
                overlay->StoreBoundRect(bound);
                overlay->SetPlacement(placement);
                ADialogBox& d = SetUpDialog();
                overlay->ChartDialogApply(d);
                const ARealRect r = overlay->GetBoundRect();
                // A tolerance is used because the rectangle is rebuilt from what the dialog's page
                // holds, not copied.
                EXPECT_NEAR(r.x, bound.x, 1e-9);
                EXPECT_NEAR(r.y, bound.y, 1e-9);
                EXPECT_NEAR(r.width, bound.width, 1e-9);
                EXPECT_NEAR(r.height, bound.height, 1e-9);
                // Proportional only counts in scale mode.
                EXPECT_EQ(overlay->GetPlacement(), (placement & 4) != 0 ? placement : placement & 3);
                dialog->Close(0);
                dialog = nullptr;
            }
        }
    }
}

TEST_F(OverlayDialogTest, TheDefaultPlacementShowsTheExtentAnchoredTopLeft) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}, "Mesh", 8.0, 4.0), nullptr);
    overlay->StoreBoundRect(ARealRect(2.0, 3.0, 6.0, 4.0));
    ADialogBox& d = SetUpDialog();
    EXPECT_EQ(overlay->GetPlacement(), AOverlay::kDefaultPlacement);
    EXPECT_TRUE(d.IsButtonSelected("Top"));
    EXPECT_FALSE(d.IsButtonSelected("Bottom"));
    EXPECT_TRUE(d.IsButtonSelected("Left"));
    EXPECT_FALSE(d.IsButtonSelected("Right"));
    EXPECT_TRUE(d.IsButtonSelected("Extent"));
    EXPECT_FALSE(d.IsButtonSelected("Scale"));
    EXPECT_EQ(std::stod(Field("XExtent")), 6.0);
    EXPECT_EQ(std::stod(Field("YExtent")), 4.0);
    // Top left with x right and y up: the rectangle's x and top edge.
    EXPECT_EQ(std::stod(Field("XOrigin")), 2.0);
    // The bound rectangle starts at y 3 and is 4 high, so its top edge is at 7.
    EXPECT_EQ(std::stod(Field("YOrigin")), 7.0);
    // The current scale: the chart over the data's 8 x 4.
    EXPECT_EQ(std::stod(Field("XScale")), 75.0);
    EXPECT_EQ(std::stod(Field("YScale")), 100.0);
    // The source layer and its parameter are offered.
    EXPECT_EQ(d.GetComboLabel("SourceLayer"), "Mesh");
    EXPECT_EQ(d.GetComboLabel("Value"), "Head");
}

// The value choice lists the source's parameters in their order and
// starts at the first.
TEST_F(OverlayDialogTest, TheValueChoiceListsTheParametersInOrder) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}, {"Conc", "Y()"}, {"K", "1"}}), nullptr);
    ADialogBox& d = SetUpDialog();
    EXPECT_EQ(d.GetComboLabel("Value"), "Head");
    const char* const order[] = {"Head", "Conc", "K"};
    for (std::int32_t i = 0; i < 3; ++i) {
        d.SelectComboIndex("Value", i);
        EXPECT_EQ(d.GetComboLabel("Value"), order[i]) << i;
    }
}

TEST_F(OverlayDialogTest, AProportionalScaleSizesBothSidesByTheData) {
    // Data of 10 x 4 (the drawing cannot be much larger than the window).
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}, "Mesh", 10.0, 4.0), nullptr);
    // The size dialog checks the new rectangle against the drawing, so the area is set large
    // enough for the result to pass.
    ASSERT_EQ(scale->SetDrawingArea(ARealRect(0.0, 0.0, 20.0, 20.0)), 1);
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 6.0, 6.0));
    ADialogBox& chart = SetUpDialog();
    // Both flags start at the opposite of what is expected, so a step that did not run fails the
    // test.
    bool scaleChosen = false;
    bool extentChosen = true;
    Steps steps;
    steps.steps = {[&] {
        // Clicking Proportional alone must switch the page from Extent to Scale, because
        // proportional has a meaning only when sizing by scale.
        Click("dScaleNOffsetDBox", "Proportional*TButton");
        ADialogBox* size = editortest::OpenDialog("dScaleNOffsetDBox");
        // A failing ASSERT here leaves only the lambda, not the test, and the rest of the step is
        // skipped.
        ASSERT_NE(size, nullptr);
        scaleChosen = size->IsButtonSelected("Scale") != 0;
        extentChosen = size->IsButtonSelected("Extent") != 0;
        TED_SetStr(Child("dScaleNOffsetDBox", "XScale*TField"), "50");
        TED_SetStr(Child("dScaleNOffsetDBox", "YScale*TField"), "10");  // not used: proportional
        Click("dScaleNOffsetDBox", "Validate*TButton");
    }};
    kit::SetInputSupplier(&steps);
    overlay->ScaleAndOffsetDialog(chart);
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_TRUE(scaleChosen);
    EXPECT_FALSE(extentChosen);
    const ARealRect r = overlay->GetDialogRect();
    // 50 % of the data's 10 x 4 gives 5 x 2. Had the typed 10 % been used for y, the height would
    // be 0.4.
    EXPECT_EQ(r.width, 5.0);
    EXPECT_EQ(r.height, 2.0);
    EXPECT_EQ(overlay->GetDialogPlacement(),
              AOverlay::kDefaultPlacement | AOverlay::kSizeByScale | AOverlay::kProportional);
    // Anchored top left: the left and top edges stay.
    EXPECT_EQ(r.x, 1.0);
    // The old top edge was 1 + 6 = 7; with the height now 2, y has to move up to 5.
    EXPECT_EQ(r.y + r.height, 7.0);
}

// The choice the user sees is the condition the chart takes.
TEST_F(OverlayDialogTest, EachConditionChoiceShowsItsOperator) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    ADialogBox& d = SetUpDialog();
    for (const char* combo : {"ExcludeWhat1", "ExcludeWhat2"}) {
        // The condition's enum value doubles as the index in the combo, so the order of the enum
        // and of the combo's entries must stay the same.
        for (std::int32_t type = AOverlayValidRangInfo::kNone; type <= AOverlayValidRangInfo::kEqual; ++type) {
            SCOPED_TRACE(testing::Message() << combo << " " << type);
            d.SelectComboIndex(combo, type);
            EXPECT_EQ(d.GetComboLabel(combo), type == AOverlayValidRangInfo::kNone ? "-" : ExcludeTypeText(type));
        }
    }
    d.SelectComboLabel("ExcludeWhat1", "<");
    d.SetFieldText("Exclude1", "5");
    // The loop above left this combo at its last entry, kEqual, so the second condition has to be
    // switched off explicitly.
    d.SelectComboLabel("ExcludeWhat2", "-");
    overlay->ChartDialogApply(d);
    EXPECT_EQ(overlay->GetConditions().GetType1(), AOverlayValidRangInfo::kLess);
    EXPECT_EQ(overlay->GetConditions().GetType2(), AOverlayValidRangInfo::kNone);
    // Despite the name of the fields, the condition tells which values are kept: "<" with 5 lets 4
    // through and stops 6.
    EXPECT_TRUE(overlay->GetConditions().Accepts(4.0));
    EXPECT_FALSE(overlay->GetConditions().Accepts(6.0));
}

// Both conditions must hold together, so "<= 5" with "> 5" leaves no value. The user gets one
// alert, yet the conditions are stored as typed.
TEST_F(OverlayDialogTest, ConditionsThatNoValueMeetsAreToldAndKept) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}), nullptr);
    ADialogBox& d = SetUpDialog();
    d.SelectComboIndex("ExcludeWhat1", AOverlayValidRangInfo::kLessOrEqual);
    d.SetFieldText("Exclude1", "5");
    d.SelectComboIndex("ExcludeWhat2", AOverlayValidRangInfo::kGreater);
    d.SetFieldText("Exclude2", "5");
    const std::size_t before = kit::testing::Alerts().size();
    overlay->ChartDialogApply(d);
    // Has to be an ASSERT, since the next check reads the last alert and the list could otherwise
    // be empty.
    ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The condition \"" + overlay->GetConditions().Describe() +
                  "\" is logically incorrect, it does not correspond to any value!");
    EXPECT_EQ(overlay->GetConditions().GetType1(), AOverlayValidRangInfo::kLessOrEqual);
    EXPECT_EQ(overlay->GetConditions().GetValue1(), 5.0);
    EXPECT_EQ(overlay->GetConditions().GetType2(), AOverlayValidRangInfo::kGreater);
    EXPECT_EQ(overlay->GetConditions().GetValue2(), 5.0);

    // Conditions that some value meets pass without a word.
    d.SelectComboIndex("ExcludeWhat2", AOverlayValidRangInfo::kGreater);
    // "<= 5" with "> 1" is met by 3, for example, so the alert count stays where the first apply
    // left it.
    d.SetFieldText("Exclude2", "1");
    overlay->ChartDialogApply(d);
    EXPECT_EQ(kit::testing::Alerts().size(), before + 1);
}

TEST_F(OverlayDialogTest, ASizeOutsideTheDrawingIsRefusedAndTheDialogStays) {
    ASSERT_NE(Mesh(1, 1, {{"Head", "X()"}}, "Mesh", 10.0, 10.0), nullptr);
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 50.0, 50.0));
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 10.0, 10.0));
    ADialogBox& chart = SetUpDialog();
    // Set by the second step, which can only see the dialog if the refusal left it open.
    bool stillOpen = false;
    Steps steps;
    steps.steps = {
        [&] {
            TED_SetStr(Child("dScaleNOffsetDBox", "XExtent*TField"), "500");
            // The answer is queued before the click because the alert comes up while the click is
            // being handled.
            kit::testing::AnswerAlert(1);
            Click("dScaleNOffsetDBox", "Validate*TButton");
        },
        [&] {
            stillOpen = editortest::OpenDialog("dScaleNOffsetDBox") != nullptr;
            // From x 1 a width of 20 ends at 21, inside the drawing of 50; the refused 500 did
            // not.
            TED_SetStr(Child("dScaleNOffsetDBox", "XExtent*TField"), "20");
            Click("dScaleNOffsetDBox", "Validate*TButton");
        },
    };
    kit::SetInputSupplier(&steps);
    const std::size_t before = kit::testing::Alerts().size();
    overlay->ScaleAndOffsetDialog(chart);
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The position you specified is not inside the document extent. Please check the parameters "
              "carefully.");
    // The accepted size reaches the scratch copy only; the chart keeps its
    // rectangle until the chart dialog is applied.
    EXPECT_EQ(overlay->GetDialogRect().width, 20.0);
    EXPECT_EQ(overlay->GetBoundRect().width, 10.0);
    overlay->ChartDialogApply(chart);
    EXPECT_EQ(overlay->GetBoundRect().width, 10.0) << "the chart dialog's own page is read last";
}

// A scale or a size on the chart dialog's own page that would carry the
// chart beyond the coordinates a project keeps (a scale of 1e308 % makes
// its width infinite) is refused with a word when the dialog is applied:
// the chart keeps its rectangle, and the project stays one that saves.
TEST_F(OverlayDialogTest, ASizeBeyondTheCoordinatesAProjectKeepsIsRefused) {
    // Data 1000 wide: 1e308 % of it is no finite number.
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}}, "Mesh", 1000.0, 4.0), nullptr);
    overlay->StoreBoundRect(ARealRect(1.0, 1.0, 6.0, 6.0));
    // 1e308 % of 1000 is 1e309, more than a double can hold. In the last case the origin and the
    // width are each below the limit, but the right edge at 5.4e307 is beyond it.
    const struct {
        const char* name;
        const char* button;
        const char* field;
        const char* typed;
    } cases[] = {
        {"a scale of 1e308 %", "Scale", "XScale", "1e308"},
        {"a width of 1e308", "Extent", "XExtent", "1e308"},
        {"an origin of 4.4e307 and a width of 1e307", "Extent", "XOrigin", "4.4e307"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ADialogBox& d = SetUpDialog();
        // Both mode buttons are set on each round, so exactly the one named by the case is on.
        d.SetButtonSelected("Scale", std::string(c.button) == "Scale" ? 1 : 0);
        d.SetButtonSelected("Extent", std::string(c.button) == "Extent" ? 1 : 0);
        // The large origin alone would stay within the limit with a width of 6, so this case needs
        // the large width as well.
        if (std::string(c.field) == "XOrigin") d.SetFieldText("XExtent", "1e307");
        d.SetFieldText(c.field, c.typed);
        const std::size_t before = kit::testing::Alerts().size();
        overlay->ChartDialogApply(d);
        ASSERT_EQ(kit::testing::Alerts().size(), before + 1);
        const std::string& text = kit::testing::Alerts().back().text;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The reached coordinates that follow differ by case and are not compared.
        EXPECT_EQ(text.rfind("With the size and position typed the chart reaches (", 0), 0u) << text;
        EXPECT_NE(text.find("a project keeps no coordinate larger than 4.49423e+307. The chart keeps its size and "
                            "position."),
                  std::string::npos)
            << text;
        EXPECT_EQ(overlay->GetBoundRect(), ARealRect(1.0, 1.0, 6.0, 6.0));
        dialog->Close(0);
        dialog = nullptr;
    }
}

TEST_F(OverlayDialogTest, TheDialogChoosesTheValueAndComputesOnOk) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}, {"Conc", "Y() * 2"}}), nullptr);
    overlay->StoreBoundRect(ARealRect(0.0, 0.0, 10.0, 8.0));
    std::string offered;
    Steps steps;
    steps.steps = {[&] {
        kit::Widget* values = Child("dColorMapInfoDBox", "Value*CBox");
        ASSERT_NE(values, nullptr);
        offered = std::to_string(CBOX_GetMaxElts(values));
        // The choice is queued first because the click on the combo opens the pop-up that takes
        // it.
        kit::testing::ChoosePopUp("Conc");
        Click("dColorMapInfoDBox", "Value*CBox");
        TED_SetStr(Child("dColorMapInfoDBox", "Title*TField"), "Concentration");
        Click("dColorMapInfoDBox", "Ok*TButton");
    }};
    kit::SetInputSupplier(&steps);
    // InfoDialog opens and ends its own dialog, so the dialog member stays null in this test.
    EXPECT_TRUE(overlay->InfoDialog(host));
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(offered, "2");
    EXPECT_EQ(overlay->GetValueName(), "Conc");
    EXPECT_EQ(overlay->GetHeadTitle(), "Concentration");
    // The test asks for no computation itself, so the cells and the range show that Ok did it.
    // Conc is Y() * 2, so its range of 0 to 4 belongs to y from 0 to 2.
    EXPECT_EQ(overlay->CountCells(), 8);
    double low = 0.0;
    double high = 0.0;
    overlay->GetDataRange(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 4.0);

    // Cancel changes nothing.
    Steps cancel;
    cancel.steps = {[&] {
        kit::testing::ChoosePopUp("Head");
        Click("dColorMapInfoDBox", "Value*CBox");
        Click("dColorMapInfoDBox", "Cancel*TButton");
    }};
    // The first script is used up, so the second run of the dialog needs a new one in its place.
    kit::SetInputSupplier(&cancel);
    EXPECT_FALSE(overlay->InfoDialog(host));
    EXPECT_EQ(overlay->GetValueName(), "Conc");
}

TEST_F(OverlayDialogTest, AParameterListOffersTheSourcesParametersWithTheNamedOnesSelected) {
    ASSERT_NE(Mesh(2, 2, {{"Head", "X()"}, {"Conc", "Y() * 2"}, {"Depth", "1"}}), nullptr);
    // The list is filled from the source layer, which must be named here because this test does
    // not go through ChartDialogSetUp.
    overlay->SetSourceLayerName("Mesh");
    dialog = new ADialogBox(nullptr, 0, "OverlayMod", "dCrossSectionInfoDBox");
    dialog->OpenWindow();
    // With 0 this returns all rows of the list, with 1 only the selected ones.
    const auto rows = [&](int selectedOnly) {
        std::vector<std::string> names;
        dialog->GetListStrings("Parameters", names, selectedOnly);
        return names;
    };
    // The optional keeps two cases apart: no list of names at all, which selects the first
    // parameter, and an empty list, which selects none.
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> named;
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {"no names: the first", std::nullopt, {"Head"}},
        {"two names, out of order", std::vector<std::string>{"Depth", "Head"}, {"Head", "Depth"}},
        {"a name the layer lacks", std::vector<std::string>{"Rate"}, {}},
        {"an empty list of names", std::vector<std::string>{}, {}},
    };
    for (const Case& c : cases) {
        overlay->FillParameterList(*dialog, "Parameters", c.named ? &*c.named : nullptr);
        // The same dialog is filled again on each round, so three rows every time also shows that
        // filling replaces the old rows instead of adding to them.
        EXPECT_EQ(rows(0), (std::vector<std::string>{"Head", "Conc", "Depth"})) << c.what;
        // Selected rows come back in the list's order, not in that of the names: Depth, Head is
        // read as Head, Depth. An unknown name such as Rate selects nothing, not even the first
        // row.
        EXPECT_EQ(rows(1), c.selected) << c.what;
    }
}

}  // namespace
