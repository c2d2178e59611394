// The project's menus and the controls of its main window: which items are
// enabled and checked, the layer buttons, the show-layer items and the list
// of layers to show or hide, the layer lists, zooming, the colour lever and
// the time field.
#include "document/project/AMeshDocument.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AShowHideLayerCommand.h"
#include "document/project/ADoLayersDialogCommand.h"
#include "document/layers/ATimeManager.h"
#include "document/project/DefaultProject.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "pluginapi/PlugInInterface.h"
#include "framework/ACommand.h"
#include "framework/AMenuManager.h"
#include "framework/AOIPalette.h"
#include "framework/AScroller.h"
#include "framework/Commands.h"
#include "kit/core/keys.h"
#include "kit/core/time.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/support/ScopedLayerTypes.h"
#include "document/layers/LayerTypeRegistry.h"
#include "kit/widgets/palet.h"
#include "kit/widgets/sarea.h"
#include "kit/widgets/tbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The defaulted comparison checks both flags at once. An empty Item has both flags false, which is
// also what MenuItem returns when it finds no item.
struct Item {
    bool enabled, checked;
    bool operator==(const Item&) const = default;
};

// Connects the menu bar of the new project's window to the application's menu manager for the
// length of a test. The window, manager and bar pointers are borrowed from the project and are not
// freed here.
class DocumentMenusTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        // Has to come first, since the application and the document used below are set up by the
        // base.
        NewProjectTest::SetUp();
        // A new project asks for its layers window; these tests start
        // without it.
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        window = document->GetMainWindow();
        manager = document->GetLayerManager();
        bar = WIN_GetMenuBar(window->GetKitWindow());
        application->MenuManager().SetMenuBar(bar, document.get(), window);
    }
    void TearDown() override {
        // The menu manager holds the bar, so it must let go of it before the base takes down the
        // project whose window carries the bar.
        application->MenuManager().ForgetMenuBar(bar);
        NewProjectTest::TearDown();
    }

    // Refreshes the menus before reading, so the answer reflects the project as it is now and not
    // as it was at the last refresh. Tests can therefore call it straight after a change.
    Item MenuItem(int number) {
        application->MenuManager().RefreshMenus();
        int index = -1;
        kit::Menu* menu = MBAR_FindMenuOfId(bar, number, &index);
        // An ASSERT cannot be used in a function that returns a value, so a missing item is
        // reported here and an empty Item is returned.
        EXPECT_NE(menu, nullptr) << number;
        if (menu == nullptr) return {};
        // The two queries below read the menu's current item, so the item found has to be made
        // current first.
        MENU_GoIndex(menu, index);
        return Item{MENU_CurIsEnabled(menu), MENU_CurIsChecked(menu)};
    }
    // Gives null when the window has no child of that name; tests that use the result further
    // check it where a missing widget would stop them.
    kit::Widget* Widget(const std::string& name) {
        AOIWidget* child = document->FindNamedWindow(name);
        return child != nullptr ? child->GetKitWidget() : nullptr;
    }
    // Runs every queued command.
    void RunQueue() {
        while (!application->QueueIsEmpty()) application->RunNextEvent();
    }
    // Returns copies in the manager's order, so the list stays valid while layers are removed and
    // can be compared later.
    std::vector<std::string> LayerNames() {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) names.push_back(manager->GetLayer(i)->GetName());
        return names;
    }

    ALoomwrightWindow* window = nullptr;
    ALayerManager* manager = nullptr;
    kit::MenuBar* bar = nullptr;
};

