/*
 * Tests a combo box wrapper through simulated user clicks and through the calls of the dialog that
 * holds it. The fixture takes the "Kind" combo from the dialog of its base class, and most tests
 * fill it with numbered items and open its pop-up with a scripted answer. Results are read on
 * several sides: the wrapper, the dialog, the kit's own widget and menu, and the notices the
 * dialog collected. Menus are compared as one line of text, so grouping and order show in a single
 * string.
 */
#include "framework/ACBoxView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTestSupport.h"
#include "kit/objects/menu.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/ted.h"

namespace {

using Strings = std::vector<std::string>;

std::string ItemLabel(int i) { return "Item " + std::to_string(i); }

// The labels of a menu, a submenu's items after its head in brackets.
std::string Outline(kit::Menu* menu) {
    std::string text;
    for (int i = 0; i < MENU_GetNumItems(menu); ++i) {
        // The label and submenu calls below read the menu's current item, so it must be moved
        // before each round.
        MENU_GoIndex(menu, i);
        if (!text.empty()) text += ",";
        text += MENU_CurGetLabel(menu);
        if (kit::Menu* sub = MENU_CurGetSubMenu(menu)) text += "[" + Outline(sub) + "]";
    }
    return text;
}

// Both ends count: Items(41, 43) gives "Item 41,Item 42,Item 43".
std::string Items(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += (text.empty() ? "" : ",") + ItemLabel(i);
    return text;
}

class ACBoxViewTest : public lists_test::ListsTest {
protected:
    void SetUp() override {
        // The base comes first, since the lookup of the child needs what it sets up. A failed
        // assertion here keeps the test body from running with a null combo.
        ListsTest::SetUp();
        combo = Child<ACBoxView>("Kind*CBox");
        ASSERT_NE(combo, nullptr);
    }
    void Fill(int count) {
        // Labels and client data count from 1 but indices from 0, so index 22 holds "Item 23" with
        // data 23. A mix-up of index and data therefore shows.
        for (int i = 1; i <= count; ++i) combo->AddItem(ItemLabel(i), i, -1);
    }
    // The user opens the menu and picks an item by label (none: dismisses).
    void Pick(const std::string& label) {
        // The answer is scripted before the click, because the click is what opens the menu that
        // consumes it.
        if (label.empty()) {
            kit::testing::DismissPopUp();
        } else {
            kit::testing::ChoosePopUp(label);
        }
        kit::testing::Click(combo->GetKitWidget());
        kit::testing::Drain();
    }
    ACBoxView* combo = nullptr;
};

// Twenty items are the most that stay ungrouped. With 45, the top level shows 1 to 20, the first
// More holds 21 to 40, and a second More nested inside it holds 41 to 45.
TEST_F(ACBoxViewTest, LongMenusAreGroupedTwentyAtATimeUnderMore) {
    const struct {
        int items;
        std::string outline;  // empty: the menu part opens as it is
    } cases[] = {
        {20, ""},
        {21, Items(1, 20) + ",More[" + ItemLabel(21) + "]"},
        {45, Items(1, 20) + ",More[" + Items(21, 40) + ",More[" + Items(41, 45) + "]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // The cases share one combo, so the items of the case before must go first.
        combo->RemoveAllItems();
        Fill(c.items);
        Pick("");
        APopUpMenu* grouped = combo->GetGroupedPopUp();
        if (c.outline.empty()) {
            EXPECT_EQ(grouped, nullptr);
            ASSERT_FALSE(kit::testing::PopUps().empty());
            EXPECT_EQ(kit::testing::PopUps().back().labels.size(), 20u);
        } else {
            ASSERT_NE(grouped, nullptr);
            EXPECT_EQ(Outline(grouped->GetKitMenu()), c.outline);
        }
    }
}

TEST_F(ACBoxViewTest, AChoiceInsideMoreSelectsTheElementChosen) {
    Fill(45);
    // Item 23 is the third entry of the first More, yet the choice must come back as index 22 of
    // the whole list. Item 44 below sits one level deeper.
    Pick(ItemLabel(23));
    EXPECT_EQ(combo->GetChosenIndex(), 22);
    EXPECT_EQ(combo->GetChosenClientData(), 23);
    EXPECT_EQ(dialog->GetComboLabel("Kind"), ItemLabel(23));
    EXPECT_EQ(dialog->notices, (Strings{"Kind*CBox 172", "Kind*CBox 104"})) << "a user's choice is told";

    Pick(ItemLabel(44));
    EXPECT_EQ(combo->GetChosenIndex(), 43);
    EXPECT_EQ(CBOX_ChosenGetIndex(combo->GetKitWidget()), 43);
}

class PinnedCBoxView : public ACBoxView {
public:
    using ACBoxView::ACBoxView;
    // The last two items stay on the top level, after More. Of 23 items, 21 are left to group: 20
    // shown, and Item 21 alone under More.
    int GetPinnedItemCount() override { return 2; }
};

AOIWidget* CreatePinned(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new PinnedCBoxView(nextHandler, parent, child);
}

// Registered during static initialization, so the class name after the star in "Pinned*PinnedCBox"
// is known before a test asks for that child.
const AWidgetClassRegistrar gPinnedClass("PinnedCBox", &CreatePinned);

TEST_F(ACBoxViewTest, APinnedItemIsChosenAsItsElement) {
    auto* pinned = Child<PinnedCBoxView>("Pinned*PinnedCBox");
    ASSERT_NE(pinned, nullptr);
    for (int i = 1; i <= 23; ++i) pinned->AddItem(ItemLabel(i), i, -1);
    kit::testing::ChoosePopUp(ItemLabel(22));
    kit::testing::Click(pinned->GetKitWidget());
    kit::testing::Drain();
    ASSERT_NE(pinned->GetGroupedPopUp(), nullptr);
    EXPECT_EQ(Outline(pinned->GetGroupedPopUp()->GetKitMenu()),
              Items(1, 20) + ",More[" + ItemLabel(21) + "]," + Items(22, 23));
    EXPECT_EQ(pinned->GetChosenIndex(), 21);
    EXPECT_EQ(pinned->GetChosenClientData(), 22);
}

TEST_F(ACBoxViewTest, TakeChoiceIsNoUserChoice) {
    Fill(3);
    dialog->SelectComboIndex("Kind", 1);
    EXPECT_EQ(dialog->GetComboIndex("Kind"), 1);
    EXPECT_EQ(dialog->GetComboClientData("Kind"), 2);
    // Index 1 is still chosen here, so getting Item 1 back proves that the choice moved.
    dialog->SelectComboLabel("Kind", "no such label");
    EXPECT_EQ(dialog->GetComboLabel("Kind"), ItemLabel(1)) << "a missing label takes the first element";
    dialog->SelectComboIndex("Kind", 7);
    EXPECT_EQ(dialog->GetComboIndex("Kind"), 0);
    EXPECT_TRUE(dialog->notices.empty());

    combo->SelectByClientData(99);
    EXPECT_EQ(dialog->GetComboIndex("Kind"), 0) << "an unknown client value changes nothing";
    combo->SelectByClientData(3);
    EXPECT_EQ(dialog->GetComboLabel("Kind"), ItemLabel(3));
}

TEST_F(ACBoxViewTest, ItemsGoWhereTheyAreAdded) {
    // Position 5 lies past the end of the empty list, so the item is simply appended; -1 appends
    // too. "middle" then goes in at index 1, and "top", added without a position, lands in front.
    combo->AddItem("first", 1, 5);
    combo->AddItem("last", 2, -1);
    combo->AddItem("middle", 3, 1);
    dialog->AddComboItem("Kind", "top", 4);
    EXPECT_EQ(Outline(combo->GetKitMenu()), "top,first,middle,last");
    EXPECT_EQ(combo->GetItemData(3), 2);
    // There are four items, so index 4 is past the end and yields 0.
    EXPECT_EQ(combo->GetItemData(4), 0);
    combo->RemoveItemByData(3);
    dialog->RemoveComboItem("Kind", "top");
    EXPECT_EQ(Outline(combo->GetKitMenu()), "first,last");
    dialog->AddComboSeparator("Kind", 0);
    MENU_GoIndex(combo->GetKitMenu(), 0);
    EXPECT_TRUE(MENU_CurIsSeparator(combo->GetKitMenu()));
    dialog->RemoveAllComboItems("Kind");
    EXPECT_EQ(combo->GetItemCount(), 0);
}

// Two items of one label (two long layer names cut alike): each item of the
// menu keeps its own client data.
TEST_F(ACBoxViewTest, ItemsOfOneLabelKeepTheirOwnData) {
    combo->AddItem("Aquifer...", 1, -1);
    combo->AddItem("Aquifer...", 2, -1);
    kit::Menu* menu = combo->GetKitMenu();
    for (int i = 0; i < 2; ++i) {
        MENU_GoIndex(menu, i);
        EXPECT_EQ(MENU_CurGetClientData(menu), i + 1) << "item " << i;
        EXPECT_EQ(combo->GetItemData(i), i + 1) << "item " << i;
    }
}

TEST_F(ACBoxViewTest, AComboWithAListPartChoosesByClick) {
    auto* typed = Child<ACBoxView>("Typed*CBox");
    ASSERT_NE(typed, nullptr);
    for (int i = 1; i <= 3; ++i) typed->AddItem(ItemLabel(i), i * 10, -1);
    kit::Widget* list = CBOX_GetList(typed->GetKitWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LBOX_GetUsedRows(list), 3);
    // The point lies 5 below the first row's height, inside the second row, hence index 1 and data
    // 20. The cast avoids a narrowing conversion inside the braces.
    kit::testing::Click(list, {.at = kit::Point{20, static_cast<std::int16_t>(kit::kListRowHeight + 5)}});
    kit::testing::Drain();
    EXPECT_EQ(typed->GetChosenIndex(), 1);
    EXPECT_EQ(typed->GetChosenClientData(), 20);
    EXPECT_EQ(TED_GetStr(typed->GetKitTextEditor()), ItemLabel(2));
    EXPECT_EQ(dialog->notices, Strings{"Typed*CBox 172"});
}

}  // namespace
