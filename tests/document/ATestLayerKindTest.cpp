// A layer kind written the way a new kind is, in this one file: its class,
// its record and menu rows by name, its stream tag, its values window.
// Registered, it saves and reads back, draws, answers plug-ins, shows its
// menu and a values window that follows its edits without any edit outside
// this file: the seam a new kind stands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XValuesTable.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/AValuesWindowState.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "framework/ACommandHandler.h"
#include "framework/AMenuManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AStream.h"
#include "kit/objects/menu.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

// The key for registering and adding the kind; users see the display name "Marked Points" instead.
constexpr const char* kTypeName = "Marks";

// The kind's own commands: a display item, a command and its values window.
constexpr std::int32_t kFilledMarks = 5901;
// Answered in DoMenuCommand, but without a row in the command table; SetUpMenus enables it
// instead.
constexpr std::int32_t kCountMarks = 5902;
constexpr std::int32_t kMarksWindow = 5903;

// A layer of marked points, drawn as markers, that plug-ins see as data
// points, whose menu row shows the markers filled or not and whose values
// window lists the marks.
class MarksLayer : public ALayer, public XLayerPlugInObjects, public XValuesTable {
public:
    using ALayer::ALayer;
    // Used by the stream factory: the layer starts empty and Read fills it.
    MarksLayer() = default;

    void AddMark(const ARealPoint& point) { fMarks.push_back(point); }
    // Needs at least one mark, since pop_back on an empty vector is undefined. AddMarkCommand
    // keeps to this by undoing only what it added.
    void RemoveLastMark() { fMarks.pop_back(); }
    const std::vector<ARealPoint>& Marks() const { return fMarks; }
    int FillsMarks() const { return fFilled; }
    void SetFillsMarks(int filled) { fFilled = filled; }
    int DrawnMarks() const { return fDrawn; }

    void Write(AStream& stream) override {
        // The base part goes first, then the fill flag, the count, the x and y pairs and the
        // window state. Read takes them in the same order, so a change here needs the same change
        // there.
        ALayer::Write(stream);
        stream.WriteInt(fFilled);
        stream.WriteInt(static_cast<std::int32_t>(fMarks.size()));
        for (const ARealPoint& mark : fMarks) stream.WriteDouble(mark.x).WriteDouble(mark.y);
        fValuesWindow.Write(stream);
    }
    void Read(AStream& stream) override {
        ALayer::Read(stream);
        stream.ReadInt(fFilled);
        std::int32_t count = 0;
        stream.ReadCount(count);
        // Sized before the loop, so that each pair is read straight into its place; marks held
        // earlier are dropped.
        fMarks.assign(static_cast<std::size_t>(count), ARealPoint{});
        for (ARealPoint& mark : fMarks) stream.ReadDouble(mark.x).ReadDouble(mark.y);
        fValuesWindow.Read(stream, stream.GetVersion().DataVersion(), 0);
    }
    // Must equal the tag given to RegisterStreamFactory, or a saved layer would not find its
    // factory.
    AStreamTag StreamTag() const override { return AStreamTag("mrkl"); }

    void DrawContents(const ALocalRect&) override {
        for (const ARealPoint& mark : fMarks) {
            ALocalPoint pixel;
            RealToPixel(mark, pixel);
            DrawMarker(pixel, 5, fFilled);
            // Counts over all draws and is never reset: two marks drawn twice give 4. Tests can
            // therefore ask only for a minimum.
            ++fDrawn;
        }
    }

    std::int32_t CountPlugInObjects(APIEHostContext*, std::int32_t objectKind) override {
        // Other object kinds, such as contours, count as none.
        return objectKind == kPlugInDataPoints ? static_cast<std::int32_t>(fMarks.size()) : 0;
    }
    void* GetPlugInObject(APIEHostContext*, std::int32_t objectKind, std::int32_t index) override {
        if (objectKind != kPlugInDataPoints || index < 0 || index >= static_cast<std::int32_t>(fMarks.size())) {
            return nullptr;
        }
        // The pointer leads into the vector, so it holds only until a mark is added or removed:
        // adding may move the storage.
        return &fMarks[static_cast<std::size_t>(index)];
    }