TEST_F(DocumentMenusTest, AutomaticUpdateFlipsItsCheckAndUpdateNow) {
    EXPECT_EQ(MenuItem(cmd::kAutomaticUpdate), (Item{true, false}));
    EXPECT_EQ(MenuItem(cmd::kRedrawAll), (Item{false, false}));
    document->DoMenuCommand(cmd::kAutomaticUpdate);
    EXPECT_EQ(document->GetAutomaticUpdate(), 0);
    // The check is the reverse of the setting: it shows while automatic update is off. "Redraw
    // all" is enabled in just that state, as there is nothing to ask for by hand while updates run
    // by themselves.
    EXPECT_EQ(MenuItem(cmd::kAutomaticUpdate), (Item{true, true}));
    EXPECT_EQ(MenuItem(cmd::kRedrawAll), (Item{true, false}));
    document->DoMenuCommand(cmd::kAutomaticUpdate);
    EXPECT_EQ(document->GetAutomaticUpdate(), 1);
    EXPECT_EQ(MenuItem(cmd::kAutomaticUpdate), (Item{true, false}));
    EXPECT_EQ(MenuItem(cmd::kRedrawAll), (Item{false, false}));
}

TEST_F(DocumentMenusTest, LayerVisibilityItemsFollowTheOtherLayers) {
    ALayer* current = manager->GetCurrentLayer();
    ASSERT_NE(current, nullptr);
    manager->ShowAllLayers();
    EXPECT_EQ(MenuItem(cmd::kHideOtherLayers).enabled, true);
    EXPECT_EQ(MenuItem(cmd::kShowAllLayers).enabled, false);
    manager->HideOtherLayers();
    EXPECT_EQ(MenuItem(cmd::kHideOtherLayers).enabled, false);
    EXPECT_EQ(MenuItem(cmd::kShowAllLayers).enabled, true);
    // With the current layer alone there is nothing to show or hide.
    for (const std::string& name : LayerNames()) {
        // The loop runs over a copy of the names, so taking layers out of the manager does not
        // disturb it.
        if (name != current->GetName()) manager->RemoveLayer(manager->FindLayerByName(name), name, 1, 1);
    }
    ASSERT_EQ(manager->CountLayers(), 1);
    EXPECT_EQ(MenuItem(cmd::kHideOtherLayers).enabled, false);
    EXPECT_EQ(MenuItem(cmd::kShowAllLayers).enabled, false);
}

TEST_F(DocumentMenusTest, AnEmptyProjectCannotBeScaledToFit) {
    ASSERT_TRUE(document->IsEmpty());
    EXPECT_EQ(MenuItem(cmd::kScaleToFit).enabled, false);
    const ARealRect area = document->GetProjectScaleManager()->GetDrawingArea();
    // Called directly, past the disabled item: the method itself must also leave an empty project
    // alone, posting no command and keeping the drawing area.
    document->ScaleToFit();
    EXPECT_TRUE(application->QueueIsEmpty());
    EXPECT_EQ(document->GetProjectScaleManager()->GetDrawingArea(), area);
}

