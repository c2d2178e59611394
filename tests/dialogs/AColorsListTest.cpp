// The colour table's list and its rows: the texts of the columns, the bounds
// typed in place, the swatch column's colours and menu, the growth of the
// rows' array, and the dialog run through the dialog services.
#include "dialogs/ADialogServices.h"
#include "dialogs/AColorsList.h"
#include "document/layers/AColorRange.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/AScaleManager.h"
#include "framework/APaletteWindow.h"
#include "framework/ATextArea.h"
#include "framework/AWindow.h"
#include "framework/Commands.h"
#include "infolayers/ADataLayer.h"
#include "kit/widgets/palet.h"
#include "document/project/XDialogServices.h"
#include "framework/ADialogBox.h"
#include "framework/AOIPalette.h"
#include "framework/AOIResource.h"
#include "framework/APopUpMenu.h"
#include "framework/base/NumberText.h"
#include "kit/draw/color.h"
#include "kit/testing/Capture.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

AColorRange Range(std::int32_t mode, const AColor& color, double lower, std::int32_t lowerIn, double upper,
                  std::int32_t upperIn) {
    AColorRange row;
    row.mode = mode;
    row.color = color;
    row.lower = lower;
    row.lowerInclusive = lowerIn;
    row.upper = upper;
    row.upperInclusive = upperIn;
    return row;
}

AColor Rgb(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    AColor color = AColor::AColorNew();
    color.SetRgb(r, g, b);
    return color;
}

class ColorsListTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ADialogServices::InstallOnce();
        red = Rgb(0xFFFF, 0, 0);
    }
    void TearDown() override {
        if (dialog != nullptr) dialog->Close(0);
        WindowsTest::TearDown();
    }
    AColorsList& Open(AColorRangeBlock& rows) {
        dialog = new ADialogBox(nullptr, 0, "ColorsMod", "dColorsRangeDBox");
        dialog->OpenWindow();
        list = dynamic_cast<AColorsList*>(dialog->FindChild("Colors*ColorsList"));
        EXPECT_NE(list, nullptr);
        list->SetRanges(&rows);
        dialog->Show();
        kit::testing::Drain();
        return *list;
    }
    std::string Text(int col, int row) {
        LBOX_GoColRow(list->GetKitWidget(), col, row);
        return list->GetCurrentText(ACell{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)});
    }
    void Type(int col, int row, const std::string& text) {
        LBOX_GoColRow(list->GetKitWidget(), col, row);
        list->SetCurrentText(ACell{static_cast<std::int16_t>(col), static_cast<std::int16_t>(row)}, text);
    }

    AColor red;
    ADialogBox* dialog = nullptr;
    AColorsList* list = nullptr;
};

// A row reads as its bounds and comparisons; an open side, which holds
// every value beyond the other bound, shows neither bound nor comparison.
TEST_F(ColorsListTest, ARowReadsAsItsBoundsAndComparisons) {
    constexpr double kOpen = std::numeric_limits<double>::infinity();
    AColorRangeBlock rows;
    rows.InsertAt(Range(1, red, 0.0, 1, 10.0, 0));
    rows.InsertAt(Range(1, red, -2.5, 0, 1e7, 1));
    rows.InsertAt(Range(1, red, -kOpen, 0, 0.004, 0));
    rows.InsertAt(Range(1, red, 0.004, 1, 0.004, 1));
    rows.InsertAt(Range(1, red, 0.004, 0, kOpen, 0));
    Open(rows);
    EXPECT_EQ(LBOX_GetUsedRows(list->GetKitWidget()), 5);
    const auto row = [&](int r) { return std::vector<std::string>{Text(2, r), Text(3, r), Text(4, r), Text(5, r)}; };
    EXPECT_EQ(row(1), (std::vector<std::string>{"        0", "<=", "<", "       10"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"     -2.5", "<", "<=", "    1e+07"}));
    EXPECT_EQ(row(3), (std::vector<std::string>{"", "", "<", "    0.004"}));
    EXPECT_EQ(row(4), (std::vector<std::string>{"    0.004", "<=", "<=", "    0.004"}));
    EXPECT_EQ(row(5), (std::vector<std::string>{"    0.004", "<", "", ""}));
    EXPECT_EQ(Text(1, 1), "");
    for (int col = 1; col <= 5; ++col) {
        const ACell cell{static_cast<std::int16_t>(col), 1};
        EXPECT_EQ(list->IsCellEditable(cell), col == 2 || col == 5 ? 1 : 0) << col;
        EXPECT_EQ(list->HasCurrentText(cell), col >= 2) << col;
    }
}

