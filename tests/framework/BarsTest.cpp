// Tool bars, separators, palettes and notebooks in the windows of Bars.dat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/AOINotebook.h"
#include "framework/AOIPalette.h"
#include "framework/AOISeparator.h"
#include "framework/AOIToolbar.h"
#include "framework/APaletteWindow.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/nbook.h"
#include "kit/widgets/palet.h"
#include "kit/widgets/tbar.h"

namespace {

using kit::testing::Drain;

using windows_test::PointerAt;

class BarsTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::res::OpenLibrary("BarsTest", windows_test::DataPath("Bars.dat"));
    }
    // Returns the window ready for input. The caller closes it.
    AWindow* Open(const std::string& name, ACommandHandler* next = nullptr) {
        auto* window = new AWindow(next, nullptr, 0, "BarsTestMod", name);
        window->OpenWindow();
        window->Show();
        Drain();
        return window;
    }
    template <class W>
    static W* Child(AWindow* window, const std::string& name) {
        return dynamic_cast<W*>(window->FindChild(name));
    }
};

// ---- separators

TEST_F(BarsTest, ASeparatorFindsItsNeighboursAndItsDirection) {
    // The two separators differ in shape, and that decides the direction: taller than wide is
    // vertical, with neighbours at left and right; the other has them above and below.
    AWindow* window = Open("wSplit");
    auto* split = Child<AOISeparator>(window, "Split*Separator");
    auto* under = Child<AOISeparator>(window, "Under*Separator");
    ASSERT_NE(split, nullptr);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(split->IsVertical()) << "4 wide and 100 high";
    EXPECT_EQ(WGT_GetResName(split->GetBefore()), "Left*Panel");
    EXPECT_EQ(WGT_GetResName(split->GetAfter()), "Right*Panel");
    EXPECT_FALSE(under->IsVertical());
    EXPECT_EQ(WGT_GetResName(under->GetBefore()), "Right*Panel") << "the last child that ends at its edge";
    EXPECT_EQ(WGT_GetResName(under->GetAfter()), "Bottom*Panel");
    window->Close(0);
}

TEST_F(BarsTest, DraggingASeparatorSharesTheSpace) {
    AWindow* window = Open("wSplit");
    kit::Widget* split = Child<AOISeparator>(window, "Split*Separator")->GetKitWidget();
    // The pointer moves from x 2 to x 12, so the separator goes 10 pixels right, from 100 to 110.
    // The left panel grows to 110 and the right one starts at 110 + 4 = 114 with 300 - 114 = 186
    // left. The 2 pixels of vertical movement do not count for a vertical separator.
    kit::testing::Press(split, PointerAt(2, 50));
    kit::testing::Move(split, PointerAt(7, 50));
    kit::testing::Move(split, PointerAt(12, 52));
    kit::testing::Release(split, PointerAt(12, 52));
    Drain();
    EXPECT_EQ(WGT_GetBox(split), (kit::Rect{110, 0, 4, 100}));
    EXPECT_EQ(WGT_GetBox(Child<AOIWidget>(window, "Left*Panel")->GetKitWidget()), (kit::Rect{0, 0, 110, 100}));
    EXPECT_EQ(WGT_GetBox(Child<AOIWidget>(window, "Right*Panel")->GetKitWidget()), (kit::Rect{114, 0, 186, 100}));
    const kit::CairoSurface after = kit::testing::CaptureWindow(window->GetKitWindow());
    // x 102 lay under the separator before the drag and is inside the left panel now, so it must
    // have the colour of a point well within that panel.
    EXPECT_EQ(after.Pixel(102, 50), after.Pixel(60, 50)) << "the line followed from the press is erased";
    window->Close(0);
}

// ---- tool bars

class ToolbarTest : public BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        window = Open("wToolbar", &document);
        bar = Child<AOIToolbar>(window, "TBar*Toolbar");
        ASSERT_NE(bar, nullptr);
        kitBar = bar->GetKitWidget();
    }
    void TearDown() override {
        // A test that closes the window itself sets the pointer to null, which keeps it from being
        // closed twice.
        if (window != nullptr) window->Close(0);
        BarsTest::TearDown();
    }
    // Moves the bar's current item as a side effect. A test that goes on to use a TBAR_Cur
    // function has to go to its item again.
    bool Visible(int index) {
        TBAR_GoIndex(kitBar, index);
        return TBAR_CurIsVisible(kitBar);
    }

    // A member of the fixture, so it is still there when TearDown closes the window that has it as
    // next handler.
    windows_test::RecordingDocument document;
    AWindow* window = nullptr;
    AOIToolbar* bar = nullptr;
    kit::Widget* kitBar = nullptr;
};

