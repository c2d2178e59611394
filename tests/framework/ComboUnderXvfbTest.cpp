// The grouped pop-up of a combo box on a real display: an SDL window under a
// private Xvfb server, right-aligned under the combo box, chosen by a click.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "ListsTestSupport.h"
#include "WindowsUnderXvfb.h"
#include "framework/ACBoxView.h"
#include "kit/backend/SdlBackend.h"
#include "kit/core/keys.h"
#include "kit/draw/MenuLook.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using windows_test::PushButton;

class ComboUnderXvfb : public windows_test::WindowsUnderXvfb {
protected:
    void SetUp() override {
        WindowsUnderXvfb::SetUp();
        if (!Ready()) return;
        dialog = lists_test::OpenListsDialog();
    }
    void TearDown() override {
        lists_test::CloseListsDialog(dialog);
        WindowsUnderXvfb::TearDown();
    }

    lists_test::ListsDialog* dialog = nullptr;
};

void PushEscape(std::uint32_t window) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
}

// What the person does once the pop-up is placed: SDL numbers windows in
// the order they open, so the pop-up is the window after the dialog.  A
// press and a release on its fifth item, and Escape in case they miss.  The
// menu of 30 items is taller than the screen, so it scrolls: its items
// begin below its upper arrow strip.
std::uint32_t gPopUpId = 0;

std::intptr_t ClickFifthItem(kit::Object* menu, int code) {
    const int itemY = kit::menulook::kScrollArrowHeight + 4 * kit::kMenuItemHeight + kit::kMenuItemHeight / 2;
    PushButton(gPopUpId, SDL_MOUSEBUTTONDOWN, kit::kMenuWidth / 2, itemY);
    PushButton(gPopUpId, SDL_MOUSEBUTTONUP, kit::kMenuWidth / 2, itemY);
    PushEscape(gPopUpId);
    return WGT_CallNfyProc(menu, code);
}

class ClickedCBoxView : public ACBoxView {
public:
    using ACBoxView::ACBoxView;
    void BuildPopUp(int pinnedCount) override {
        ACBoxView::BuildPopUp(pinnedCount);
        if (GetGroupedPopUp() != nullptr)
            WIN_SetWgtNfyHandler(GetGroupedPopUp()->GetKitMenu(), kit::kNfyMenuPlace, &ClickFifthItem);
    }
};

AOIWidget* CreateClicked(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new ClickedCBoxView(nextHandler, parent, child);
}

const AWidgetClassRegistrar gClickedClass("ClickedCBox", &CreateClicked);

TEST_F(ComboUnderXvfb, TheGroupedPopUpOpensUnderTheComboAndARealClickChooses) {
    auto* combo = dynamic_cast<ACBoxView*>(dialog->FindChild("Real*ClickedCBox"));
    ASSERT_NE(combo, nullptr);
    for (int i = 1; i <= 30; ++i) combo->AddItem("Item " + std::to_string(i), i, -1);
    const std::uint32_t dialogId = sdl->WindowId(*dialog->GetKitWindow());
    ASSERT_NE(dialogId, 0u);
    gPopUpId = dialogId + 1;
    kit::testing::Click(combo->GetKitWidget());
    kit::testing::Drain();

    EXPECT_EQ(combo->GetChosenLabel(), "Item 5");
    EXPECT_EQ(combo->GetChosenIndex(), 4);
    ASSERT_NE(combo->GetGroupedPopUp(), nullptr);
    // Its right edge meets the combo box's, just below it.
    kit::Point corner{WGT_GetBox(combo->GetKitWidget()).w, WGT_GetBox(combo->GetKitWidget()).h};
    WGT_ConvertWgtToAbs(combo->GetKitWidget(), corner);
    const kit::Point origin = MENU_GetMenuOrigin(combo->GetGroupedPopUp()->GetKitMenu());
    EXPECT_EQ(origin.x + kit::kMenuWidth, corner.x);
    EXPECT_EQ(origin.y, corner.y);
    EXPECT_EQ(kit::testing::PopUps().back().chosenLabel, "Item 5");
}

}  // namespace