// Only the bounds take typed text, and only text that reads as a number;
// the list edits its own copy of the rows.
TEST_F(ColorsListTest, TypedBoundsChangeTheListsCopyOnly) {
    AColorRangeBlock rows;
    rows.InsertAt(Range(1, red, 0.0, 1, 10.0, 0));
    Open(rows);
    const struct {
        int col;
        const char* text;
        double lower;
        double upper;
    } cases[] = {{5, "2.5", 0.0, 2.5}, {3, "7", 0.0, 2.5}, {2, "abc", 0.0, 2.5}, {2, "-1.25e1", -12.5, 2.5},
                 {4, "<=", -12.5, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Type(c.col, 1, c.text);
        EXPECT_DOUBLE_EQ(list->GetRows()[0].lower, c.lower);
        EXPECT_DOUBLE_EQ(list->GetRows()[0].upper, c.upper);
        EXPECT_EQ(list->GetRows()[0].upperInclusive, 0);
    }
    EXPECT_DOUBLE_EQ(rows[0].upper, 10.0);
}

// Colour kinds 3 to 10 draw their swatch in the kit's ink colour whatever
// the row's own colour; the others in the row's colour.
TEST_F(ColorsListTest, InkModesDrawTheSwatchInKitColourThree) {
    AColorRangeBlock rows;
    rows.InsertAt(Range(1, red, 0, 1, 1, 0));
    rows.InsertAt(Range(4, red, 1, 1, 2, 0));
    rows.InsertAt(Range(1, AColor::AColorById(3), 2, 1, 3, 0));
    rows.InsertAt(Range(11, red, 3, 1, 4, 0));
    Open(rows);
    const kit::CairoSurface shot = kit::testing::CaptureWindow(dialog->GetKitWindow());
    ASSERT_FALSE(shot.IsNull());
    const auto swatch = [&](int row) {
        LBOX_GoColRow(list->GetKitWidget(), 1, row);
        kit::Rect cell, clip;
        LBOX_CurQueryRects(list->GetKitWidget(), cell, clip);
        kit::Point at{static_cast<std::int16_t>(cell.x + 8), static_cast<std::int16_t>(cell.y + 8)};
        WGT_ConvertWgtToAbs(list->GetKitWidget(), at);
        kit::Point origin{0, 0};
        WGT_ConvertWgtToAbs(dialog->GetKitWindow(), origin);
        return shot.Pixel(at.x - origin.x, at.y - origin.y);
    };
    EXPECT_EQ(swatch(1), 0xFFFF0000u);
    EXPECT_EQ(swatch(2), swatch(3));
    EXPECT_NE(swatch(2), swatch(1));
    EXPECT_EQ(swatch(4), swatch(1));
}

TEST_F(ColorsListTest, AClickOnTheSwatchOpensTheColourMenu) {
    AColorRangeBlock rows;
    rows.InsertAt(Range(1, red, 0, 1, 1, 0));
    Open(rows);
    const std::size_t before = kit::testing::PopUps().size();
    dialogstest::ClickCell(list->GetKitWidget(), 2, 1, 4, false);
    EXPECT_EQ(kit::testing::PopUps().size(), before);
    kit::testing::ChoosePopUp("Colour...");
    dialogstest::ClickCell(list->GetKitWidget(), 1, 1, 4, false);
    ASSERT_EQ(kit::testing::PopUps().size(), before + 1);
    EXPECT_EQ(kit::testing::PopUps().back().labels, (std::vector<std::string>{"No Colour", "Colour...", "Gradient"}));
    EXPECT_EQ(list->GetColorMenu()->GetChosenLabel(), "Colour...");
    EXPECT_EQ(LBOX_CurQueryCell(list->GetKitWidget()), (kit::Cell{1, 1}));
}

// The choices of the two menus, each clicked as a user does, change the
// list's copy of the row; a dismissed menu or a cancelled colour changes
// nothing.
TEST_F(ColorsListTest, MenuChoicesSetTheRowsColourAndComparisons) {
    const AColor blue = Rgb(0, 0, 0xFFFF);
    bool chooserAnswers = true;
    const struct {
        int col;
        const char* label;  // nullptr: the menu is dismissed
        bool chooser;
        std::int32_t mode;
        const char* colour;  // "red", "blue", "none", "scale"
        std::int32_t lowerIn, upperIn;
    } cases[] = {
        {1, nullptr, true, 1, "red", 1, 0},          {1, "No Colour", true, 3, "none", 1, 0},
        {1, "Colour...", true, 1, "blue", 1, 0},     {1, "Colour...", false, 1, "red", 1, 0},
        {1, "Gradient", true, 0, "scale", 1, 0},     {3, "<", true, 1, "red", 0, 0},
        {4, "<=", true, 1, "red", 1, 1},             {2, nullptr, true, 1, "red", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " " + (c.label != nullptr ? c.label : "dismissed"));
        AColorRangeBlock rows;
        rows.InsertAt(Range(1, red, 0.0, 1, 10.0, 0));
        rows.InsertAt(Range(1, red, 10.0, 1, 20.0, 0));
        Open(rows);
        chooserAnswers = c.chooser;
        list->SetColorChooser([&](kit::Point, AColor& chosen) {
            chosen = blue;
            return chooserAnswers;
        });
        const std::size_t before = kit::testing::PopUps().size();
        if (c.label != nullptr) {
            kit::testing::ChoosePopUp(c.label);
        } else {
            kit::testing::DismissPopUp();
        }
        dialogstest::ClickCell(list->GetKitWidget(), c.col, 2, 4, false);
        EXPECT_EQ(kit::testing::PopUps().size(), before + (c.col == 2 ? 0 : 1));
        const AColorRange& row = list->GetRows()[1];
        EXPECT_EQ(row.mode, c.mode);
        const std::string colour = c.colour;
        if (colour == "red") {
            EXPECT_EQ(row.color.Get(), red.Get());
        } else if (colour == "blue") {
            EXPECT_EQ(row.color.Get(), blue.Get());
        } else if (colour == "none") {
            EXPECT_TRUE(row.color.IsEmpty());
        } else {
            std::uint16_t r = 0, g = 0, b = 0;
            ASSERT_FALSE(row.color.IsEmpty());
            COLOR_QueryRgb(row.color.Get(), &r, &g, &b);
            EXPECT_GT(b, r) << "step 1 of the scale is blue";
        }
        EXPECT_EQ(row.lowerInclusive, c.lowerIn);
        EXPECT_EQ(row.upperInclusive, c.upperIn);
        EXPECT_EQ(Text(3, 2), c.lowerIn != 0 ? "<=" : "<");
        // The caller's rows and the other row stay as they were.
        EXPECT_EQ(rows[1].color.Get(), red.Get());
        EXPECT_EQ(rows[1].lowerInclusive, 1);
        EXPECT_EQ(list->GetRows()[0].mode, 1);
        dialog->Close(0);
        dialog = nullptr;
    }
}

TEST(ColorRangeBlock, InsertsCountFromTheEndAndShiftTheRowsAfter) {
    const struct {
        std::int32_t index;
        std::vector<double> lowers;
    } cases[] = {{-1, {1, 2, 3, 9}}, {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {-2, {1, 2, 9, 3}}, {-3, {1, 9, 2, 3}},
                 {7, {1, 2, 3, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        AColorRangeBlock rows;
        for (double lower : {1.0, 2.0, 3.0}) rows.InsertAt(Range(0, AColor(), lower, 0, 0, 0));
        EXPECT_EQ(rows.InsertAt(Range(0, AColor(), 9.0, 0, 0, 0), c.index), 4);
        std::vector<double> lowers;
        for (std::int32_t i = 0; i < rows.Count(); ++i) lowers.push_back(rows[i].lower);
        EXPECT_EQ(lowers, c.lowers);
    }
}

TEST(ColorRangeBlock, GrowsByHalfPlusOneAndCopiesItsColours) {
    AColorRangeBlock rows;
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 8; ++i) {
        rows.InsertAt(Range(i, AColor::AColorById(i % 4), i, 0, 0, 0));
        capacities.push_back(rows.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{1, 2, 4, 4, 7, 7, 7, 11}));
    // The slots beyond the count hold default rows.
    EXPECT_EQ(rows.Count(), 8);
    AColorRangeBlock copy;
    copy = rows;
    ASSERT_EQ(copy.Count(), 8);
    EXPECT_EQ(copy[5].mode, 5);
    EXPECT_EQ(copy[5].color.Get(), rows[5].color.Get());
    copy.FreeStorage();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.Capacity(), 0);
    EXPECT_EQ(rows.Count(), 8);
}

// Through the dialog services: OK gives back the list's rows, Cancel
// leaves the caller's.
TEST_F(ColorsListTest, TheDialogGivesBackTheEditedRowsOnOkOnly) {
    for (const char* button : {"Cancel*TButton", "Ok*TButton"}) {
        SCOPED_TRACE(button);
        AColorRangeBlock rows;
        rows.InsertAt(Range(1, red, 0.0, 1, 10.0, 0));
        editortest::Steps user;
        user.steps = {[button] {
            ADialogBox* table = editortest::OpenDialog("dColorsRangeDBox");
            ASSERT_NE(table, nullptr);
            auto* colours = dynamic_cast<AColorsList*>(table->FindChild("Colors*ColorsList"));
            ASSERT_NE(colours, nullptr);
            LBOX_GoColRow(colours->GetKitWidget(), 5, 1);
            colours->SetCurrentText(ACell{5, 1}, "4");
            kit::testing::Click(table->FindChild(button)->GetKitWidget());
        }};
        kit::SetInputSupplier(&user);
        const bool confirmed = XDialogServices::RunColorTable(rows);
        kit::SetInputSupplier(nullptr);
        EXPECT_TRUE(user.AllTaken());
        EXPECT_EQ(confirmed, std::string(button) == "Ok*TButton");
        ASSERT_EQ(rows.Count(), 1);
        EXPECT_DOUBLE_EQ(rows[0].upper, confirmed ? 4.0 : 10.0);
        EXPECT_EQ(rows[0].color.Get(), red.Get());
    }
}

TEST_F(ColorsListTest, LooksAsStored) {
    AColorRangeBlock rows;
    rows.InsertAt(Range(1, red, 0.0, 1, 10.0, 0));
    rows.InsertAt(Range(1, Rgb(0, 0x8000, 0xFFFF), 10.0, 1, 20.5, 1));
    rows.InsertAt(Range(4, red, 20.5, 0, 1e6, 0));
    Open(rows);
    const std::string shot = testing::TempDir() + "colour-table.png";
    kit::testing::SaveWindowPng(dialog->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "dialogs/snapshots/ColourTable.png");
}

}  // namespace

namespace {

class LayerColourTableTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
    }

    // A data layer of three points valued 1, 5 and 50 across the drawing,
    // coloured by its parameter over 0 to 100, current and shown.
    ADataLayer* ColouredData() {
        ALayerManager* manager = document->GetLayerManager();
        auto* data = dynamic_cast<ADataLayer*>(manager->FindLayerByName("Data"));
        if (data == nullptr) return nullptr;
        const double xs[] = {3, 7, 11}, ys[] = {6, 6, 6}, a[] = {1, 5, 50};
        const double* values[] = {a};
        const std::vector<std::string> names{"A"};
        data->SetScatteredData(3, xs, ys, 1, values, &names);
        data->SetPointSize(ADataLayer::kLargePoints);
        manager->SetCurrentLayer(data);
        data->SetVisible(1);
        static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
        data->ApplyColoringChoice("A", "");
        data->SetColorRange(0.0, 100.0);
        document->GetMainWindow()->Show();
        manager->InvalidateDrawing();
        kit::testing::Drain();
        return data;
    }
    kit::CairoSurface Shot() {
        document->GetLayerManager()->InvalidateDrawing();
        kit::testing::Drain();
        return kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow());
    }
    // The 16-bit levels of the legend's cell n (beside label n), as one
    // number.
    static constexpr std::uint64_t kNoCell = ~std::uint64_t{0};
    std::uint64_t LegendCell(int n) {
        auto* legend = dynamic_cast<AOIPalette*>(document->FindNamedWindow("Colors*Palet"));
        std::int32_t r = 0, g = 0, b = 0;
        if (legend == nullptr || !legend->GetColor(n, r, g, b)) return kNoCell;
        return static_cast<std::uint64_t>(r) << 32 | static_cast<std::uint64_t>(g) << 16 | static_cast<std::uint64_t>(b);
    }
    std::string TopLabel() {
        auto* label = dynamic_cast<ATextArea*>(document->FindNamedWindow("ColorLabel0*TArea"));
        return label != nullptr ? label->GetText() : std::string("no label");
    }
    // The user's part in the colour table: row 1 takes palette cell 16,
    // its upper bound becomes 10, then the button.
    std::vector<std::function<void()>> EditRowOne(const char* button) {
        return {[button] {
                    ADialogBox* table = editortest::OpenDialog("dColorsRangeDBox");
                    ASSERT_NE(table, nullptr);
                    auto* colours = dynamic_cast<AColorsList*>(table->FindChild("Colors*ColorsList"));
                    ASSERT_NE(colours, nullptr);
                    kit::testing::ChoosePopUp("Colour...");
                    dialogstest::ClickCell(colours->GetKitWidget(), AColorsList::kSwatchColumn, 1, 4, false);
                    LBOX_GoColRow(colours->GetKitWidget(), AColorsList::kUpperColumn, 1);
                    colours->SetCurrentText(ACell{AColorsList::kUpperColumn, 1}, "10");
                    kit::testing::Click(table->FindChild(button)->GetKitWidget());
                },
                [] {
                    kit::Widget* palette = APaletteWindow::GetPalette();
                    ASSERT_NE(palette, nullptr);
                    const kit::Rect cell = PALET_IndexQueryEltNfy(palette, kPickedCell).rect;
                    kit::testing::Pointer pointer;
                    pointer.at = kit::Point{static_cast<std::int16_t>(cell.x + cell.w / 2),
                                            static_cast<std::int16_t>(cell.y + cell.h / 2)};
                    kit::testing::Click(palette, pointer);
                }};
    }
    static constexpr int kPickedCell = 16;
};

