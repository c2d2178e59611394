// Every window, dialog and alert of the resource file loads, and holds every
// child that the program looks up by name.  Add a row for each resource the
// program names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "kit/draw/DrawResources.h"
#include "kit/draw/Look.h"
#include "kit/draw/font.h"
#include "kit/draw/image.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/widgets/nbook.h"
#include "kit/testing/testing.h"

namespace {

// One row of the lookup table: a resource found by module and name together, and the children it
// must hold. The rows serve only as expectations; nothing is loaded until a test passes them to
// WIN_Load.
struct NamedWindow {
    const char* module;
    const char* name;
    // Child names carry the part after the asterisk, which tells apart pairs such as
    // NumberTo*TArea and NumberTo*TField in the search dialog.
    std::vector<std::string> children;
};

// "N" in a child name stands for each of the rows 1, 2 and 3.
std::vector<std::string> SearchParameterRows() {
    // Eleven patterns for each of three rows give 33 names, grouped by row.
    std::vector<std::string> names;
    for (const char* row : {"1", "2", "3"}) {
        // Each pattern is built as a fresh string for every row, so the replacement below can
        // change it in place without spoiling the next row.
        for (std::string name : {"ParamN*TButton", "ParamNLabel*CBox", "IsParamN*CBox", "DoesParamN*CBox",
                                 "ParamNBool*CBox", "RangeTypeN*CBox", "RangeTypeStrN*CBox", "ParamNFrom*TField",
                                 "ParamNString*TField", "ParamNTo*TArea", "ParamNTo*TField"}) {
            // The search is case-sensitive and starts at the second character, and only the first
            // N found is replaced: for row 2, "ParamNFrom*TField" becomes "Param2From*TField". A
            // pattern with no capital N after its first character would make replace throw
            // std::out_of_range, so each pattern added here needs one.
            name.replace(name.find('N', 1), 1, row);
            names.push_back(name);
        }
    }
    return names;
}

// Builds the whole table anew on each call. Most rows are written out; the search dialog's
// repeated parameter controls are appended afterwards from SearchParameterRows.
std::vector<NamedWindow> NamedWindows() {
    std::vector<NamedWindow> windows = {
        {"DialogMod",
         "dProgressDBox",
         {"User*Wgt", "Title*TArea", "Min*TArea", "Max*TArea", "Break*TArea", "Progress*Panel", "Progress0*Wgt",
          "Progress1*Wgt", "Progress2*Wgt", "Progress3*Wgt", "Progress4*Wgt", "Progress5*Wgt", "Progress6*Wgt"}},
        {"DialogMod", "aOkCancelAlert", {"Text*TArea", "Ok*TButton", "Cancel*TButton"}},
        {"DialogMod", "dListWindowDBox", {"List*ListBox", "Prompt*TArea", "Ok*TButton", "Cancel*TButton"}},
        {"DialogMod",
         "dSearchDBox",
         {"SearchFor*CBox",     "SearchFor*TArea",   "That*TArea",         "Boundary*TButton",
          "AreBoundary*CBox",   "Name*Panel",        "Name*TButton",       "NameDoes*CBox",
          "NameMatch*CBox",     "Name*TField",       "Number*TButton",     "IsNumber*CBox",
          "NumRangeType*CBox",  "NumberFrom*TField", "NumberTo*TArea",     "NumberTo*TField",
          "Number2*Panel",      "Number2*TButton",   "IsNumber2*CBox",     "NumRangeType2*CBox",
          "Number2From*TField", "Number2To*TArea",   "Number2To*TField",   "Contour*Panel",
          "Contour*TButton",    "IsContour*CBox",    "ContourType*CBox",   "Icon*TButton",
          "IconIs*CBox",        "Icons*CBox",        "Parameters*Panel",   "NoParams*Panel",
          "ReplaceSel*TButton", "AddSel*TButton",    "RemoveSel*TButton",  "Help*TButton",
          "Ok*TButton",         "Cancel*TButton"}},
        {"LoomwrightMod",
         "MainWin",
         {"A*Scroller",          "A*SOver",
          "A*LayersCBox",
          "Time*Panel",          "Time*TField",
          "Status*TArea",        "InfoRuler0*TArea",
          "InfoRuler*TArea",     "TBar*Toolbar",
          "UpLayer*IButton",     "DownLayer*IButton",
          "InvisibleUpLayer*IButton", "InvisibleDownLayer*IButton",
          "Layers*IButton",      "ZoomIn*IButton",
          "ZoomOut*IButton",     "ZoomToFit*IButton",
          "ColorsLever*IPlainButton", "ColorsMenu*IButton",
          "ShowHideElement*IButton", "Colors*Panel",
          "NoColors*Panel",      "Colors*Palet",
          "DXFColors*Panel",     "DXF*Palet",
          "Arrow*ToolButton",    "CreateContour*ToolButton",
          "CreateGeoContour*ToolButton", "AddVertex*ToolButton",
          "AddGeoVertex*ToolButton", "RemoveSegment*ToolButton",
          "RemoveGeoSegment*ToolButton", "CreateElement*ToolButton",
          "CreateQuadElement*ToolButton", "CreateGrid*ToolButton",
          "CreateLine*AddLineIButton", "Delete*ToolButton",
          "MagicWand*ToolButton", "CreatePictLine*ToolButton",
          "CreatePictRect*ToolButton", "CreatePictCircle*ToolButton",
          "CreatePictPoly*ToolButton", "CreatePictText*ToolButton",
          "CreatePictPostProc*ToolButton", "Lasso*ToolButton",
          "Detach*ToolButton",   "Zoom*ToolButton",
          "Refine*CommandButton", "Smooth*CommandButton"}},
        {"Mesh",
         "dMeshAllDBox",
         {"SkipOnZeroDens*TButton", "IgnoreZeroDens*TButton", "SkipOnElems*TButton", "RemoveElems*TButton",
          "Ok*TButton", "Cancel*TButton"}},
        {"Mesh", "aElementsExist", {"DeleteOver*TButton", "DeleteAll*TButton", "Cancel*TButton"}},
        {"Mesh",
         "dExportDBox",
         {"Generic*Panel", "SelectionOnly*TButton", "Titles*TButton", "Data*TButton", "Wrap*Panel", "Wrap*TField",
          "Tab*TButton", "Space*TButton", "Comma*TButton", "Other*TButton", "Other*TField", "Prefix*Panel",
          "NodePrefix*TField", "ElemPrefix*TField", "Ok*TButton", "Cancel*TButton"}},
    };
    // Index 3 is dSearchDBox, the fourth row above. A row inserted before it shifts the index, and
    // the 33 parameter names would then be demanded of another window, so new rows belong after it
    // or this index must change too.
    for (const std::string& name : SearchParameterRows()) windows[3].children.push_back(name);
    return windows;
}

// Gives each test the program's real resource file in two forms: opened as a library, from which
// windows and icons are loaded, and parsed separately by Resources, which tells the tests what
// there is to load.
class WindowResourceTest : public testing::Test {
protected:
    void SetUp() override {
        // The kit is reset before the library is opened, so no window or state from an earlier
        // test is carried into this one.
        kit::testing::Reset();
        kit::res::OpenLibrary("Loomwright", path);
    }
    void TearDown() override {
        // The reset comes before the libraries are closed. It also cleans up when a failed ASSERT
        // leaves a test before its own WIN_SelfTerminate.
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
    }
    // Every resource of the file, in file order.
    std::vector<kit::res::Resource> Resources() const {
        std::ifstream in(path);
        std::stringstream text;
        // A file that cannot be read raises no error here: the parser just gets empty text. The
        // tests that loop over the result therefore also check a minimum count, since a loop over
        // nothing would pass.
        text << in.rdbuf();
        return kit::res::ParseText(text.str(), path, "Check");
    }
    const std::string path = std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat";
};

TEST_F(WindowResourceTest, EveryWindowOfTheFileLoads) {
    int windows = 0;
    for (const kit::res::Resource& r : Resources()) {
        const std::string& kind = r.node.kind;
        // Other kinds of resource in the file are not windows and cannot go through WIN_Load.
        if (kind != "window" && kind != "dialog" && kind != "alert") continue;
        ++windows;
        kit::Window* window = WIN_Load(r.module, r.node.name);
        // ASSERT rather than EXPECT, because the lines after it use the window.
        ASSERT_NE(window, nullptr) << r.module << " " << r.node.name;
        EXPECT_EQ(WGT_GetResName(window), r.node.name);
        WIN_SelfTerminate(window);
    }
    // The table names eight windows, so fewer than eight found means the file was not read or
    // parsed as expected.
    EXPECT_GE(windows, static_cast<int>(NamedWindows().size()));
}

TEST_F(WindowResourceTest, NamedWindowsHoldTheChildrenTheProgramLooksUp) {
    for (const NamedWindow& named : NamedWindows()) {
        kit::Window* window = WIN_Load(named.module, named.name);
        ASSERT_NE(window, nullptr) << named.module << " " << named.name;
        for (const std::string& child : named.children) {
            // EXPECT lets the loop go on, so one run reports every missing child instead of only
            // the first.
            EXPECT_NE(PANEL_FindChild(window, child), nullptr) << named.name << ": " << child;
        }
        WIN_SelfTerminate(window);
    }
}

// The icon buttons of a block, with the blocks inside it.
void CollectIconButtons(const kit::res::Node& node, std::vector<const kit::res::Node*>& buttons) {
    // The node passed in is not tested itself, only what lies below it. The pointers collected
    // lead into the caller's tree and are good only while that tree lives.
    for (const kit::res::Node& child : node.children) {
        if (child.kind == "iconbutton") buttons.push_back(&child);
        CollectIconButtons(child, buttons);
    }
}

// Splits at white space but keeps a quoted part together, so the text iOne "i Two" gives two
// words, iOne and i Two. Empty text gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> std::quoted(word);) words.push_back(word);
    return words;
}

