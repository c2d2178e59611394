/*
 * Checks how the tool manager chooses the cursor tool in force and runs command tools, given layer
 * types, modifiers, buttons and pointer events. The fixture registers buttons and tools by name,
 * builds a manager over the document, ties it to the layer and then enables the tools for a layer
 * type. The tools append to a shared log, so a test drives the manager directly or through kit
 * events and then compares the log, the current tool and the button states. Teardown goes the
 * other way: layer link, manager, registrations.
 */
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/ibut.h"

namespace tools_test {
namespace {

// A tool whose work is logged and always handled.
class LoggingTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;
    int DoClick(ALocalPoint p) override {
        Log().push_back(GetRecord()->name + " click " + Pt(p));
        return 1;
    }
    int DoDrag(ALocalPoint p) override {
        Log().push_back(GetRecord()->name + " drag " + Pt(p));
        return 1;
    }
};

class SmoothTool : public ACommandTool {
public:
    using ACommandTool::ACommandTool;
    void Run() override { Log().push_back("smooth"); }
};

// Builds a record around the one LoggingTool factory, so the registered tools differ in name and
// settings but not in class, and the name in a log entry tells which of them did the work.
ACursorToolRecord ToolRecord(const char* name, const char* button, int sticky, int isDefault,
                             std::vector<std::string> types, std::vector<AToolModifierEntry> modifiers = {}) {
    ACursorToolRecord r;
    r.name = name;
    r.factory = &MakeCursorTool<LoggingTool>;
    r.button = AToolButtonRef(button, 0);
    r.sticky = sticky;
    r.isDefault = isDefault;
    r.layerTypes = std::move(types);
    r.modifierTable = std::move(modifiers);
    return r;
}

class AToolManagerTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        RegisterToolButton({"ArrowButton", "Arrow*ToolButton", 1, 0});
        RegisterToolButton({"ZoomButton", "Zoom*ToolButton", 1, 1});
        RegisterToolButton({"LassoButton", "Lasso*ToolButton", 0, 0});
        RegisterCommandButton({"SmoothButton", "Smooth*CommandButton", 0});
        // ArrowTool is the default and sticky, so a click leaves it in place. Its first table
        // entry lends the gesture to ZoomTool while Alt alone is held.
        RegisterCursorTool(ToolRecord("ArrowTool", "ArrowButton", 1, 1, {"*"}, {{1, "ZoomTool"}, {0, 255, ""}}));
        RegisterCursorTool(ToolRecord("ZoomTool", "ZoomButton", 0, 0, {"*"}));
        // "-Mesh" has to stand before "*", since the first deciding entry wins. With no modifier
        // held, the table passes clicks and double clicks to ArrowTool and leaves the other kinds
        // with LassoTool.
        RegisterCursorTool(ToolRecord("LassoTool", "LassoButton", 0, 0, {"-Mesh", "*"},
                                      {{0, AToolManager::kClick | AToolManager::kDoubleClick, "ArrowTool"}}));
        RegisterCommandTool({"SmoothTool", &MakeCommandTool<SmoothTool>, "SmoothButton", {"Mesh"}});
        // The manager is made after the registrations because the calls below look the tools and
        // buttons up by name.
        manager = std::make_unique<AToolManager>(document);
        layer->manager = manager.get();
        manager->SetEnabledTools("Information", layer);
    }
    void TearDown() override {
        // The layer holds a bare pointer to the manager, so it is cleared before the manager is
        // destroyed.
        layer->manager = nullptr;
        manager.reset();
        // The registrations live outside the fixture, so they are undone by name to let the next
        // SetUp start afresh.
        for (const char* id : {"ArrowButton", "ZoomButton", "LassoButton"}) UnregisterToolButton(id);
        UnregisterCommandButton("SmoothButton");
        for (const char* name : {"ArrowTool", "ZoomTool", "LassoTool"}) UnregisterCursorTool(name);
        UnregisterCommandTool("SmoothTool");
        ToolsTest::TearDown();
    }
    // Makes the modifiers current, as the next pointer event brings them.
    void HoldModifiers(int mods) {
        // Emptying the queue first makes the posted move the event that the single
        // EVENT_ProcessNext below handles.
        kit::testing::Drain();
        kit::testing::Move(area, At(10, 10, mods));
        EVENT_ProcessNext();
    }
    // Names the tool that would serve a gesture of this kind under the current modifiers, or gives
    // "none" when the manager has no tool for it.
    std::string ToolFor(int kind) {
        ACursorTool* tool = manager->GetTool(kind);
        return tool != nullptr ? tool->GetRecord()->name : "none";
    }

    std::unique_ptr<AToolManager> manager;
};