    // The values window: one row per mark, its x and y.
    AValuesTable DescribeValuesTable(std::intptr_t) override {
        // The row count leaves out the heading, so two marks give 2 rows while the cells run from
        // row 0 to row 2.
        return {.rows = static_cast<std::int32_t>(fMarks.size()), .columns = 2, .kindName = "Mark"};
    }
    // The kind has one values window, so the table number is ignored here and in the other table
    // methods.
    AValuesWindowState& ValuesWindowState(std::intptr_t) override { return fValuesWindow; }
    void GetValuesCellText(std::string& out, std::intptr_t, std::int32_t row, std::int32_t column) override {
        // A cell outside the table falls through all the branches and stays empty.
        out.clear();
        // Row 0 holds the column headings and column 0 the mark numbers; the corner cell is empty.
        if (row == 0) {
            out = column == 1 ? "X" : column == 2 ? "Y" : "";
        } else if (column == 0) {
            out = std::to_string(row);
        } else if (row <= static_cast<std::int32_t>(fMarks.size()) && column <= 2) {
            // Rows count from 1 and the vector from 0: cell (2, 1) is the x of fMarks[1].
            const ARealPoint& mark = fMarks[static_cast<std::size_t>(row - 1)];
            out = std::to_string(column == 1 ? mark.x : mark.y);
        }
    }

private:
    std::vector<ARealPoint> fMarks;
    std::int32_t fFilled = 0;
    // Not written to the stream, so a layer read back starts again at 0.
    int fDrawn = 0;
    AValuesWindowState fValuesWindow;

public:
    // The kind's own commands.
    void SetUpMenus() override {
        ALayer::SetUpMenus();
        // The count command needs a mark to count, and a layer that is not current leaves the item
        // alone, so that it does not overrule the current one.
        if (IsCurrent() != 0) EnableMenuCommand(kCountMarks, !fMarks.empty());
    }
    void DoMenuCommand(std::int32_t number) override {
        // Any non-zero flag turns to 0, and 0 turns to 1. A layer that is not current ignores the
        // command.
        if (IsCurrent() != 0 && number == kFilledMarks) fFilled = fFilled == 0 ? 1 : 0;
        if (IsCurrent() != 0 && number == kCountMarks) counted = static_cast<int>(fMarks.size());
        // The base gets every number, also those handled above. The command for the values window
        // has no branch here and is left to the base.
        ALayer::DoMenuCommand(number);
    }
    int counted = 0;
};

// The factory the record names; AddLayer reaches it through the type name.
ALayer* MakeMarks(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new MarksLayer(next, parent, ALocalPoint{}, type, manager);
}

int Always(ALayer&) { return 1; }
// The cast is unchecked. It holds because this function stands only in the record of MarksLayer.
int Filled(ALayer& layer) { return static_cast<MarksLayer&>(layer).FillsMarks(); }

// The kind's record: what it is, its factory and its menu rows by name.
ALayerTypeInfo& MarksKind() {
    // Built on the first call and kept for the whole run, so every caller gets the address of the
    // same record.
    static ALayerTypeInfo record = [] {
        // The command table answers for the fill item alone, with Always twice and Filled for its
        // check mark. The roles tell how to reach the two interfaces of a MarksLayer without the
        // caller knowing the class. The window command is paired with 0, the same table number the
        // tests pass to ValuesWindowState.
        ALayerTypeInfo kind{.factory = &MakeMarks,
                            .displayName = "Marked Points",
                            .commandTable = MakeCommandTable({
                                AMenuCommandInfo(kFilledMarks, &Always, &Always, &Filled),
                            }),
                            .roles = {.plugInObjects = &layerrole::Of<MarksLayer, XLayerPlugInObjects>,
                                      .valuesWindow = &layerrole::Of<MarksLayer, XValuesTable>},
                            .ownedCommands = {{kFilledMarks, "Filled Marks", cmd::kColorRange, true},
                                              {kCountMarks, "Count Marks", cmd::kGotoPosition},
                                              {kMarksWindow, "Marks Window", cmd::kGotoPosition}},
                            .valuesWindows = {{kMarksWindow, 0}},
                            .parameters = true,
                            .plugInTypeCode = ALayerTypeInfo::kPlugInData,
                            .cellKind = AParameterInfo::kElementKind,
                            .scalable = true};
        return kind;
    }();
    return record;
}