// A misspelt icon name leaves its button blank without a word, so every
// name is loaded here; and the project window's buttons show pictures of
// their own, not the plain squares.
TEST_F(WindowResourceTest, EveryIconButtonShowsAPictureOfItsOwn) {
    int checked = 0;
    for (const kit::res::Resource& r : Resources()) {
        std::vector<const kit::res::Node*> buttons;
        CollectIconButtons(r.node, buttons);
        for (const kit::res::Node* button : buttons) {
            // One button may name several icons, and each of them is loaded and checked.
            const std::vector<std::string> names = Words(button->Text("text"));
            EXPECT_FALSE(names.empty()) << button->Where();
            for (const std::string& name : names) {
                kit::Icon* icon = ICON_Load(r.module, name);
                EXPECT_NE(icon, nullptr) << button->Where() << ": no icon " << name << " in " << r.module;
                kit::Unref(icon);
                // These two names are the plain squares. They are refused only in MainWin; buttons
                // in other resources may still use them.
                const bool placeholder = name == "iButton0" || name == "iButton1";
                if (r.node.name == "MainWin") {
                    EXPECT_FALSE(placeholder) << button->Where() << ": " << button->name << " is a blank square";
                }
            }
            ++checked;
        }
    }
    // Counts buttons, not icon names, and guards against a search that finds few or none.
    EXPECT_GT(checked, 30);
}