TEST_F(DocumentMenusTest, TheLayerButtonsShowWhereVisibleLayersLie) {
    manager->ShowAllLayers();
    // The search starts behind the index it is given, so -1 begins at the first layer. A negative
    // result means that none was found, which is why the second index is checked before use.
    const std::int32_t first = manager->FindSelectableLayer(-1, 1, 1);
    const std::int32_t second = manager->FindSelectableLayer(first, 1, 1);
    ASSERT_GE(second, 0);
    // With the first visible layer current, Up is disabled and the InvisibleUpLayer button shows;
    // with the second it is the other way round. Down stays usable in both rows, and its invisible
    // counterpart stays hidden.
    const struct {
        std::int32_t current;
        bool upEnabled, invisibleUpShown;
    } cases[] = {{first, false, true}, {second, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        manager->SetCurrentLayer(manager->GetLayer(c.current));
        // The buttons are set together with the menus, so this has to follow the change of the
        // current layer and precede the checks.
        document->SetUpMenus();
        EXPECT_EQ(WGT_IsEnabled(Widget("UpLayer*IButton")), c.upEnabled);
        EXPECT_EQ(WGT_IsVisible(Widget("InvisibleUpLayer*IButton")), c.invisibleUpShown);
        EXPECT_TRUE(WGT_IsEnabled(Widget("DownLayer*IButton")));
        EXPECT_FALSE(WGT_IsVisible(Widget("InvisibleDownLayer*IButton")));
    }
}

TEST_F(DocumentMenusTest, ControlUpAndDownStepThroughTheLayers) {
    manager->ShowAllLayers();
    const std::int32_t first = manager->FindSelectableLayer(-1, 1, 1);
    const std::int32_t second = manager->FindSelectableLayer(first, 1, 1);
    manager->SetCurrentLayer(manager->GetLayer(first));
    // The rows build on one another: Down without a modifier is not handled and leaves the first
    // layer current, Control and Down moves to the second, and Super and Up returns to the first.
    const struct {
        int key, modifiers, handled;
        std::int32_t current;
    } cases[] = {{kit::kKeyDown, 0, 0, first},
                 {kit::kKeyDown, kit::kModControl, 1, second},
                 {kit::kKeyUp, kit::kModSuper, 1, first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key * 1000 + c.modifiers);
        EXPECT_EQ(document->DoKeyCommand(0, c.key, c.modifiers), c.handled);
        EXPECT_EQ(manager->IndexOfLayer(manager->GetCurrentLayer()), c.current);
    }
}

// Command n shows or hides the layer at position n - 5302; numbers that
// reach no layer, 5301 among them, do nothing.
TEST_F(DocumentMenusTest, ShowLayerItemsAddressTheLayersFromTheFirst) {
    const std::int32_t count = manager->CountLayers();
    // The rows test the edges of the range. With 8 layers, 5302 to 5309 would reach layers 0 to 7,
    // while 5301 and 5310 post nothing.
    const struct {
        std::int32_t number;
        std::int32_t index;  // -1: nothing posted
    } cases[] = {{cmd::kShowLayerBase - 1, -1},
                 {cmd::kShowLayerBase, 0},
                 {cmd::kShowLayerBase + count - 1, count - 1},
                 {cmd::kShowLayerBase + count, -1},
                 {cmd::kLastShowLayer, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        document->DoMenuCommand(c.number);
        if (c.index < 0) {
            EXPECT_TRUE(application->QueueIsEmpty());
            continue;
        }
        ASSERT_FALSE(application->QueueIsEmpty());
        ALayer* layer = manager->GetLayer(c.index);
        // Read before the command runs, because the check below is that the visibility has
        // flipped, whichever way it stood.
        const std::int32_t before = layer->IsVisible();
        // The event is taken from the queue, and so has to be deleted here. Running it by hand
        // allows its type and its layer to be checked first.
        std::unique_ptr<AEvent> event(application->NextEvent());
        auto* command = dynamic_cast<AShowHideLayerCommand*>(event.get());
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetLayer(), layer);
        command->DoIt();
        EXPECT_EQ(layer->IsVisible(), before != 0 ? 0 : 1);
    }
    // The items carry the layers' names.
    application->MenuManager().RefreshMenus();
    int index = -1;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, cmd::kShowLayerBase, &index);
    ASSERT_NE(menu, nullptr);
    MENU_GoIndex(menu, index);
    EXPECT_EQ(MENU_CurGetLabel(menu), manager->GetLayer(0)->GetName());
}

TEST_F(DocumentMenusTest, TheShowHideListLeavesOutTheCurrentLayer) {
    manager->ShowAllLayers();
    ALayer* density = manager->FindLayerByName("Density");
    ASSERT_NE(density, nullptr);
    const std::vector<std::string> lines = document->ShowHideChoices();
    // One line for each layer but the current one.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(manager->CountLayers() - 1));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Hide " + manager->GetCurrentLayer()->GetName()), 0);
    const auto at = std::find(lines.begin(), lines.end(), "Hide Density");
    ASSERT_NE(at, lines.end());
    // The person steps down the list to "Hide Density" and confirms.
    std::string script;
    // One Down for each line before the wanted one: at index 2 the script gets two. This counts on
    // the list opening with its first line selected.
    for (auto i = lines.begin(); i != at; ++i) script += "key dListWindowDBox/List*ListBox Down\n";
    script += "click dListWindowDBox/Ok*TButton\n";
    // Must be in place before the command, because the dialog opens and is answered while
    // DoMenuCommand runs; the script is stopped right after it.
    kit::testing::PlayScriptText(script, "showhide.script");
    document->DoMenuCommand(cmd::kChooseLayerToShow);
    kit::testing::StopScript();
    // The choice takes effect through the queue, so the layer's visibility is checked after the
    // queue has run.
    RunQueue();
    EXPECT_EQ(density->IsVisible(), 0);
}