TEST(ToolAvailabilityTest, TheFirstDecidingEntryWins) {
    struct Case {
        std::vector<std::string> types;
        const char* layer;
        bool cursorTool, commandTool;
    };
    // An exclusion decides for cursor tools only: with "-Mesh", "*" on Mesh the cursor tool is
    // refused, while the command tool reads on to "*" and applies. An empty entry ends the list,
    // so "Mesh", "", "*" does not reach "*" for Grid, and a list without a match refuses.
    const Case cases[] = {
        {{"-Mesh", "*"}, "Mesh", false, true},   {{"-Mesh", "*"}, "Grid", true, true},
        {{"*", "-Mesh"}, "Mesh", true, true},    {{"-Mesh"}, "Mesh", false, false},
        {{"Mesh", "QuadMesh"}, "QuadMesh", true, true}, {{"Mesh", "", "*"}, "Grid", false, false},
        {{}, "Mesh", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CursorToolApplies(c.types, c.layer), c.cursorTool) << testing::PrintToString(c.types) << c.layer;
        EXPECT_EQ(CommandToolApplies(c.types, c.layer), c.commandTool) << testing::PrintToString(c.types) << c.layer;
    }
}

TEST_F(AToolManagerTest, TheDefaultToolIsCurrentAndItsButtonPressed) {
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    EXPECT_EQ(manager->GetDefaultTool(), "ArrowTool");
    EXPECT_EQ(manager->GetCurrentButton(), "ArrowButton");
    EXPECT_EQ(manager->FindToolButton("ArrowButton")->GetValue(), 1);
    EXPECT_EQ(manager->FindToolButton("ArrowButton")->GetToolName(), "ArrowButton");
}

TEST_F(AToolManagerTest, AOneShotToolGivesWayAfterOneClickTheStickyDefaultStays) {
    manager->SelectTool("ZoomTool");
    EXPECT_EQ(manager->GetCurrentTool(), "ZoomTool");
    EXPECT_EQ(manager->FindToolButton("ArrowButton")->GetValue(), 0);
    EXPECT_EQ(manager->FindToolButton("ZoomButton")->IsSelected(), 1);
    // ZoomTool has sticky 0, so the manager falls back to the default once this click is handled.
    // The tool is fetched anew for the second click, because the current one has changed by then.
    manager->GetTool(AToolManager::kClick)->Click(ALocalPoint{5, 6});
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    EXPECT_EQ(manager->FindToolButton("ZoomButton")->IsSelected(), 0);
    manager->GetTool(AToolManager::kClick)->Click(ALocalPoint{5, 6});
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    EXPECT_EQ(Log(), (std::vector<std::string>{"ZoomTool click 5,6", "ArrowTool click 5,6"}));
}

TEST_F(AToolManagerTest, ReselectingThePressedButtonOnlyPressesIt) {
    manager->SelectToolButton("ZoomButton");
    // Releasing the button behind the manager's back leaves ZoomTool current with its button up.
    // Selecting the button again must press it without disturbing the tool.
    manager->FindToolButton("ZoomButton")->SetSelected(0);
    manager->SelectToolButton("ZoomButton");
    EXPECT_EQ(manager->GetCurrentButton(), "ZoomButton");
    EXPECT_EQ(manager->GetCurrentTool(), "ZoomTool");
    EXPECT_EQ(manager->FindToolButton("ZoomButton")->IsSelected(), 1);
    EXPECT_EQ(manager->FindToolButton("ArrowButton")->GetValue(), 0);
}