// The drawn pictures come at twice the size too (NAME@2x.png), for the day
// the kit draws on a doubled display.
TEST_F(WindowResourceTest, DoubledPicturesAreTwiceTheSize) {
    const std::string folder = std::string(VELMO_SOURCE_DIR) + "/resources/icons/";
    // A fixed selection read straight from the icons folder, not through the library. A picture
    // added to the folder is checked only once it is listed here.
    for (const char* name : {"Arrow", "Lasso", "Zoom", "CreateElement", "Detach", "Refine", "UpLayer",
                             "InvisibleDownLayer", "ZoomToFit", "LeverOpen", "ColorsMenu", "ShowHide"}) {
        kit::Image* single = IMAGE_FileLoad(folder + name + ".png");
        kit::Image* doubled = IMAGE_FileLoad(folder + name + "@2x.png");
        ASSERT_NE(single, nullptr) << name;
        ASSERT_NE(doubled, nullptr) << name;
        EXPECT_EQ(doubled->Width(), 2 * single->Width()) << name;
        EXPECT_EQ(doubled->Height(), 2 * single->Height()) << name;
        IMAGE_Dispose(single);
        IMAGE_Dispose(doubled);
    }
}

// Walks the widget tree from the top down and goes on into a notebook's own pages, so a notebook
// inside another is found too. A widget that is not a panel ends its branch. The window still owns
// what is collected, so the pointers must not be used after it is terminated.
void CollectNotebooks(kit::Widget* widget, std::vector<kit::Notebook*>& notebooks) {
    kit::Panel* panel = widget->AsPanel();
    if (panel == nullptr) return;
    if (auto* notebook = dynamic_cast<kit::Notebook*>(widget)) notebooks.push_back(notebook);
    for (const auto& child : panel->children) CollectNotebooks(child.get(), notebooks);
}