// Layer > Colors > Color Table... as a user works it: a colour picked from
// the palette and a bound typed into the first row recolour the points and
// rewrite the legend on OK; Cancel leaves the drawing, the legend and the
// colours as they were.
TEST_F(LayerColourTableTest, AColourAndABoundChangeTheDrawingAndLegendOnlyOnOk) {
    ADataLayer* data = ColouredData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->IsColoredByParameter(), 1);
    const kit::CairoSurface before = Shot();
    const std::string topBefore = TopLabel();
    EXPECT_EQ(topBefore, "100.00");
    std::vector<std::uint64_t> legendBefore;
    for (int n = 0; n < ALayer::kLegendLabels; ++n) legendBefore.push_back(LegendCell(n));
    const auto indexOf = [&](double v) { return data->ColorIndexForValue(GeneralValue::Real(v), nullptr); };
    EXPECT_EQ(indexOf(5), 3);

    for (const char* button : {"Cancel*TButton", "Ok*TButton"}) {
        SCOPED_TRACE(button);
        const bool ok = std::string(button) == "Ok*TButton";
        editortest::Steps user;
        user.steps = EditRowOne(button);
        kit::SetInputSupplier(&user);
        data->DoMenuCommand(cmd::kColorTable);
        kit::SetInputSupplier(nullptr);
        EXPECT_TRUE(user.AllTaken());
        const kit::CairoSurface after = Shot();
        EXPECT_EQ(after.SamePixels(before), !ok);
        // The range stays; the legend's cell of the minimum shows the
        // colour its value takes now.
        EXPECT_EQ(TopLabel(), topBefore);
        std::uint16_t pr = 0, pg = 0, pb = 0;
        ASSERT_TRUE(ALayer::PaletteColor(kPickedCell, pr, pg, pb));
        const std::uint64_t picked = std::uint64_t{pr} << 32 | std::uint64_t{pg} << 16 | pb;
        EXPECT_EQ(LegendCell(10), ok ? picked : legendBefore[10]);
        // The other cells show the colours their labels' values take.
        for (int n = 0; ok && n < 10; ++n) {
            std::uint16_t vr = 0, vg = 0, vb = 0;
            COLOR_QueryRgb(data->ColorForValue(GeneralValue::Real(10.0 * (10 - n)), nullptr)->Get(), &vr, &vg, &vb);
            EXPECT_EQ(LegendCell(n), std::uint64_t{vr} << 32 | std::uint64_t{vg} << 16 | vb) << n;
        }
        for (int n = 0; !ok && n < ALayer::kLegendLabels; ++n) EXPECT_EQ(LegendCell(n), legendBefore[n]) << n;
        // Points valued 1 and 5 lie in the first row now and take its colour.
        EXPECT_EQ(indexOf(5), ok ? 0 : 3);
        std::uint16_t r = 0, g = 0, b = 0;
        COLOR_QueryRgb(data->ColorForValue(GeneralValue::Real(1), nullptr)->Get(), &r, &g, &b);
        EXPECT_EQ(r == pr && g == pg && b == pb, ok);
    }
    testsupport::ExpectLikeStored(
        [&] {
            const std::string shot = testing::TempDir() + "colour-table-edited.png";
            kit::testing::SaveWindowPng(document->GetMainWindow()->GetKitWindow(), shot);
            return shot;
        }(),
        "dialogs/snapshots/ColourTableEdited.png");
}