TEST_F(DocumentMenusTest, ZoomToFitWithoutExtentBeeps) {
    AScaleManager* scale = document->GetProjectScaleManager();
    // The scale manager accepts so small an area, so it is the zoom command that has to turn it
    // down.
    ASSERT_NE(scale->SetDrawingArea(ARealRect(0.0, 0.0, 1e-9, 1e-9)), 0);
    // The count runs on through the program, so the test compares it with its value just before
    // the command.
    const int beeps = kit::testing::Beeps();
    document->DoMenuCommand(cmd::kZoomToFit);
    EXPECT_EQ(kit::testing::Beeps(), beeps + 1);
    EXPECT_TRUE(application->QueueIsEmpty());
    // With an extent the drawing comes to fill the part of the view that
    // shows it (to the pixels that the zoom rounds), every edge in sight: a
    // wide drawing and a tall one.
    AScroller* scroller = document->GetDrawingScroller();
    const kit::Rect part = SAREA_PartToRect(scroller->GetKitWidget(), 1);
    // One shape is wider than it is tall and the other taller than wide, so that a zoom fitted to
    // one direction alone does not pass.
    for (const ARealRect area : {ARealRect(0.0, 0.0, 4.0, 2.0), ARealRect(100.0, 50.0, 2.0, 5.0)}) {
        SCOPED_TRACE(testing::Message() << area.width << " x " << area.height);
        ASSERT_NE(scale->SetDrawingArea(area), 0);
        document->DoMenuCommand(cmd::kZoomToFit);
        RunQueue();
        const AIntPoint drawn = scale->GetDrawingScreenSize();
        // One matching side is enough, since the other may fall short. In a view of 400 x 300 with
        // equal scales, 4 x 2 would come to 400 x 200 and 2 x 5 to 120 x 300.
        EXPECT_TRUE(std::abs(drawn.x - part.w) <= 2 || std::abs(drawn.y - part.h) <= 2)
            << drawn.x << " x " << drawn.y << " in " << part.w << " x " << part.h;
        ALocalPoint scroll;
        scroller->GetScrollPosition(scroll);
        // Two opposite corners are enough to place all four edges of the rectangle.
        for (const ARealPoint corner : {ARealPoint(area.x, area.y), ARealPoint(area.x + area.width, area.y + area.height)}) {
            ALocalPoint pixel;
            scale->RealToPixel(corner, pixel);
            // RealToPixel does not take the scrolling into account, so the scroll position is
            // subtracted to get the place within the view. One pixel of rounding is allowed on
            // each side.
            EXPECT_GE(pixel.x - scroll.x, -1) << corner.x << ", " << corner.y;
            EXPECT_LE(pixel.x - scroll.x, part.w + 1) << corner.x << ", " << corner.y;
            EXPECT_GE(pixel.y - scroll.y, -1) << corner.x << ", " << corner.y;
            EXPECT_LE(pixel.y - scroll.y, part.h + 1) << corner.x << ", " << corner.y;
        }
    }
}

TEST_F(DocumentMenusTest, ThePalettesHoldTheirElevenColours) {
    for (const char* name : {"Colors*Palet", "DXF*Palet"}) {
        // The cast gives null both for a missing window and for one that is no palette, so the
        // check below covers both.
        auto* palette = dynamic_cast<AOIPalette*>(document->FindNamedWindow(name));
        ASSERT_NE(palette, nullptr) << name;
        EXPECT_EQ(palette->GetColorCount(), 11) << name;
    }
}

