// Every layer kind of the program shows the same menus whichever layer was
// current before it: a kind's items show under the kind alone, and what one
// kind shows or hides never lingers under the next.  A kind written in this
// file alone ("Wells", with a display item and a command of its own) joins
// the program's menus without an edit anywhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AMenuManager.h"
#include "framework/AWindow.h"
#include "framework/ProgramEntry.h"
#include "kit/objects/menu.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

using projecttest::ProjectTest;

// What a person sees of one menu: its visible items in order with their
// labels, enabled and checked states, the visible separators, and the
// visible submenus' items indented.
void ShowMenu(kit::Menu* menu, const std::string& indent, std::ostringstream& out) {
    const int count = MENU_GetNumItems(menu);
    for (int i = 0; i < count; ++i) {
        MENU_GoIndex(menu, i);
        if (!MENU_CurIsVisible(menu)) continue;
        if (MENU_CurIsSeparator(menu)) {
            out << indent << "----\n";
            continue;
        }
        out << indent << MENU_CurGetId(menu) << " " << MENU_CurGetLabel(menu)
            << (MENU_CurIsEnabled(menu) ? "" : " (disabled)") << (MENU_CurIsChecked(menu) ? " (checked)" : "")
            << "\n";
        if (kit::Menu* sub = MENU_CurGetSubMenu(menu)) {
            ShowMenu(sub, indent + "  ", out);
            MENU_GoIndex(menu, i);
        }
    }
}

// The menu bar as a person sees it once the menus were brought up to date.
std::string MenuState(AApplication& application) {
    AMenuManager& menus = application.MenuManager();
    menus.RefreshMenus();
    std::ostringstream out;
    kit::MenuBar* bar = menus.GetMenuBar();
    for (int i = 0; bar != nullptr && i < MBAR_GetNumMenus(bar); ++i) ShowMenu(MBAR_GetNthMenu(bar, i), "", out);
    return out.str();
}

// --- The "Wells" kind: its commands, its class and its record ---

constexpr std::int32_t kWellIcons = 5911;
constexpr std::int32_t kWellInformation = 5912;

class WellsLayer : public ALayer {
public:
    using ALayer::ALayer;
    void SetUpMenus() override {
        ALayer::SetUpMenus();
        if (IsCurrent() != 0) EnableMenuCommand(kWellInformation, true);
    }
    void DoMenuCommand(std::int32_t number) override {
        if (IsCurrent() != 0 && number == kWellIcons) iconsShown = !iconsShown;
        if (IsCurrent() != 0 && number == kWellInformation) ++informationShown;
        ALayer::DoMenuCommand(number);
    }
    bool iconsShown = true;
    int informationShown = 0;
};

int Always(ALayer&) { return 1; }
int IconsShown(ALayer& layer) { return static_cast<WellsLayer&>(layer).iconsShown ? 1 : 0; }

ALayerTypeInfo& WellsKind() {
    static ALayerTypeInfo record{
        .factory = [](ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager)
            -> ALayer* { return new WellsLayer(next, parent, ALocalPoint{}, type, manager); },
        .displayName = "Wells",
        .commandTable = MakeCommandTable({AMenuCommandInfo(kWellIcons, &Always, &Always, &IconsShown)}),
        .ownedCommands = {{kWellIcons, "Well Icons", cmd::kColorRange, true},
                          {kWellInformation, "Well Information...", cmd::kGotoPosition}},
        .parameters = true};
    return record;
}

class LayerKindMenusTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        RunStartupFunctions();
        RegisterLayerType("Wells", &WellsKind());
        project = NewProject();
        ALayerManager* layers = project->GetLayerManager();
        for (const auto& [type, record] : LayerTypes()) {
            if (record->factory == nullptr || !record->selectable) continue;
            ALayer* layer = layers->AddLayer("Kind " + type, type, nullptr);
            ASSERT_NE(layer, nullptr) << type;
            kinds.emplace_back(type, layer);
        }
        ASSERT_GE(kinds.size(), 8u);
        project->GetMainWindow()->Show();
        kit::testing::Drain();
    }

    // The menus with the layer current, after the other one was.
    std::string MenusOf(ALayer* layer, ALayer* before) {
        ALayerManager* layers = project->GetLayerManager();
        layers->SetCurrentLayer(before);
        MenuState(*application);
        layers->SetCurrentLayer(layer);
        return MenuState(*application);
    }

    ScopedLayerTypes types;
    AMeshDocument* project = nullptr;
    std::vector<std::pair<std::string, ALayer*>> kinds;
};

TEST_F(LayerKindMenusTest, AKindsMenusDoNotDependOnTheLayerBefore) {
    std::ofstream dump;
    if (const char* path = std::getenv("VELMO_DUMP_KIND_MENUS")) dump.open(path);
    for (const auto& [type, layer] : kinds) {
        SCOPED_TRACE(type);
        const std::string alone = MenusOf(layer, layer);
        if (dump) dump << "== " << type << "\n" << alone;
        for (const auto& [otherType, other] : kinds) {
            const std::string after = MenusOf(layer, other);
            if (dump && after != alone) dump << "-- " << type << " after " << otherType << "\n" << after;
            EXPECT_EQ(after, alone) << "after " << otherType;
        }
    }
}

// The kind's two items show under its layers and under no other kind's,
// and act on the layer.
TEST_F(LayerKindMenusTest, AKindsOwnItemsShowUnderItsLayersAlone) {
    WellsLayer* wells = nullptr;
    for (const auto& [type, layer] : kinds) {
        SCOPED_TRACE(type);
        const std::string menus = MenusOf(layer, layer);
        const bool own = type == "Wells";
        EXPECT_EQ(menus.find(std::to_string(kWellIcons) + " Well Icons (checked)\n") != std::string::npos, own);
        EXPECT_EQ(menus.find(std::to_string(kWellInformation) + " Well Information...\n") != std::string::npos, own);
        if (own) wells = dynamic_cast<WellsLayer*>(layer);
    }
    ASSERT_NE(wells, nullptr);
    project->GetLayerManager()->SetCurrentLayer(wells);
    MenuState(*application);
    wells->DoMenuCommand(kWellIcons);
    wells->DoMenuCommand(kWellInformation);
    EXPECT_FALSE(wells->iconsShown);
    EXPECT_EQ(wells->informationShown, 1);
    EXPECT_NE(MenuState(*application).find(std::to_string(kWellIcons) + " Well Icons\n"), std::string::npos);
}

}  // namespace