// A confirmed table is part of the project: OK makes the project changed,
// so that closing it asks whether to save, and the saved project opens with
// the same colour steps, the legend beside them.
TEST_F(LayerColourTableTest, AConfirmedTableIsSavedAndClosingAsksFirst) {
    ADataLayer* data = ColouredData();
    ASSERT_NE(data, nullptr);
    document->SetChangeCount(0);
    editortest::Steps user;
    user.steps = EditRowOne("Ok*TButton");
    kit::SetInputSupplier(&user);
    data->DoMenuCommand(cmd::kColorTable);
    kit::SetInputSupplier(nullptr);
    ASSERT_TRUE(user.AllTaken());
    AColorRangeBlock steps;
    data->BuildColorRanges(steps);
    const std::string confirmed = steps.ToText();

    // Closing the window asks; Cancel keeps the project open.
    kit::testing::AnswerAlertButton("Cancel");
    application->PostCommand(new ACloseWindowCommand(cmd::kClose, document->GetMainWindow()));
    while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    const auto& alerts = kit::testing::Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text.rfind("Do you want to save", 0), 0u) << alerts[0].text;
    EXPECT_NE(document->GetMainWindow(), nullptr);

    std::unique_ptr<AMeshDocument> reopened =
        projecttest::ReadProject(application.get(), projecttest::SavedBytes(*document));
    reopened->SetUpNewDocument(0);
    auto* again = dynamic_cast<ADataLayer*>(reopened->GetLayerManager()->FindLayerByName("Data"));
    ASSERT_NE(again, nullptr);
    AColorRangeBlock reopenedSteps;
    again->BuildColorRanges(reopenedSteps);
    EXPECT_EQ(reopenedSteps.ToText(), confirmed);
    std::uint16_t r = 0, g = 0, b = 0, pr = 0, pg = 0, pb = 0;
    ASSERT_TRUE(ALayer::PaletteColor(kPickedCell, pr, pg, pb));
    COLOR_QueryRgb(again->ColorForValue(GeneralValue::Real(5), nullptr)->Get(), &r, &g, &b);
    EXPECT_TRUE(r == pr && g == pg && b == pb);
    // The legend beside the minimum, where the reopened project shows it.
    reopened->GetLayerManager()->SetCurrentLayer(again);
    auto* legend = dynamic_cast<AOIPalette*>(reopened->FindNamedWindow("Colors*Palet"));
    ASSERT_NE(legend, nullptr);
    std::int32_t lr = 0, lg = 0, lb = 0;
    ASSERT_TRUE(legend->GetColor(10, lr, lg, lb));
    EXPECT_TRUE(lr == pr && lg == pg && lb == pb) << lr << " " << lg << " " << lb;
}