// The lever shows pressed for 200 ms of the kit clock, then the panel
// closes; the flag is saved, so the project counts as changed.
TEST_F(DocumentMenusTest, TheColourLeverClosesTheColourPanel) {
    ASSERT_EQ(document->GetColorPanelOpen(), 1);
    window->Show();
    // Lets the window finish its pending work, so that the panel's visibility and the click relate
    // to a window that is fully shown.
    kit::testing::Drain();
    EXPECT_TRUE(WGT_IsVisible(Widget("Colors*Panel")));
    const std::int64_t before = kit::clock::Now();
    kit::testing::Click(Widget("ColorsLever*IPlainButton"));
    kit::testing::Drain();
    // The kit clock must have moved on by at least the time that the lever stays pressed, so the
    // closing did not skip it.
    EXPECT_GE(kit::clock::Now() - before, 200);
    EXPECT_EQ(document->GetColorPanelOpen(), 0);
    EXPECT_GT(document->GetChangeCount(), 0);
    EXPECT_FALSE(WGT_IsVisible(Widget("Colors*Panel")));
    EXPECT_TRUE(WGT_IsVisible(Widget("NoColors*Panel")));
    // The picture is compared with a stored one, so the project gets a fixed name first.
    document->Rename("untitled");
    projecttest::ExpectWindowLikeStored(*document, manager->GetCurrentLayer(),
                                        "document/snapshots/ColourPanelClosed.png");
}

TEST_F(DocumentMenusTest, TheLayersWindowOpensOnce) {
    const int windows = document->CountWindows();
    // The second run must find the window of the first: two commands, one more window.
    for (int run = 0; run < 2; ++run) {
        document->DoMenuCommand(cmd::kLayersWindow);
        RunQueue();
    }
    EXPECT_EQ(document->CountWindows(), windows + 1);
    ASSERT_NE(document->GetLayersWindow(), nullptr);
    EXPECT_EQ(document->GetLayersWindow()->GetResourceName(), "LayersWindow");
}

TEST_F(DocumentMenusTest, TheLayersDialogEndsWithOk) {
    const std::vector<std::string> names = LayerNames();
    const struct {
        std::int32_t number;
        const char* dialog;
    } cases[] = {{cmd::kLayersDialog, "LayersDialogBox"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Here the dialog opens while the queue runs, so the script stays active until after
        // RunQueue. In the show and hide test it is over before that.
        kit::testing::PlayScriptText(std::string("click ") + c.dialog + "/Ok*TButton\n", "dialog.script");
        document->DoMenuCommand(c.number);
        EXPECT_NO_THROW(RunQueue());
        kit::testing::StopScript();
        EXPECT_EQ(kit::testing::FindWindow(c.dialog), nullptr);
        // Confirming a dialog in which nothing was changed must leave the layers, their names and
        // their order as they were.
        EXPECT_EQ(LayerNames(), names);
    }
}

TEST_F(DocumentMenusTest, TheTimeFieldTakesATimeOnReturnOrEnter) {
    ATimeManager* time = document->GetTimeManager();
    const ATimeRecord start = time->GetCurrentTime();
    kit::Widget* field = Widget("Time*TField");
    ASSERT_NE(field, nullptr);
    const struct {
        int key;
        double expected;
    } cases[] = {{kit::kKeyTab, start.GetValue()}, {kit::kKeyReturn, 146097.5}, {kit::kKeyEnter, 146098.25}};
    // Each text is typed before the key of the same row. The first two are alike, so Tab leaving
    // the start time in place is down to the key. A day counts as 1: from 12:00 to 06:00 of the
    // next day is 18 hours or 0.75, which takes 146097.5 to 146098.25.
    const char* texts[] = {"1/1/2000 12:00:00", "1/1/2000 12:00:00", "1/2/2000 06:00:00"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].key);
        SetTextFieldText(field, texts[i]);
        kit::testing::Key(field, cases[i].key);
        kit::testing::Drain();
        EXPECT_DOUBLE_EQ(time->GetCurrentTime().GetValue(), cases[i].expected);
    }
}