// The flags after the id are visible and enabled, in that order, then a third one. The change goes
// in through the document, which passes it to the bars in its list and answers 1.
TEST_F(ToolbarTest, AHiddenButtonHidesTheSeparatorWithNothingBeforeIt) {
    EXPECT_EQ(document.CountToolbars(), 1) << "the bar entered its document's list";
    EXPECT_EQ(document.SetToolbarButtonState("102", 0, 1, 0), 1);
    EXPECT_EQ(document.UpdateToolbarSeparators(), 1);
    // Item 2 is the hidden button 102, and item 3 is the separator that is left with nothing
    // before it.
    EXPECT_EQ((std::vector<bool>{Visible(0), Visible(1), Visible(2), Visible(3), Visible(4)}),
              (std::vector<bool>{true, true, false, false, true}));
    TBAR_GoIndex(kitBar, 2);
    std::int16_t width = 0, height = 0;
    TBAR_CurQueryGeo(kitBar, width, height);
    EXPECT_EQ(width, 0) << "a hidden button takes no space";

    // This time the bar is called directly. The button comes back visible but disabled, which
    // shows that the two flags are separate.
    bar->SetButtonState(102, 1, 0, 0);
    bar->UpdateSeparators();
    EXPECT_TRUE(Visible(3));
    TBAR_GoIndex(kitBar, 2);
    TBAR_CurQueryGeo(kitBar, width, height);
    EXPECT_EQ(width, kit::kToolSize) << "shown again, it has its space back";
    EXPECT_FALSE(TBAR_CurIsEnabled(kitBar));

    window->Close(0);
    window = nullptr;
    EXPECT_EQ(document.CountToolbars(), 0) << "a destroyed bar leaves the list";
}

// The status line follows the pointer: over a button it shows that button's help, and at x 150,
// where there is none, it is emptied again.
TEST_F(ToolbarTest, TheButtonUnderThePointerShowsItsHelp) {
    kit::testing::Move(kitBar, PointerAt(10, 10));
    Drain();
    EXPECT_EQ(window->GetStatusString(), "Longer help") << "the text after the marker";
    kit::testing::Move(kitBar, PointerAt(45, 10));
    Drain();
    EXPECT_EQ(window->GetStatusString(), "B") << "a label without the marker, whole";
    kit::testing::Move(kitBar, PointerAt(150, 10));
    Drain();
    EXPECT_EQ(window->GetStatusString(), "");
}

TEST_F(ToolbarTest, AClickActivatesTheButtonAndTogglesAToggle) {
    std::vector<std::intptr_t> told;
    window->SetChildHandler("TBar*Toolbar", window, [&](AOIWidget*, std::intptr_t value) { told.push_back(value); },
                            AOIWidget::kChildClick);
    kit::testing::Click(kitBar, PointerAt(80, 10));
    Drain();
    EXPECT_EQ(bar->GetLastButtonId(), 103);
    // The handler hears what happened, not which button it was; the id has to be fetched with
    // GetLastButtonId.
    EXPECT_EQ(told, std::vector<std::intptr_t>{kit::kNfyToolbarActivated});
    TBAR_GoId(kitBar, 103);
    EXPECT_TRUE(TBAR_CurIsSelected(kitBar));
    // The selected toggle at the end of the bar is hidden along with the others.
    bar->HideAllButtons();
    EXPECT_FALSE(Visible(0));
    EXPECT_FALSE(Visible(4));
}

// ---- palettes

TEST_F(BarsTest, PopUpPaletteEscapeKeepsTheSelectionAndAClickPicks) {
    // The palette opens with element 3 selected. Escape gives back 3 with result 0; Right and
    // Return move to 4 with result 1; the click picks the element under it, 6.
    struct Case {
        const char* script;
        int answer;
        int result;
    };
    for (const Case& c : {Case{"key wPopUpPalette/Palette*Palette Escape\n", 3, 0},
                          Case{"click wPopUpPalette/Palette*Palette at 100 60\n", 6, 1},
                          Case{"key wPopUpPalette/Palette*Palette Right\nkey wPopUpPalette/Palette*Palette Return\n", 4,
                               1}}) {
        auto* window = new APaletteWindow(nullptr, nullptr, 0, "BarsTestMod", "wPopUpPalette");
        window->OpenPalette();
        // Has to be set up before RunAt, which does not return until the palette is answered and
        // takes its input from the script.
        kit::testing::PlayScriptText(c.script, "palette.script");
        EXPECT_EQ(window->RunAt(kit::Point{300, 200}, 3), c.answer) << c.script;
        EXPECT_EQ(window->GetModalResult(), c.result) << c.script;
        kit::testing::StopScript();
        EXPECT_EQ(WIN_QueryAbsFrame(window->GetKitWindow()).x, 300);
        window->Close(0);
    }
}