// The legend shows the steps the drawing colours by, each label beside the
// colour the drawing gives its values, as the window shows them: the colour
// is read on the screen in the legend's cell level with the label, and at a
// point of the data layer valued as the label names.  A table of at most
// eleven rows, or a range without width, shows each step from the top, the
// highest first, the labels left over empty and their cells without colour;
// a finer scale shows eleven values across the range, the maximum at the
// top, as it always has.
TEST_F(LayerColourTableTest, TheLegendShowsTheStepsTheDrawingUses) {
    ADataLayer* data = ColouredData();
    ASSERT_NE(data, nullptr);
    constexpr double kOpen = std::numeric_limits<double>::infinity();
    const AColor blue = Rgb(0, 0, 0xFFFF), magenta = Rgb(0xFFFF, 0, 0xFFFF), yellow = Rgb(0xFFFF, 0xFFFF, 0);
    const AColor none;
    struct Sample {
        double value;
        std::string label;
    };
    const struct {
        const char* name;
        double minimum, maximum;
        std::int32_t transparent;
        std::vector<AColorRange> table;  // none: the scale's own steps
        std::vector<std::string> labels;  // the lowest first, shown from the top in reverse
        std::vector<Sample> samples;
        std::string paperStep = {};  // a step without colour: the paper beside it
    } cases[] = {
        {"equal bounds",
         0.004, 0.004, 0,
         {Range(1, blue, -kOpen, 0, 0.004, 0), Range(1, magenta, 0.004, 1, 0.004, 1),
          Range(1, yellow, 0.004, 0, kOpen, 0)},
         {"< 0.0040", "0.0040", "> 0.0040"},
         {{0.001, "< 0.0040"}, {0.004, "0.0040"}, {0.0041, "> 0.0040"}, {50, "> 0.0040"}}},
        {"a range without width", 1500, 1500, 0, {}, {"< 1500.0", "1500.0", "> 1500.0"},
         {{-1, "< 1500.0"}, {1500, "1500.0"}, {1700, "> 1500.0"}}},
        {"a range without width, its lowest step yellow",
         1500, 1500, 0,
         {Range(1, yellow, -kOpen, 0, 1500, 0), Range(1, magenta, 1500, 1, 1500, 1), Range(1, blue, 1500, 0, kOpen, 0)},
         {"< 1500.0", "1500.0", "> 1500.0"},
         {{1400, "< 1500.0"}, {1500, "1500.0"}, {1600, "> 1500.0"}}},
        {"a range without width, nothing outside", 5, 5, 1, {}, {"5.0000"}, {{5, "5.0000"}}},
        {"one step", 0, 10, 1, {Range(1, magenta, 0, 1, 10, 0)}, {"0.00e0 to 10.000"}, {{0, "0.00e0 to 10.000"}, {9.5, "0.00e0 to 10.000"}}},
        {"a table of three rows, one without colour, out of order",
         0, 100, 0,
         {Range(1, yellow, 50, 0, kOpen, 1), Range(3, none, 20, 1, 50, 1), Range(1, blue, -kOpen, 0, 20, 0)},
         {"< 20.000", "20.000 to 50.000", "> 50.000"},
         {{-3, "< 20.000"}, {51, "> 50.000"}},
         "20.000 to 50.000"},
        // The sum for the maximum's label passes 0.7 by a rounding.
        {"even steps, nothing outside",
         0.1, 0.7, 1, {},
         {"0.1000", "0.1600", "0.2200", "0.2800", "0.3400", "0.4000", "0.4600", "0.5200", "0.5800", "0.6400", "0.7000"},
         {{0.1, "0.1000"}, {0.4, "0.4000"}, {0.7, "0.7000"}}},
        {"the usual even steps",
         0, 100, 0, {},
         {"0.00e0", "10.000", "20.000", "30.000", "40.000", "50.000", "60.000", "70.000", "80.000", "90.000", "100.00"},
         {{0, "0.00e0"}, {30, "30.000"}, {50, "50.000"}, {90, "90.000"}, {100, "100.00"}}},
    };
    kit::Widget* palette = dynamic_cast<AOIPalette*>(document->FindNamedWindow("Colors*Palet"))->GetKitWidget();
    ASSERT_NE(palette, nullptr);
    // A widget's box in the window's pixels.
    const auto inWindow = [this](kit::Widget* widget, kit::Rect box) {
        return projecttest::WindowBox(*document, widget, box);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One point of the data layer for each sample, along a row.
        std::vector<double> xs, ys, values;
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            xs.push_back(1.0 + 2.0 * static_cast<double>(i));
            ys.push_back(6.0);
            values.push_back(c.samples[i].value);
        }
        const double* columns[] = {values.data()};
        const std::vector<std::string> names{"A"};
        data->SetScatteredData(static_cast<std::int32_t>(xs.size()), xs.data(), ys.data(), 1, columns, &names);
        data->SetColorRange(c.minimum, c.maximum, c.transparent);
        if (!c.table.empty()) {
            AColorRangeBlock rows;
            for (const AColorRange& row : c.table) rows.InsertAt(row);
            ASSERT_TRUE(data->ApplyColorRanges(rows));
        }
        const kit::CairoSurface shot = Shot();
        // Label by label as the window shows them: the text, and the colour
        // in the cell level with it, just to its left (none: the palette's
        // own background).
        std::map<std::string, std::optional<std::uint32_t>> beside;
        const int steps = static_cast<int>(c.labels.size());
        int above = -1;  // the middle of the label above, in the window
        for (int n = 0; n < ALayer::kLegendLabels; ++n) {
            SCOPED_TRACE(n);
            auto* label = dynamic_cast<ATextArea*>(document->FindNamedWindow("ColorLabel" + std::to_string(n) + "*TArea"));
            ASSERT_NE(label, nullptr);
            const int k = steps - 1 - n;
            const std::string text = label->GetText();
            EXPECT_EQ(text, k >= 0 ? c.labels[static_cast<std::size_t>(k)] : "");
            const kit::Rect place = inWindow(label->GetKitWidget(), kit::Rect{0, 0, WGT_GetBox(label->GetKitWidget()).w,
                                                                              WGT_GetBox(label->GetKitWidget()).h});
            const int middle = place.y + place.h / 2;
            EXPECT_GT(middle, above) << "label " << n << " is not below label " << n - 1;
            above = middle;
            std::optional<kit::Rect> cell;
            for (int e = 0; e < PALET_GetNumElt(palette); ++e) {
                const kit::Rect r = inWindow(palette, PALET_IndexQueryEltNfy(palette, e).rect);
                if (r.y <= middle && middle < r.y + r.h && r.x + r.w <= place.x && place.x - (r.x + r.w) < 10) cell = r;
            }
            ASSERT_TRUE(cell.has_value()) << "no cell beside the label";
            const std::uint32_t colour = shot.Pixel(cell->x + cell->w / 2, middle);
            const std::uint32_t background = shot.Pixel(inWindow(palette, kit::Rect{}).x, middle);
            EXPECT_EQ(colour != background, k >= 0) << std::hex << colour;
            if (colour != background) beside[text] = colour;
        }
        // Each sample's point takes the colour beside its label.
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            SCOPED_TRACE(c.samples[i].value);
            const kit::Point point = projecttest::WindowPixel(*document, *data, xs[i], ys[i]);
            ASSERT_TRUE(beside.count(c.samples[i].label) != 0) << c.samples[i].label;
            EXPECT_EQ(shot.Pixel(point.x, point.y), beside[c.samples[i].label]) << std::hex << shot.Pixel(point.x, point.y);
        }
        if (!c.paperStep.empty()) {
            EXPECT_EQ(beside[c.paperStep], std::optional<std::uint32_t>(0xFFFFFFFFu));
        }
    }
    // A layer coloured by no parameter shows the scale beside empty labels,
    // blue at the minimum's label, red at the maximum's.
    data->ApplyColoringChoice("None", "");
    const kit::CairoSurface plain = Shot();
    for (const int n : {10, 0}) {
        std::uint16_t r = 0, g = 0, b = 0;
        ALayer::LegendScaleColor(n, r, g, b);
        EXPECT_EQ(n == 10 ? b > r : r > b, true) << n;
        auto* label = dynamic_cast<ATextArea*>(document->FindNamedWindow("ColorLabel" + std::to_string(n) + "*TArea"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), "");
        const kit::Rect cell = inWindow(palette, PALET_IndexQueryEltNfy(palette, n).rect);
        const std::uint32_t pixel = plain.Pixel(cell.x + cell.w / 2, cell.y + cell.h / 2);
        const auto level = [](std::uint16_t v) { return static_cast<std::uint32_t>(v >> 8u); };
        EXPECT_EQ(pixel & 0xFFFFFFu, level(r) << 16 | level(g) << 8 | level(b)) << std::hex << pixel;
    }
}