// Two layers of a kind that records the palette numbers and the commands
// that reach it; the first is current.  The main window's pop-ups, tool bar
// and palette must act on the current layer alone.
class ProbeLayer : public ALayer {
public:
    using ALayer::ALayer;
    void ApplyPaletteColor(std::int32_t number) override { palette.push_back(number); }
    // Records the number and then passes it to the base, so the layer still behaves as an ordinary
    // one. The palette override above stops at the record.
    void DoMenuCommand(std::int32_t number) override {
        commands.push_back(number);
        ALayer::DoMenuCommand(number);
    }
    std::vector<std::int32_t> palette;
    std::vector<std::int32_t> commands;
};

// Has the form of a layer factory, so the registry can build probes through AddLayer like layers
// of the other types.
ALayer* MakeProbe(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new ProbeLayer(handler, parent, {}, type, manager);
}

// Adds two probe layers to the shown project and empties the queue, so that what a test finds
// there afterwards comes from its own clicks. Having a second, visible layer lets a test see when
// a choice goes to the wrong one.
class MainWindowChoicesTest : public DocumentMenusTest {
protected:
    void SetUp() override {
        DocumentMenusTest::SetUp();
        // Static, because the registry is given its address while SetUp and its locals come and go
        // with each test.
        static ALayerTypeInfo info{.factory = &MakeProbe, .displayName = "Probe"};
        RegisterLayerType("Probe", &info);
        // The cast leaves null if the manager made a layer of another type, which the checks below
        // catch.
        current = dynamic_cast<ProbeLayer*>(manager->AddLayer("Current", "Probe", nullptr));
        other = dynamic_cast<ProbeLayer*>(manager->AddLayer("Other", "Probe", nullptr));
        ASSERT_NE(current, nullptr);
        ASSERT_NE(other, nullptr);
        manager->ShowAllLayers();
        // Set explicitly, so the tests do not depend on which layer is current after the two were
        // added.
        manager->SetCurrentLayer(current);
        window->Show();
        kit::testing::Drain();
        RunQueue();
    }
    // Picks out one number, so other commands that reach the layer do not matter. Repeats are
    // kept, so a command sent twice would show.
    std::vector<std::int32_t> Heard(const ProbeLayer* layer, std::int32_t number) {
        std::vector<std::int32_t> heard;
        for (std::int32_t n : layer->commands) {
            if (n == number) heard.push_back(n);
        }
        return heard;
    }

    // A member, so it exists before SetUp registers the probe type and is destroyed after
    // TearDown.
    ScopedLayerTypes types;
    ProbeLayer* current = nullptr;
    ProbeLayer* other = nullptr;
};

TEST_F(MainWindowChoicesTest, TheColourButtonColoursTheCurrentLayerByTheChosenParameter) {
    // Both layers get the same parameters, so colouring the wrong one would be possible and would
    // be noticed.
    for (ProbeLayer* layer : {current, other}) {
        layer->AddParameter(ALayer::kLayerParameters, "Head", "m", nullptr, nullptr);
        layer->AddParameter(ALayer::kLayerParameters, "Flow", "m3/d", nullptr, nullptr);
    }
    // The choice is laid down before the click, because the pop-up is answered as soon as it
    // opens.
    kit::testing::ChoosePopUp("Flow");
    kit::testing::Click(Widget("ColorsMenu*IButton"));
    kit::testing::Drain();
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    // The parameters follow in the order in which they were added, behind "None" and a separator.
    EXPECT_EQ(kit::testing::PopUps()[0].labels, (std::vector<std::string>{"None", "-", "Head", "Flow"}));
    EXPECT_EQ(current->GetColoringParameterName(), "Flow");
    EXPECT_EQ(current->IsColoredByParameter(), 1);
    EXPECT_EQ(other->IsColoredByParameter(), 0);
    // The menu opens beside the button, not at the screen's corner.
    const kit::Rect button = WGT_GetBox(Widget("ColorsMenu*IButton"));
    EXPECT_GT(kit::testing::PopUps()[0].box.x, button.x);
}