// A notebook's tabs show their labels whole, side by side within the
// notebook, and its pages' controls lie below the tabs, where nothing hides
// them or the tabs.
TEST_F(WindowResourceTest, EveryNotebookShowsItsTabsWholeAndItsPagesBelowThem) {
    int pages = 0;
    for (const kit::res::Resource& r : Resources()) {
        const std::string& kind = r.node.kind;
        if (kind != "window" && kind != "dialog" && kind != "alert") continue;
        kit::Window* window = WIN_Load(r.module, r.node.name);
        ASSERT_NE(window, nullptr) << r.node.name;
        std::vector<kit::Notebook*> notebooks;
        CollectNotebooks(window, notebooks);
        for (kit::Notebook* notebook : notebooks) {
            const kit::Font* font = kit::look::FontOf(notebook);
            for (int i = 0; i < notebook->PageCount(); ++i) {
                // The notebook's first PageCount children are taken as its pages, in the same
                // order as the tabs that TabSpan measures.
                kit::Widget* page = notebook->children[static_cast<std::size_t>(i)].get();
                const std::string where = r.node.name + ", page \"" + page->label + "\"";
                const auto [x, width] = notebook->TabSpan(i);
                // The text width may be a fraction, so it is rounded up: a label 41.3 wide needs a
                // tab of at least 42.
                EXPECT_GE(width, std::ceil(kit::TextWidth(font, page->label))) << where << ": the label is cut";
                EXPECT_LE(x + width, notebook->box.w) << where << ": the tab lies beyond the notebook";
                for (const auto& control : page->AsPanel()->children) {
                    // A control's position is relative to its page and the page's to the notebook,
                    // so the two are added before comparing with the tab height. With a page at
                    // 20, a control at 5 lies at 25 in the notebook.
                    EXPECT_GE(page->box.y + control->box.y, kit::kNotebookTabHeight) << where << ": " << control->resName;
                }
                ++pages;
            }
        }
        WIN_SelfTerminate(window);
    }
    EXPECT_GT(pages, 10);
}

TEST_F(WindowResourceTest, TheProgressBarIsTheFirstChildOfTheProgressDialog) {
    kit::Window* window = WIN_Load("DialogMod", "dProgressDBox");
    ASSERT_NE(window, nullptr);
    // Checks the position, which the lookup by name in the table cannot: User*Wgt would still be
    // found there if another child were placed before it.
    EXPECT_EQ(WGT_GetResName(PANEL_GetNthChild(window, 0)), "User*Wgt");
    WIN_SelfTerminate(window);
}

}  // namespace