TEST_F(AToolManagerTest, ALayerTypeWithoutTheCurrentToolSelectsTheDefault) {
    manager->SelectTool("LassoTool");
    ASSERT_EQ(manager->GetCurrentTool(), "LassoTool");
    manager->SetEnabledTools("Mesh", layer);
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
    EXPECT_FALSE(WGT_IsVisible(manager->FindToolButton("LassoButton")->GetKitWidget()));
    EXPECT_TRUE(WGT_IsEnabled(manager->FindCommandButton("SmoothButton")->GetKitWidget()));
    // A tool that does not apply to the new layer type loses its layer, while the default, enabled
    // by "*", is attached to it.
    EXPECT_EQ(manager->FindTool("LassoTool")->GetLayer(), nullptr);
    EXPECT_EQ(manager->FindTool("ArrowTool")->GetLayer(), layer);
}

TEST_F(AToolManagerTest, ModifierTablesSwitchToolsPerKind) {
    struct Case {
        const char* current;
        int mods;
        std::vector<std::string> byKind;  // kinds 1, 2, 4, 8
    };
    const Case cases[] = {
        {"ArrowTool", kit::kModAlt, {"ZoomTool", "ZoomTool", "ZoomTool", "ZoomTool"}},
        {"ArrowTool", kit::kModControl, {"ArrowTool", "ArrowTool", "ArrowTool", "ArrowTool"}},
        {"ArrowTool", kit::kModShift | kit::kModAlt, {"ArrowTool", "ArrowTool", "ArrowTool", "ArrowTool"}},
        {"LassoTool", 0, {"ArrowTool", "LassoTool", "ArrowTool", "LassoTool"}},
    };
    for (const Case& c : cases) {
        manager->SelectTool(c.current);
        // Run for the LassoTool case too, although its modifiers are 0, because the case before
        // left Shift and Alt held.
        HoldModifiers(c.mods);
        std::vector<std::string> got;
        for (int kind : {1, 2, 4, 8}) got.push_back(ToolFor(kind));
        EXPECT_EQ(got, c.byKind) << c.current << " " << c.mods;
    }
}

TEST_F(AToolManagerTest, CommandButtonsRunTheirToolUnknownIdsNothing) {
    manager->SetEnabledTools("Mesh", layer);
    manager->RunCommandButton("NoSuchButton");
    EXPECT_TRUE(Log().empty());
    manager->FindCommandButton("SmoothButton")->Click(150);
    EXPECT_EQ(Log(), std::vector<std::string>{"smooth"});
    EXPECT_EQ(manager->SetToolbarButtonState("SmoothButton", 1, 1, 0), 2);
}

TEST_F(AToolManagerTest, AClickOnTheLayerReachesTheToolThroughTheDrawingArea) {
    manager->SelectTool("ZoomTool");
    scroller->TakeFocus();
    kit::testing::Click(area, At(30, 40));
    kit::testing::Drain();
    // One entry shows that the click was delivered once, and that area and layer coordinates agree
    // here. The return to ArrowTool below shows that a click arriving as an event also uses up a
    // one-shot tool.
    EXPECT_EQ(Log(), std::vector<std::string>{"ZoomTool click 30,40"});
    EXPECT_EQ(manager->GetCurrentTool(), "ArrowTool");
}

TEST_F(AToolManagerTest, ADragOfFivePixelsIsADrag) {
    scroller->TakeFocus();
    kit::testing::Press(area, At(30, 40));
    // This point is 3 across and 4 down from the press, a distance of 5 with neither axis reaching
    // 5 by itself.
    kit::testing::Move(area, At(33, 44));
    kit::testing::Move(area, At(35, 41));
    kit::testing::Release(area, At(35, 41));
    kit::testing::Drain();
    // The drag is reported at the press point, not where the pointer had got to, and no click is
    // logged beside it.
    EXPECT_EQ(Log(), std::vector<std::string>{"ArrowTool drag 30,40"});
}

}  // namespace
}  // namespace tools_test
