// The group layer: its type record, command table and stream body.
#include "document/layers/AGroupLayer.h"

#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/LayerTypeRegistry.h"
#include "tests/document/LayerManagerFixture.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/framework/base/StreamTestSupport.h"

#include "framework/AMenuManager.h"
#include "kit/objects/menu.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "tests/framework/TestApplication.h"
#include "tests/support/ScopedLayerTypes.h"

#include <gtest/gtest.h>

namespace {

using layertest::LayerManagerTest;

// Nothing but the type name ties the layer to its class here, so the cast checks what the name
// "Group" creates. The assertion also stops the test before a null pointer is dereferenced.
TEST_F(LayerManagerTest, AGroupOwnsNoCommandsAndIsNeverHit) {
    Add({"G"}, "Group");
    ALayer* group = manager.FindLayerByName("G");
    ASSERT_NE(dynamic_cast<AGroupLayer*>(group), nullptr);
    EXPECT_EQ(group->CanExport(), 0);
    EXPECT_EQ(group->CanCopy(), 0);
    EXPECT_EQ(group->CanImport(), 0);
    EXPECT_EQ(group->CanImportDXF(), 0);
    EXPECT_EQ(group->IsColoringAvailable(), 0);
    EXPECT_EQ(manager.GetTypeDisplayName("Group"), "Group");
    EXPECT_FALSE(LayerKind("Group").parameters);
    EXPECT_FALSE(LayerKind("Group").valueSource);

    // A group owns no commands and carries no table of its own: what the
    // kinds own is hidden under it as under any other kind's layer.
    EXPECT_FALSE(manager.HasTypeCommandTable("Group"));
    EXPECT_TRUE(LayerKind("Group").ownedCommands.empty());

    // Nothing of a group is ever hit, so nothing of it is selected.
    XSelectionHandler* owner = nullptr;
    // Part and kind start at 7 and 3, and owner at null, so the results below prove that HitTest
    // wrote all three. The group still names itself as owner; part 0 and kind 0 tell that nothing
    // was hit.
    ASelectionPart part = 7;
    int kind = 3;
    group->HitTest(group, ALocalPoint{1, 1}, 0, owner, part, kind);
    EXPECT_EQ(owner, static_cast<XSelectionHandler*>(group));
    EXPECT_EQ(part, 0);
    EXPECT_EQ(kind, 0);
}

// The owner of a window's commands whose current layer is a group: the
// commands start shown, enabled and checked, as another kind left them.
class GroupMenuOwner : public ACommandHandler {
public:
    GroupMenuOwner(ALayer& layer, const ALayerManager& manager) : fLayer(layer), fManager(manager) {}
    // The order matters: the loop first puts both commands in the state an earlier layer would
    // leave, then the two calls decide what the group shows. With the loop last, 501 and 551 would
    // be visible again whatever the calls had done.
    void SetUpMenus() override {
        for (int number : {501, 551}) {
            SetMenuCommandVisible(number, true);
            EnableMenuCommand(number, true);
            SetMenuCommandChecked(number, true);
        }
        SetUpTypeMenuCommands(fLayer, fManager);
        fLayer.ShowOwnedCommands();
    }

private:
    ALayer& fLayer;
    const ALayerManager& fManager;
};

TEST_F(LayerManagerTest, ACurrentGroupHidesCommandsThatTheLayerBeforeShowed) {
    // The kind that showed them owns them.
    ScopedLayerTypes types;
    // The registry is handed the address of this record, so it is static and stays valid after the
    // test body returns.
    static ALayerTypeInfo smoothing{.displayName = "Smoothing",
                                    .ownedCommands = {{.command = 501}, {.command = 551}}};
    RegisterLayerType("Smoothing", &smoothing);
    Add({"G"}, "Group");
    // The ids 501 and 551 tie these items to the commands that Smoothing owns; 700 is not among
    // them.
    kit::res::OpenLibraryText("GroupMenus",
                              "module GroupMod\n"
                              "menubar GroupBar {\n"
                              "  menu \"Layer\" {\n"
                              "    item \"Smooth\" id 501 checkmode 1\n"
                              "    item \"Refine\" id 551 checkmode 1\n"
                              "    item \"Other\" id 700\n"
                              "  }\n"
                              "}\n"
                              "window GroupWin box 0 0 200 100 label \"Group\" menubar GroupBar\n",
                              "groupmenus.dat");
    velmo_test::TestApplication app;
    kit::Window* window = WIN_Load("GroupMod", "GroupWin");
    ASSERT_NE(window, nullptr);
    kit::MenuBar* bar = WIN_GetMenuBar(window);
    GroupMenuOwner owner(*manager.FindLayerByName("G"), manager);
    app.MenuManager().SetMenuBar(bar, &owner, nullptr);
    app.MenuManager().RefreshMenus();
    for (int number : {501, 551}) {
        // The lookup writes the item's position into index. MENU_GoIndex then makes that item
        // current, and MENU_CurIsVisible reports on the current item.
        int index = -1;
        kit::Menu* menu = MBAR_FindMenuOfId(bar, number, &index);
        ASSERT_NE(menu, nullptr);
        MENU_GoIndex(menu, index);
        EXPECT_FALSE(MENU_CurIsVisible(menu)) << number;
    }
    // The manager lets go of the bar before its window is ended. Owner, declared after app, is
    // also destroyed before it, so the link must not outlast this point.
    app.MenuManager().ForgetMenuBar(bar);
    WIN_SelfTerminate(window);
    kit::res::CloseAllLibraries();
}

TEST(AGroupLayerStreamTest, TheGroupFlagIsStoredFromVersion77) {
    // Before 77 a group's body is the plain layer body.
    for (const char* version : {"76", "77", "82"}) {
        const bool old = std::string(version) == "76";
        AGroupLayer group;
        ALayer plain;
        group.GetLayerInfo().SetGroupFlag(1);
        MemoryFile file;
        // The number 4321 follows the object as a marker: it reads back correctly only if
        // ReadObject consumes exactly the bytes that WriteObject produced.
        streamtest::WriteThrough(file, 0, [&](AStream& out) {
            if (old) {
                WriteObject(out, plain);
            } else {
                WriteObject(out, group);
            }
            out.WriteInt(4321);
        });
        // The file starts with its version as two digits, so overwriting them makes the reader
        // treat the body as that version's.
        file.bytes.replace(0, 2, version);
        AGroupLayer read;
        // The flag is set beforehand so that the 0 expected for version 76 shows that reading
        // clears it, not that it was never touched.
        read.GetLayerInfo().SetGroupFlag(1);
        std::int32_t after = 0;
        streamtest::ReadThrough(file, 0, [&](AStream& in) {
            ReadObject(in, read);
            in.ReadInt(after);
        });
        EXPECT_EQ(read.GetLayerInfoConst().GetGroupFlag(), old ? 0 : 1) << version;
        EXPECT_EQ(after, 4321) << version;
    }
    EXPECT_EQ(AGroupLayer().StreamTag(), AStreamTag("grpl"));
}

}  // namespace