// The variable exists so that its initialiser runs before the tests start; by then a project
// holding such a layer can be read. The lambda returns the XSaveable part of the new layer.
const bool gStreamRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new MarksLayer()); },
                          AStreamTag("mrkl"));
    return true;
}();

class TestLayerKindTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // Done for each test, after the base set-up and with the types member already constructed.
        RegisterLayerType(kTypeName, &MarksKind());
    }

    MarksLayer* AddMarks(AMeshDocument& document) {
        // The cast gives null both when no layer was made and when it is of another class, so the
        // tests check the result before using it.
        auto* layer = dynamic_cast<MarksLayer*>(document.GetLayerManager()->AddLayer("Wells", kTypeName, nullptr));
        if (layer != nullptr) {
            // These coordinates are exact in binary, so the tests can compare them with EXPECT_EQ
            // after a save and a read.
            layer->AddMark({2.0, 3.0});
            layer->AddMark({7.5, 1.25});
        }
        return layer;
    }

    ScopedLayerTypes types;
};

TEST_F(TestLayerKindTest, TheKindRegistersAndAnswersFromItsRecord) {
    ALayerManager manager;
    EXPECT_EQ(manager.GetTypeDisplayName(kTypeName), "Marked Points");
    EXPECT_EQ(manager.TypeNameFromDisplayName("Marked Points"), kTypeName);
    AStringBlock names;
    manager.ListLayerTypeNames(names);
    bool listed = false;
    // The list holds display names, so it is searched for "Marked Points" and not for the type
    // name.
    for (std::int32_t i = 0; i < names.Count(); ++i) listed = listed || names[i] == "Marked Points";
    EXPECT_TRUE(listed);

    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    const ALayerInfo& info = layer->GetLayerInfoConst();
    EXPECT_EQ(info.LayerTypeCode(), ALayerTypeInfo::kPlugInData);
    EXPECT_EQ(info.GetSearchRequest()->searchFor, ALayerTypeInfo::kSearchOther);
    EXPECT_EQ(info.HasContourValues(), 0);
    EXPECT_EQ(info.Kind().cellKind, AParameterInfo::kElementKind);
}