// A layer's colour table opens on one row per step of its colour scale.
TEST_F(LayerColourTableTest, ALayersTableShowsItsColourSteps) {
    ALayer* layer = document->GetLayerManager()->FindLayerByName("Density");
    ASSERT_NE(layer, nullptr);
    AColorRangeBlock expected;
    layer->BuildColorRanges(expected);
    ASSERT_GT(expected.Count(), 1);
    int shownRows = 0;
    std::string firstUpper;
    editortest::Steps user;
    user.steps = {[&] {
        ADialogBox* table = editortest::OpenDialog("dColorsRangeDBox");
        ASSERT_NE(table, nullptr);
        auto* colours = dynamic_cast<AColorsList*>(table->FindChild("Colors*ColorsList"));
        ASSERT_NE(colours, nullptr);
        shownRows = LBOX_GetUsedRows(colours->GetKitWidget());
        LBOX_GoColRow(colours->GetKitWidget(), AColorsList::kUpperColumn, 1);
        firstUpper = colours->GetCurrentText(ACell{AColorsList::kUpperColumn, 1});
        kit::testing::Click(table->FindChild("Cancel*TButton")->GetKitWidget());
    }};
    kit::SetInputSupplier(&user);
    layer->ColorTableDialog();
    kit::SetInputSupplier(nullptr);
    EXPECT_TRUE(user.AllTaken());
    EXPECT_EQ(shownRows, expected.Count());
    EXPECT_EQ(firstUpper, numtext::PrintGeneral(expected[0].upper, 9, 6));
}

}  // namespace