// "Element Outlines" of the Show pop-up is command 505 for the current
// layer, as the menu bar's item is.
TEST_F(MainWindowChoicesTest, TheShowPopUpSendsTheChosenCommandToTheCurrentLayer) {
    constexpr std::int32_t kElementOutlines = 505;
    kit::testing::ChoosePopUp("Element Outlines");
    kit::testing::Click(Widget("ShowHideElement*IButton"));
    kit::testing::Drain();
    RunQueue();
    ASSERT_EQ(kit::testing::PopUps().size(), 1u);
    EXPECT_EQ(kit::testing::PopUps()[0].labels.front(), "Element Outlines");
    // The list must hold the number exactly once, so the command may neither get lost nor arrive
    // twice.
    EXPECT_EQ(Heard(current, kElementOutlines), std::vector<std::int32_t>{kElementOutlines});
    EXPECT_TRUE(Heard(other, kElementOutlines).empty());
    // Dismissed, it sends nothing.
    current->commands.clear();
    // Like a choice, the dismissal has to be arranged before the click that opens the pop-up. The
    // records were cleared above, so the command of the first click cannot be mistaken for a new
    // one.
    kit::testing::DismissPopUp();
    kit::testing::Click(Widget("ShowHideElement*IButton"));
    kit::testing::Drain();
    RunQueue();
    EXPECT_TRUE(Heard(current, kElementOutlines).empty());
}

// The tool bar's "Layers" button runs command 520: the project posts its
// layers dialog command.
TEST_F(MainWindowChoicesTest, AToolBarButtonRunsItsCommand) {
    constexpr std::int32_t kLayersDialog = 520;
    kit::Widget* bar = Widget("TBar*Toolbar");
    ASSERT_NE(bar, nullptr);
    // Makes the button with this number the current one; the index read below belongs to it. The
    // check that follows fails if the bar has no such button.
    TBAR_GoId(bar, kLayersDialog);
    ASSERT_TRUE(TBAR_IsCurOk(bar));
    const kit::Rect button =
        static_cast<kit::ToolBar*>(bar)->Layout()[static_cast<std::size_t>(TBAR_CurGetIndex(bar))];
    kit::testing::Pointer pointer;
    // The middle of the button: one at x = 60 and 24 wide is clicked at 72.
    pointer.at = kit::Point{static_cast<std::int16_t>(button.x + button.w / 2),
                            static_cast<std::int16_t>(button.y + button.h / 2)};
    kit::testing::Click(bar, pointer);
    kit::testing::Drain();
    // The queue is not run, as that would open the dialog. The waiting command is taken out and
    // examined instead, and the queue must then be empty.
    ASSERT_FALSE(application->QueueIsEmpty());
    std::unique_ptr<AEvent> event(application->NextEvent());
    auto* command = dynamic_cast<ADoLayersDialogCommand*>(event.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetCommandNumber(), kLayersDialog);
    EXPECT_TRUE(application->QueueIsEmpty());
}

// An undoable command of the project.
class UndoableCommand : public ACommand {
public:
    explicit UndoableCommand(ACommandHandler* context) { InitCommand(616, context, true, true, nullptr); }
};

// The tool bar's Undo button is usable exactly while the Undo item is.
TEST_F(MainWindowChoicesTest, TheUndoButtonFollowsTheUndoItem) {
    kit::Widget* bar = Widget("TBar*Toolbar");
    ASSERT_NE(bar, nullptr);
    // Seeks the button anew on each call, as the query reads the bar's current button. It does not
    // refresh the menus itself, so MenuItem, which does, is called before it.
    const auto buttonEnabled = [&] {
        TBAR_GoId(bar, cmd::kUndo);
        EXPECT_TRUE(TBAR_IsCurOk(bar));
        return TBAR_CurIsEnabled(bar);
    };
    EXPECT_FALSE(MenuItem(cmd::kUndo).enabled);
    EXPECT_FALSE(buttonEnabled());
    document->PerformCommand(new UndoableCommand(document.get()));
    EXPECT_TRUE(MenuItem(cmd::kUndo).enabled);
    EXPECT_TRUE(buttonEnabled());
}