TEST_F(TestLayerKindTest, ALayerOfTheKindSavesAndReadsBack) {
    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    layer->SetFillsMarks(1);
    const std::vector<char> bytes = Save(*document);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    auto* read = dynamic_cast<MarksLayer*>(reopened->GetLayerManager()->FindLayerByName("Wells"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayerInfoConst().GetTypeName(), kTypeName);
    ASSERT_EQ(read->Marks().size(), 2u);
    EXPECT_EQ(read->Marks()[1].x, 7.5);
    EXPECT_EQ(read->Marks()[1].y, 1.25);
    EXPECT_EQ(read->FillsMarks(), 1);
    // Saving the reopened project must give the same bytes, which also catches a field that Read
    // drops or changes and the checks above do not name.
    EXPECT_EQ(Save(*reopened), bytes);
}

TEST_F(TestLayerKindTest, ACurrentLayerOfTheKindDrawsInTheProjectWindow) {
    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    document->GetLayerManager()->SetCurrentLayer(layer);
    layer->SetVisible(1);
    // The area runs from 0 to 14 and from 0 to 12, so both marks, (2, 3) and (7.5, 1.25), lie
    // inside it.
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    document->GetMainWindow()->Show();
    document->GetLayerManager()->InvalidateDrawing();
    // The window paints while its events are handled, so the counter is read only after this.
    kit::testing::Drain();
    EXPECT_GE(layer->DrawnMarks(), 2);
}

TEST_F(TestLayerKindTest, PlugInsSeeItsObjectsAndItsCodes) {
    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    // Plug-ins reach the objects through the role the kind's record names.
    XLayerPlugInObjects* objects = PlugInObjectsOf(layer);
    // The cast matters: the interface is a second base of MarksLayer, so its address can differ
    // from that of the layer.
    ASSERT_EQ(objects, static_cast<XLayerPlugInObjects*>(layer));
    EXPECT_EQ(objects->CountPlugInObjects(nullptr, ALayer::kPlugInDataPoints), 2);
    EXPECT_EQ(objects->CountPlugInObjects(nullptr, ALayer::kPlugInContours), 0);
    const auto* second =
        static_cast<const ARealPoint*>(objects->GetPlugInObject(nullptr, ALayer::kPlugInDataPoints, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->x, 7.5);
    // With two marks the valid indexes are 0 and 1; 2 is the first one past the end.
    EXPECT_EQ(objects->GetPlugInObject(nullptr, ALayer::kPlugInDataPoints, 2), nullptr);
    // A layer type mask of plug-in records finds the kind by its code.
    EXPECT_NE(layer->GetLayerInfoConst().LayerTypeCode() & ALayerTypeInfo::kPlugInData, 0);
    EXPECT_EQ(layer->GetLayerInfoConst().LayerTypeCode() & ALayerTypeInfo::kPlugInGrid, 0);
}

// The owner of a window's commands: the project's current layer sets up the
// menus.
class MarksMenuOwner : public ACommandHandler {
public:
    explicit MarksMenuOwner(ALayerManager& manager) : fManager(manager) {}
    void SetUpMenus() override {
        // With no current layer nothing is enabled. The layer is looked up at each call, so the
        // menus follow a change of layer.
        if (ALayer* current = fManager.GetCurrentLayer()) current->SetUpMenus();
    }

private:
    ALayerManager& fManager;
};

// The menu item of the number in the bar: visible, enabled, checked; a
// failure when the bar lacks it.
struct ItemState {
    bool present = false;
    bool visible = false;
    bool enabled = false;
    bool checked = false;
};

ItemState StateOf(kit::MenuBar* bar, std::int32_t number) {
    int index = -1;
    kit::Menu* menu = MBAR_FindMenuOfId(bar, number, &index);
    if (menu == nullptr) return {};
    // The MENU_Cur calls read the menu's current item, so the menu must first be moved to the
    // index found.
    MENU_GoIndex(menu, index);
    return {true, MENU_CurIsVisible(menu), MENU_CurIsEnabled(menu), MENU_CurIsChecked(menu)};
}

// The kind brings its two items into a menu bar that has neither, shows them
// while its layer is current and hides them under another layer.
TEST_F(TestLayerKindTest, ItsOwnItemsComeInAndShowUnderItsLayersAlone) {
    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    ALayerManager& manager = *document->GetLayerManager();
    ALayer* other = manager.AddLayer("Lake", "Information", nullptr);
    ASSERT_NE(other, nullptr);
    // The library must be open before WIN_Load can find the module and window by name.
    kit::res::OpenLibraryText("MarksMenus",
                              "module MarksMod\n"
                              "menubar MarksBar {\n"
                              "  menu \"View\" {\n"
                              "    item \"Colour Range...\" id 570\n"
                              "    item \"Go to Position...\" id 703\n"
                              "  }\n"
                              "}\n"
                              "window MarksWin box 0 0 200 100 label \"Marks\" menubar MarksBar\n",
                              "marksmenus.dat");
    kit::Window* window = WIN_Load("MarksMod", "MarksWin");
    ASSERT_NE(window, nullptr);
    kit::MenuBar* bar = WIN_GetMenuBar(window);
    MarksMenuOwner owner(manager);
    application->MenuManager().SetMenuBar(bar, &owner, nullptr);
    // The third case hides the items by making the other layer current; the fourth repeats the
    // first to show that they come back.
    const struct {
        int filled;
        bool current;
        bool visible, checked;
    } cases[] = {{0, true, true, false}, {1, true, true, true}, {1, false, false, true}, {0, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filled) + (c.current ? " current" : " under another layer"));
        layer->SetFillsMarks(c.filled);
        // The cast gives both branches of the conditional the type ALayer*.
        manager.SetCurrentLayer(c.current ? static_cast<ALayer*>(layer) : other);
        // The item states are read only after this refresh, which lets the new current layer set
        // up its menus.
        application->MenuManager().RefreshMenus();
        const ItemState display = StateOf(bar, kFilledMarks);
        const ItemState count = StateOf(bar, kCountMarks);
        ASSERT_TRUE(display.present);
        ASSERT_TRUE(count.present);
        EXPECT_EQ(display.visible, c.visible);
        EXPECT_EQ(display.enabled, c.visible);
        EXPECT_EQ(count.visible, c.visible);
        EXPECT_EQ(count.enabled, c.visible);
        // A hidden item's check mark is not compared, so the value in the third case has no
        // effect.
        if (c.visible) {
            EXPECT_EQ(display.checked, c.checked);
        }
    }
    // The items run the kind's commands.
    application->MenuManager().RefreshMenus();
    // The last case left the marks layer current and unfilled. Otherwise the layer would ignore
    // both commands, or the second would clear the flag instead of setting it.
    layer->DoMenuCommand(kCountMarks);
    EXPECT_EQ(layer->counted, 2);
    layer->DoMenuCommand(kFilledMarks);
    EXPECT_EQ(layer->FillsMarks(), 1);
    // The menu manager lets go of the bar while the window and the local owner still exist; the
    // window goes next, and the library it was loaded from last.
    application->MenuManager().ForgetMenuBar(bar);
    WIN_SelfTerminate(window);
    kit::res::CloseLibrary("MarksMenus");
}

// Adds a mark, with undo: the kind's edit, told to the project as every
// edit is.
class AddMarkCommand : public ACommand {
public:
    AddMarkCommand(MarksLayer& layer, ARealPoint mark) : fLayer(layer), fMark(mark) {
        // The layer's next handler is taken to be its document and serves as the command's
        // context.
        ACommandHandler* document = layer.GetNextHandler();
        InitCommand(0, document, true, true, document);
    }
    void DoIt() override { fLayer.AddMark(fMark); }
    // Removes the last mark, not fMark by value. This is right only while undo runs in reverse
    // order, so that the mark added here is still at the end.
    void UndoIt() override { fLayer.RemoveLastMark(); }
    void RedoIt() override { fLayer.AddMark(fMark); }

private:
    MarksLayer& fLayer;
    ARealPoint fMark;
};

// The kind gives its table and its cells; the one values window of every
// kind opens from the kind's menu command, follows each edit with its undo
// and redo, and opens again with a project saved with it open.
TEST_F(TestLayerKindTest, ItsValuesWindowShowsItsMarksAndFollowsItsEdits) {
    AMeshDocument* document = NewProject();
    MarksLayer* layer = AddMarks(*document);
    ASSERT_NE(layer, nullptr);
    document->GetLayerManager()->SetCurrentLayer(layer);
    document->GetMainWindow()->Show();
    // Handles the kit's events, then the application's queued events until none is left, then
    // whatever kit events these caused.
    auto runQueue = [&] {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    };
    // Gives null while no values window is open, since a dynamic_cast of null is null.
    auto windowOf = [](MarksLayer& marks) { return dynamic_cast<ADataValuesWindow*>(marks.ValuesWindowState(0).window); };
    // The layer class has no branch for this number, so the window opens through the base and the
    // record.
    layer->DoMenuCommand(kMarksWindow);
    runQueue();
    ADataValuesWindow* window = windowOf(*layer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), document->GetName() + ": Wells Layer");
    EXPECT_EQ(window->GetRowCount(), 2);
    EXPECT_EQ(window->GetColumnCount(), 2);
    EXPECT_EQ(window->CellText(0, 1), "X");
    EXPECT_EQ(window->CellText(2, 1), std::to_string(7.5));

    (new AddMarkCommand(*layer, {4.0, 9.0}))->Dispatch();
    // The queue is not run between the dispatch and this check, so the window has to follow the
    // edit within the dispatch itself.
    EXPECT_EQ(window->GetRowCount(), 3) << "the new mark's row";
    EXPECT_EQ(window->CellText(3, 2), std::to_string(9.0));
    (new AUndoRedoCommand(document))->Dispatch();
    // The same command class serves both ways: the first one takes the mark back, the next one
    // adds it again.
    EXPECT_EQ(window->GetRowCount(), 2) << "undone";
    (new AUndoRedoCommand(document))->Dispatch();
    EXPECT_EQ(window->GetRowCount(), 3) << "redone";

    // Saved with the window open and three marks, so the stream carries the state of the open
    // window.
    const std::vector<char> bytes = Save(*document);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr);
    // The window is looked for only after the queue has run, as with the first one.
    runQueue();
    auto* read = dynamic_cast<MarksLayer*>(reopened->GetLayerManager()->FindLayerByName("Wells"));
    ASSERT_NE(read, nullptr);
    ADataValuesWindow* again = windowOf(*read);
    ASSERT_NE(again, nullptr) << "the window saved open opens again";
    EXPECT_EQ(again->GetRowCount(), 3);
}

}  // namespace
