// The layers window on a real display: it opens with the project beside
// the main window, and a click on a layer's eye hides the layer in the
// main window at once; a double click opens the layers dialog, whose lists
// take a typed name and a type chosen from their pop-up menu.
#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "dialogs/ALayersList.h"
#include "dialogs/ALayersWindow.h"
#include "dialogs/ALayersWindowList.h"
#include "document/layers/AScaleManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/lbox.h"
#include "kit/core/keys.h"
#include "kit/testing/testing.h"
#include "tests/dialogs/ListCellTyping.h"
#include "tests/dialogs/ListClicks.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/export/EditorTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// SDL's X11 part and Xlib last: Xlib's macros (None, Bool, Status) would
// clash with the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

class LayersWindowUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the layers window"; }
    int ScreenWidth() const override { return 1600; }
    int ScreenHeight() const override { return 900; }
};

TEST_F(LayersWindowUnderXvfb, ItOpensBesideTheProjectAndItsEyeHidesALayerAtOnce) {
    ADialogServices::InstallOnce();
    ALayerManager* manager = document->GetLayerManager();
    auto* layer = dynamic_cast<AContourLayer*>(manager->AddLayer("Wells", "Information", nullptr));
    ASSERT_NE(layer, nullptr);
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    for (int k = 0; k < 4; ++k) {
        const double x = 2 + 3 * k;
        family.AddLayerContour(layer, family.NewContour(APolygon{{x, 2}, {x + 2, 2}, {x + 2, 8}, {x, 2}}), false);
    }
    manager->SetCurrentLayer(layer);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    // A new project opens its layers window by itself.
    ProcessQueue();
    auto* window = dynamic_cast<ALayersWindow*>(document->GetLayersWindow());
    ASSERT_NE(window, nullptr);
    const kit::Rect main = WGT_GetBox(document->GetMainWindow()->GetKitWindow());
    const kit::Rect beside = WGT_GetBox(window->GetKitWindow());
    EXPECT_GE(beside.x, main.x + main.w - 8) << "the layers window lies right of the main window";
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), "Layers of " + document->GetName());

    const kit::CairoSurface shown = Screen();
    // The eye of the row of "Wells".
    kit::Widget* list = window->GetList()->GetKitWidget();
    int row = 0;
    for (int r = 1; r <= LBOX_GetUsedRows(list); ++r)
        if (window->GetList()->GetCurrentText(ACell{ALayersWindowList::kNameColumn, static_cast<std::int16_t>(r)}) ==
            "  Wells")
            row = r;
    ASSERT_GT(row, 0);
    dialogstest::ClickCell(list, ALayersWindowList::kEyeColumn, row, 4, false);
    ProcessQueue();
    EXPECT_EQ(layer->IsVisible(), 0);
    const kit::CairoSurface hidden = Screen();
    kit::Widget* area = layer->GetPort();
    EXPECT_TRUE(DiffersAround(shown, hidden, area, projecttest::PortPointOf(*layer, 4.0, 5.0), 1))
        << "the contour went from the main window";
}

// The row (from 1) of the layers window that shows the layer; 0 when none.
int WindowRowOf(ALayersWindow& window, const std::string& name) {
    kit::Widget* list = window.GetList()->GetKitWidget();
    for (int r = 1; r <= LBOX_GetUsedRows(list); ++r) {
        const std::string text =
            window.GetList()->GetCurrentText(ACell{ALayersWindowList::kNameColumn, static_cast<std::int16_t>(r)});
        if (text == name || text == "  " + name) return r;
    }
    return 0;
}

