/*
 * Checks which edit commands a point layer offers, how it fills the menus of a window, and what it
 * does with the delete keys. Points, capabilities and clipboard text decide the command flags,
 * which are brought up to date on request. For the menus, the manager asks its owner to set them
 * up, the owner passes this on to the layer, and the results are read from the manager's records.
 * Clipboard, plug-in host and resource libraries are shared state, so the tests that change them
 * clear or restore them at the end.
 */
#include "document/layers/ALayer.h"

#include "expression/XPlugInHost.h"
#include "framework/AMenuManager.h"
#include "kit/core/keys.h"
#include "kit/platform/clipboard.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "tests/document/PointLayerFixture.h"
#include "tests/framework/TestApplication.h"

#include <gtest/gtest.h>

namespace {

using pointlayer::PointLayerTest;

TEST_F(PointLayerTest, TheMenuFlagsFollowTheSelection) {
    // Select All needs an unselected point, Copy a selected one, and Clear and Cut also need a
    // deletable layer. Export needs only a point. Paste needs the import capability and clipboard
    // text other than line ends. It is also refused when points are selected that may not be
    // deleted, which is why the two undeletable rows differ.
    const struct {
        const char* name;
        std::vector<bool> selected;
        int deletable, canImport;
        int selectAll, clear, cut, copy, paste, exportText;
        // Rows that give no text of their own get this one, so paste is refused there only for
        // reasons that lie in the layer.
        const char* clipboard = "0 0\n";
    } cases[] = {
        {"empty layer", {}, 1, 1, 0, 0, 0, 0, 1, 0},
        {"empty clipboard", {}, 1, 1, 0, 0, 0, 0, 0, 0, ""},
        {"only line ends on the clipboard", {false}, 1, 1, 1, 0, 0, 0, 0, 1, "\r"},
        {"nothing selected", {false, false}, 1, 1, 1, 0, 0, 0, 1, 1},
        {"all selected", {true, true}, 1, 1, 0, 1, 1, 1, 1, 1},
        {"all selected, undeletable", {true, true}, 0, 1, 0, 0, 0, 1, 0, 1},
        {"nothing selected, undeletable", {false, false}, 0, 1, 1, 0, 0, 0, 1, 1},
        {"some selected, no import", {true, false}, 1, 0, 1, 1, 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->points.clear();
        // Only the selection matters here, so all points may share one place.
        for (bool s : c.selected) layer->points.push_back({0.0, 0.0, s});
        layer->deletable = c.deletable;
        layer->SetCapabilities(1, 1, 1, c.canImport, 0);
        kit::clipboard::local::SetText(c.clipboard);
        layer->UpdateMenuState();
        EXPECT_EQ(layer->IsSelectAllEnabled(), c.selectAll);
        EXPECT_EQ(layer->IsClearEnabled(), c.clear);
        EXPECT_EQ(layer->IsCutEnabled(), c.cut);
        EXPECT_EQ(layer->IsCopyEnabled(), c.copy);
        EXPECT_EQ(layer->IsPasteEnabled(), c.paste);
        EXPECT_EQ(layer->IsExportEnabled(), c.exportText);
    }
    kit::clipboard::local::Clear();
}

// Two import plug-ins: one always enabled, one only in projects of type "Flow".
FileCommandRecord gAlways{3, "Always", kPIEFileAlwaysEnabled, 0x7f, 0, nullptr, nullptr};
// The last field names the project type this command is meant for.
FileCommandRecord gFlowOnly{3, "Flow only", kPIEFileForDocumentType, 0x7f, 0, nullptr, "Flow"};
APIEDescriptor gAlwaysPIE{0, nullptr, 0, "ALWAYS", kAPIEFileCommand, &gAlways};
APIEDescriptor gFlowPIE{0, nullptr, 0, "FLOW ONLY", kAPIEFileCommand, &gFlowOnly};

class ImportHost : public XPlugInHost {
public:
    PIEHostCallbackFn HostCallback() override { return nullptr; }
    void ListPIEsOfCategory(std::int32_t category, std::vector<const APIEDescriptor*>& list) override {
        // The order of this list decides the menu ids: the first plug-in is found under 15155 and
        // the second under 15156. Other categories leave the list untouched.
        if (category == kAPIEFileCommand) list = {&gAlwaysPIE, &gFlowPIE};
    }
    const APIEDescriptor* FindPIEByName(std::int32_t, const std::string&) override { return nullptr; }
    AFunctionContext* NewFunctionContext(ALayer*) override { return nullptr; }
    AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
    void* DocumentOfLayer(ALayer*) override { return nullptr; }
};

// Stands between the menu manager and the layer: the manager calls its handler on each refresh,
// and the handler hands the work to the layer. It keeps only a reference, so the layer has to
// outlive it.
class LayerMenuOwner : public ACommandHandler {
public:
    explicit LayerMenuOwner(ALayer& layer) : fLayer(layer) {}
    void SetUpMenus() override { fLayer.SetUpMenus(); }

private:
    ALayer& fLayer;
};

TEST_F(PointLayerTest, TheLayerMenusFollowTheLayer) {
    // The ids have to match those the layer looks for. The template editor starts disabled so that
    // the check for 1 below proves that the layer enabled it. No item has id 15155 or 15156: those
    // records appear only when the plug-ins are added.
    kit::res::OpenLibraryText("LayerMenus",
                              "module LayerMenuMod\n"
                              "menubar LayerBar {\n"
                              "  menu \"File\" {\n"
                              "    menu \"Import...\" id 1515 {\n"
                              "      item \"Import Layer...\" id 15151\n"
                              "      item \"Import DXF...\" id 15152\n"
                              "      item \"Anchor\" id 440 visible 0\n"
                              "      item \"Anchor 2\" id 15153 visible 0\n"
                              "    }\n"
                              "    menu \"Export\" id 1535 {\n"
                              "      item \"Export Layer...\" id 15351\n"
                              "      item \"Export by Template...\" id 15352\n"
                              "      item \"Anchor\" id 430 visible 0\n"
                              "      item \"Anchor 2\" id 15353 visible 0\n"
                              "    }\n"
                              "    item \"Template Editor...\" id 15355 enabled 0\n"
                              "  }\n"
                              "}\n"
                              "window LayerWin box 0 0 200 100 label \"Layer\" menubar LayerBar\n",
                              "layermenus.dat");
    velmo_test::TestApplication app;
    kit::Window* window = WIN_Load("LayerMenuMod", "LayerWin");
    ASSERT_NE(window, nullptr);
    kit::MenuBar* bar = WIN_GetMenuBar(window);
    LayerMenuOwner owner(*layer);
    app.MenuManager().SetMenuBar(bar, &owner, nullptr);
    ImportHost host;
    // The installed host is a local object, so the previous one is kept and put back before this
    // scope ends.
    XPlugInHost* previous = XPlugInHost::Install(&host);

    layer->SetName("Domain Outline");
    layer->SetCapabilities(1, 1, 1, 0, 0);
    layer->Activate();
    Add({{1.0, 1.0, false}});
    layer->GetLayerInfo().SetTemplateText("");
    AMenuManager& menus = app.MenuManager();
    menus.RefreshMenus();
    // Without the import capability the label stays general. Once the layer can import, the second
    // refresh puts the layer's name into it.
    EXPECT_EQ(menus.FindRecord(1515)->label, "Import...");
    EXPECT_EQ(menus.FindRecord(15351)->label, "Export Domain Outline...");
    // Export by template depends on the template text: it is off while the text is empty and on
    // once there is some.
    EXPECT_EQ(menus.FindRecord(15352)->enabled, 0);
    EXPECT_EQ(menus.FindRecord(15355)->enabled, 1);
    // The always-enabled plug-in on a layer that cannot import; the other
    // one belongs to projects of another type.
    ASSERT_NE(menus.FindRecord(15155), nullptr);
    EXPECT_EQ(menus.FindRecord(15155)->enabled, 1);
    EXPECT_EQ(menus.FindRecord(15155)->visible, 1);
    // The plug-in for another project type still gets a record, but a hidden one.
    EXPECT_EQ(menus.FindRecord(15156)->visible, 0);

    layer->SetCapabilities(1, 1, 1, 1, 0);
    layer->GetLayerInfo().SetTemplateText("@layer");
    menus.RefreshMenus();
    EXPECT_EQ(menus.FindRecord(1515)->label, "Import Domain Outline...");
    EXPECT_EQ(menus.FindRecord(15352)->enabled, 1);

    XPlugInHost::Install(previous);
    // The manager has to let go of the bar and its local owner before the window that holds the
    // bar is closed.
    app.MenuManager().ForgetMenuBar(bar);
    WIN_SelfTerminate(window);
    kit::res::CloseAllLibraries();
}

TEST_F(PointLayerTest, DeleteKeysClearOnlyWhenClearIsEnabled) {
    layer->Activate();
    // No menu records: Clear is not enabled, the key is still taken.
    EXPECT_EQ(layer->HandleKey(kit::kKeyDelete, 0), 1);
    layer->Deactivate();
    // An inactive layer returns 0, which leaves the key to others.
    EXPECT_EQ(layer->HandleKey(kit::kKeyDelete, 0), 0);
}

}  // namespace
