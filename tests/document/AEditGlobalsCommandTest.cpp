// The rows of the global-variables dialog: inserting, removing, unique
// names and the names each row had when the dialog opened.
#include "document/AEditGlobalsCommand.h"

#include "document/AGlobalVariablesList.h"
#include "framework/ADialogBox.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "kit/widgets/lbox.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class EditGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        command_.OpenDialog();
    }
    void TearDown() override {
        command_.CloseDialog();
        kit::res::CloseAllLibraries();
        kit::testing::Reset();
    }
    AGlobalVariablesList& List() { return *command_.List(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int row = 1; row <= List().CountRows(); ++row) names.push_back(List().CellText(1, row));
        return names;
    }
    bool RemoveEnabled() {
        kit::Widget* button = kit::testing::FindChild(command_.Dialog()->GetKitWindow(), "Remove*TButton");
        return button != nullptr && WGT_IsEnabled(button);
    }
    void GoRow(int row) { LBOX_GoColRow(List().GetKitWidget(), 1, row); }

    AEditGlobalsCommand command_{nullptr, nullptr};
};

TEST_F(EditGlobalsTest, InsertedRowsGetNumberedNamesAndFreshRows) {
    EXPECT_FALSE(RemoveEnabled());
    for (int i = 0; i < 3; ++i) command_.InsertRow();
    EXPECT_EQ(Names(), (std::vector<std::string>{"New Variable", "New Variable1", "New Variable2"}));
    EXPECT_EQ(List().CellText(2, 2), "Real");
    EXPECT_EQ(List().CellText(3, 2), "0");
    EXPECT_EQ(List().CellText(4, 2), "No Layer");
    EXPECT_EQ(command_.OpeningNames(), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(RemoveEnabled());
}

TEST_F(EditGlobalsTest, ANameEqualToAnotherButForCaseGetsANumber) {
    command_.InsertRow();
    command_.InsertRow();
    List().SetCellText(1, 1, "Depth");
    List().SetCellText(1, 2, "DEPTH");
    EXPECT_EQ(List().CellText(1, 2), "DEPTH1");
    List().SetCellText(1, 2, "depth9");
    EXPECT_EQ(List().CellText(1, 2), "depth9") << "a free name stays";
    List().SetCellText(1, 1, "DEPTH9");
    EXPECT_EQ(List().CellText(1, 1), "DEPTH10");
    // A row keeps its own name when set again.
    List().SetCellText(1, 1, "DEPTH10");
    EXPECT_EQ(List().CellText(1, 1), "DEPTH10");
}

TEST_F(EditGlobalsTest, UniqueNamesCountTheTrailingNumberUp) {
    const std::set<std::string> used{"A", "A1", "9", "x99999999999999999999"};
    auto inUse = [&](const std::string& n) { return used.contains(n); };
    const std::pair<std::string, std::string> cases[] = {
        {"B", "B"}, {"A", "A2"}, {"9", "91"}, {"A1", "A2"}, {"x99999999999999999999", "x1000000000000000000"}};
    for (const auto& [name, unique] : cases) EXPECT_EQ(AGlobalVariablesList::UniqueName(name, inUse), unique) << name;
}

TEST_F(EditGlobalsTest, RemovingKeepsOneOpeningNamePerRow) {
    for (int i = 0; i < 3; ++i) command_.InsertRow();
    GoRow(2);
    command_.RemoveRow();
    EXPECT_EQ(Names(), (std::vector<std::string>{"New Variable", "New Variable2"}));
    EXPECT_EQ(command_.OpeningNames().size(), 2u);
    EXPECT_TRUE(command_.RemovedNames().empty()) << "a row added in the dialog was no variable";
    EXPECT_EQ(LBOX_CurQueryCell(List().GetKitWidget()).row, 1);
    command_.RemoveRow();
    command_.RemoveRow();
    EXPECT_EQ(List().CountRows(), 0);
    EXPECT_FALSE(RemoveEnabled());
}

TEST_F(EditGlobalsTest, OnlyNamesAndValuesAreEditedInPlace) {
    command_.InsertRow();
    const struct {
        int column, row;
        int editable;
    } cases[] = {{1, 1, 1}, {2, 1, 0}, {3, 1, 1}, {4, 1, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(List().IsCellEditable(kit::Cell{static_cast<std::int16_t>(c.column), static_cast<std::int16_t>(c.row)}), c.editable) << c.column << "," << c.row;
    }
    EXPECT_TRUE(List().IsTextColumn(1));
    EXPECT_FALSE(List().IsTextColumn(3));
}

}  // namespace