TEST_F(LayersWindowUnderXvfb, ADoubleClickOpensTheLayersDialogWhoseListsEditInPlace) {
    ADialogServices::InstallOnce();
    ALayerManager* manager = document->GetLayerManager();
    document->GetMainWindow()->Show();
    ProcessQueue();
    auto* window = dynamic_cast<ALayersWindow*>(document->GetLayersWindow());
    ASSERT_NE(window, nullptr);
    const int gridRow = WindowRowOf(*window, "Grid");
    ASSERT_GT(gridRow, 0);

    kit::CairoSurface shot;
    kit::Rect box{};
    editortest::Steps person;
    person.steps = {[&] {
        auto* dialog = dynamic_cast<ALayersDialog*>(editortest::OpenDialog(ALayersDialog::kResourceName));
        ASSERT_NE(dialog, nullptr);
        // A window manager may place the layers window over the dialog.
        WIN_Minimize(window->GetKitWindow());
        kit::Widget* layers = dialog->GetLayersList()->GetKitWidget();
        std::int32_t grid = 0;
        for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
            if (dialog->Row(r).GetName() == "Grid") grid = r;
        ASSERT_GT(grid, 0);
        EXPECT_TRUE(dialogstest::TypeIntoCell(layers, ALayersList::kNameColumn, grid, "Aquifer", kit::kKeyReturn));
        kit::testing::Click(dialog->FindChild("New*TButton")->GetKitWidget());
        kit::testing::Drain();
        const std::int32_t added = dialog->GetLayerRow();
        kit::testing::ChoosePopUp("Data");
        dialogstest::ClickCell(layers, ALayersList::kTypeColumn, added, -4, false);
        EXPECT_EQ(dialog->Row(added).GetTypeName(), "Data");
        kit::testing::Drain();
        box = WGT_GetBox(dialog->GetKitWindow());
        shot = WholeScreen();
        kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        kit::testing::Drain();
    }};
    kit::SetInputSupplier(&person);
    dialogstest::ClickCell(window->GetList()->GetKitWidget(), ALayersWindowList::kNameColumn, gridRow, 8, true);
    ProcessQueue();
    kit::SetInputSupplier(nullptr);

    EXPECT_TRUE(person.AllTaken()) << "the dialog opened";
    EXPECT_NE(manager->FindLayerByName("Aquifer"), nullptr);
    EXPECT_EQ(manager->FindLayerByName("Grid"), nullptr);
    ALayer* added = manager->FindLayerByName("New Layer");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetLayerInfoConst().GetTypeName(), "Data");
    ASSERT_FALSE(shot.IsNull());
    testsupport::ExpectPictureLikeStored(kit::testsupport::Crop(shot, box),
                                         testsupport::DataPath("dialogs/LayersDialogLists.png"));
}

// The screen rectangle that a window of the display takes with all that the
// window manager draws around it: the child of the root window that holds
// it.  Empty when the display cannot tell; `framed` tells whether a window
// manager holds the window in a frame of its own.
kit::Rect OuterFrame(kit::Window* window, bool* framed) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto* native = static_cast<SDL_Window*>(MSW_WgtGetWWindow(window));
    if (native == nullptr || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* x = info.info.x11.display;
    XSync(x, False);
    ::Window top = info.info.x11.window;
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, top, &root, &parent, &children, &count) == 0) return {};
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, top, &attributes) == 0 || attributes.map_state != IsViewable) return {};
    const int border = attributes.border_width;
    *framed = top != info.info.x11.window;
    return kit::MakeRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}

// On a screen 1280 wide the main window lies in the middle and the layers
// window right of it goes against the screen's right edge: with its frame
// and title bar it still shows whole, and the kit knows where it lies.
class LayersWindowOnANarrowScreenUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "the layers window at the screen's edge"; }
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 900; }
};

TEST_F(LayersWindowOnANarrowScreenUnderXvfb, ItShowsWholeFrameAndAll) {
    ADialogServices::InstallOnce();
    document->GetMainWindow()->Show();
    ProcessQueue();
    auto* layers = dynamic_cast<ALayersWindow*>(document->GetLayersWindow());
    ASSERT_NE(layers, nullptr);
    for (kit::Window* shown : {document->GetMainWindow()->GetKitWindow(), layers->GetKitWindow()}) {
        SCOPED_TRACE(WIN_GetLabel(shown));
        // A window manager frames the window in its own time.
        bool framed = false;
        kit::Rect frame = OuterFrame(shown, &framed);
        for (int wait = 0; wait < 100 && kit::testsupport::WindowManagerAsked() && !framed; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            frame = OuterFrame(shown, &framed);
        }
        ASSERT_GT(frame.w, 0) << "the window is not shown";
        EXPECT_EQ(framed, kit::testsupport::WindowManagerAsked());
        const std::string where = std::to_string(frame.x) + "," + std::to_string(frame.y) + " " +
                                  std::to_string(frame.w) + "x" + std::to_string(frame.h);
        EXPECT_GE(frame.x, 0) << where;
        EXPECT_GE(frame.y, 0) << where;
        EXPECT_LE(frame.x + frame.w, 1280) << where;
        EXPECT_LE(frame.y + frame.h, 900) << where;
        // The frame holds the window's area where the kit has it.
        const kit::Rect box = WIN_QueryAbsFrame(shown);
        EXPECT_GE(box.x, frame.x) << where;
        EXPECT_LE(box.x + box.w, frame.x + frame.w) << where;
    }
    EXPECT_GT(WIN_QueryAbsFrame(layers->GetKitWindow()).x, WIN_QueryAbsFrame(document->GetMainWindow()->GetKitWindow()).x)
        << "the layers window lies right of the main window's left edge";
}

}  // namespace