TEST_F(BarsTest, APaletteElementBeyondTheColoursIsNotDrawn) {
    AWindow* window = Open("wColors");
    auto* palette = Child<AOIPalette>(window, "Colors*Palet");
    ASSERT_NE(palette, nullptr);
    palette->AppendColor(65535, 0, 0);
    // The appended colour has index 0. Setting index 2 makes the list three long and leaves index
    // 1 as an entry without a colour of its own.
    palette->SetColor(2, 0, 0, 65535);
    EXPECT_EQ(palette->GetColorCount(), 3) << "the lists grow to the index";
    EXPECT_EQ(palette->GetElementCount(), 5);
    palette->Invalidate();
    const kit::CairoSurface shot = kit::testing::CaptureWindow(window->GetKitWindow());
    const auto centre = [&](int element) {
        // The rectangle is relative to the palette, and 10 is added in both directions to reach
        // the window's pixels. The lambda reads the first picture, so the later one needs its own
        // reckoning.
        const kit::Rect r = PALET_IndexQueryEltNfy(palette->GetKitWidget(), element).rect;
        return shot.Pixel(10 + r.x + r.w / 2, 10 + r.y + r.h / 2);
    };
    EXPECT_EQ(centre(0), 0xFFFF0000u);
    EXPECT_EQ(centre(2), 0xFF0000FFu);
    EXPECT_EQ(centre(1), 0xFF000000u) << "an element set to no colour yet is black";
    // Elements 3 and 4 lie beyond the three colours. They must look alike and, by the next check,
    // not black, which sets them apart from element 1.
    EXPECT_EQ(centre(4), centre(3)) << "elements without a colour are not drawn";
    EXPECT_NE(centre(4), 0xFF000000u);
    // An element whose colour is taken away is not drawn either, and
    // answers no colour.
    palette->ClearColor(0);
    palette->Invalidate();
    const kit::CairoSurface cleared = kit::testing::CaptureWindow(window->GetKitWindow());
    const kit::Rect first = PALET_IndexQueryEltNfy(palette->GetKitWidget(), 0).rect;
    const kit::Rect last = PALET_IndexQueryEltNfy(palette->GetKitWidget(), 4).rect;
    // Element 4 has had no colour at any time, so it serves as the sample of plain background.
    EXPECT_EQ(cleared.Pixel(10 + first.x + first.w / 2, 10 + first.y + first.h / 2),
              cleared.Pixel(10 + last.x + last.w / 2, 10 + last.y + last.h / 2));
    std::int32_t r = 0, g = 0, b = 0;
    EXPECT_FALSE(palette->GetColor(0, r, g, b));
    EXPECT_TRUE(palette->GetColor(2, r, g, b));
    // Taking a colour away empties its entry but does not shorten the list, so index 2 keeps its
    // place.
    EXPECT_EQ(palette->GetColorCount(), 3);

    std::vector<std::intptr_t> told;
    window->SetChildHandler("Colors*Palet", window, [&](AOIWidget*, std::intptr_t value) { told.push_back(value); },
                            AOIWidget::kChildClick);
    kit::testing::Click(palette->GetKitWidget(), PointerAt(130, 20));
    Drain();
    // Element 3 has no colour and is not drawn, yet it can be picked.
    EXPECT_EQ(PALET_GetSelected(palette->GetKitWidget()), 3);
    EXPECT_EQ(told, std::vector<std::intptr_t>{kit::kNfyPalettePicked});
    window->Close(0);
}

// ---- notebooks

TEST_F(BarsTest, ANotebookShowsOnePageAndTellsAChange) {
    AWindow* window = Open("wNotebook");
    auto* notebook = Child<AOINotebook>(window, "Pages*Notebook");
    ASSERT_NE(notebook, nullptr);
    std::vector<std::intptr_t> told;
    window->SetChildHandler("Pages*Notebook", window, [&](AOIWidget*, std::intptr_t value) { told.push_back(value); },
                            AOIWidget::kChildClick);
    EXPECT_EQ(notebook->GetActivePage(), 0);
    EXPECT_NE(window->FindChild("Check*TButton"), nullptr) << "children of every page are found by name";
    // The child is on the second page, so it exists from the start but is not shown until that
    // page is active.
    kit::Widget* check = window->FindChild("Check*TButton")->GetKitWidget();
    EXPECT_FALSE(check->IsShown());
    kit::testing::Click(notebook->GetKitWidget(), PointerAt(120, 10));
    Drain();
    EXPECT_EQ(notebook->GetActivePage(), 1);
    EXPECT_TRUE(check->IsShown());
    notebook->ActivatePage(0);
    // One entry comes from the click on the tab and one from ActivatePage: a change made by the
    // program is told like one made by the user.
    EXPECT_EQ(told, (std::vector<std::intptr_t>{kit::kNfyNotebookPageChanged, kit::kNfyNotebookPageChanged}));
    window->Close(0);
}

}  // namespace