// The palette's cells count from 0; the layer's colours from 1.
TEST_F(MainWindowChoicesTest, APaletteCellGivesItsNumberToTheCurrentLayer) {
    kit::Widget* palette = Widget("Colors*Palet");
    ASSERT_NE(palette, nullptr);
    // The first, a middle and the last of the eleven cells.
    for (int element : {0, 4, 10}) {
        SCOPED_TRACE(element);
        // The rectangle is asked of the palette itself, so the click lands in the cell whatever
        // the palette's size or arrangement.
        const kit::Rect cell = PALET_IndexQueryEltNfy(palette, element).rect;
        kit::testing::Pointer pointer;
        pointer.at = kit::Point{static_cast<std::int16_t>(cell.x + cell.w / 2),
                                static_cast<std::int16_t>(cell.y + cell.h / 2)};
        kit::testing::Click(palette, pointer);
        kit::testing::Drain();
    }
    // Cells 0, 4 and 10 arrive as 1, 5 and 11, in the order of the clicks.
    EXPECT_EQ(current->palette, (std::vector<std::int32_t>{1, 5, 11}));
    EXPECT_TRUE(other->palette.empty());
}

// A document type whose project command answers as the test asks, or
// raises an error.
struct ProjectCommandPlay {
    // The callbacks are plain functions and cannot capture anything, so the test passes its wishes
    // to them and reads the number of calls through this one global object.
    std::int32_t answer = 0;
    bool raise = false;
    int calls = 0;
} gPlay;

// Supplies the default project's text as the content of the new project, so the typed document can
// be set up like an ordinary one.
std::int32_t TypedNewProject(APIEHostContext*, intptr_t*, const char** text) {
    *text = DefaultProjectText().c_str();
    return 1;
}

std::int32_t TypedProjectCommand(APIEHostContext*, intptr_t) {
    // Counted before the error is raised, so the row that raises also expects one call.
    ++gPlay.calls;
    if (gPlay.raise) AErrorState::Raise(AErrorState::kCritical, 1, 0);
    return gPlay.answer;
}

// Starts without a ready project, because each row needs a document made with its own type record.
class ProjectTypeCommandTest : public windows_test::WindowsTest {};

// The project counts as changed after the command unless a record of
// version 2 on answers 0; an error raised in it ends without a word.
TEST_F(ProjectTypeCommandTest, TheAnswerSaysWhetherTheProjectChanged) {
    // A version 1 record counts as a change even with the answer 0; from version 2 the answer
    // decides. In the last row the answer would be 1, but the error comes first and no change is
    // counted.
    const struct {
        std::int32_t version, answer;
        bool raise;
        int changes;
    } cases[] = {{1, 0, false, 1}, {2, 0, false, 0}, {2, 1, false, 1}, {2, 1, true, 0}};
    for (const auto& c : cases) {
        // The trace numbers the rows 10, 20, 21 and 121.
        SCOPED_TRACE(c.version * 10 + c.answer + (c.raise ? 100 : 0));
        // The braces set the fields not named below to zero or null.
        DocumentTypeRecord record{};
        record.version = c.version;
        record.name = "Typed";
        record.flags = kPIEDocumentHasCommand;
        record.newProject = &TypedNewProject;
        record.projectCommand = &TypedProjectCommand;
        // Sets the answer, the error switch and the count together, so nothing carries over from
        // the row before.
        gPlay = {c.answer, c.raise, 0};
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, &record);
        document->SetUpNewDocument(0);
        // Taken after the project is set up, so changes counted during the set-up stay out of the
        // difference.
        const std::int32_t before = document->GetChangeCount();
        EXPECT_NO_THROW(document->DoMenuCommand(cmd::kProjectTypeCommand));
        EXPECT_EQ(gPlay.calls, 1);
        EXPECT_EQ(document->GetChangeCount() - before, c.changes);
        // The error must end inside the command: no exception gets out, no alert is shown and no
        // error state is left for later calls.
        EXPECT_TRUE(kit::testing::Alerts().empty());
        EXPECT_FALSE(ERR_InError());
        // The document goes before its record, which is local to this turn of the loop. The queue
        // is emptied afterwards, so the next row starts without leftover events.
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
    }
}

}  // namespace
