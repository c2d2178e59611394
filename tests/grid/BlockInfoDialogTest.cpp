// The block information dialog: its title in the layer's numbering, the
// block's place, size, state and icon, the icon chosen in its box, and a
// typed parameter value that becomes the block's override and redraws
// that block only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/project/AInfoDialog.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ProgramEntry.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/Commands.h"
#include "kit/objects/win.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/grid/GridTestSupport.h"

namespace {

// A grid layer of its own, coloured by a parameter, with pixels for real
// units, that records what it invalidates.
class RecordingGridLayer : public gridtest::PixelLayer<AGridLayer> {
public:
    explicit RecordingGridLayer(ALayerManager* manager) : PixelLayer(nullptr, nullptr, {}, "Grid", manager) {}
    std::int32_t IsColoredByParameter() const override { return 1; }
};

// The dialog as a person works it: the run is the test's.
class PlayedBlockInfo : public AInfoDialog {
public:
    PlayedBlockInfo() : AInfoDialog(nullptr, 0, "FDGrid", AGraphicGrid::kBlockInfoDialog) {}
    // Stands in for the modal loop. The value returned by play acts as the button pressed: the
    // tests return 1 for a confirmed dialog and 0 for a cancelled one, and RunBlockInfo hands that
    // number on. With no play set the dialog counts as cancelled at once.
    int RunModal() override {
        ++runs;
        return play ? play(*this) : 0;
    }
    std::string Area(const std::string& name) {
        std::string text;
        GetAreaText(name, text);
        return text;
    }
    // Writes into the dialog's records directly instead of typing into a field, so word1 has to be
    // set by hand along with the value. A parameter name that matches no row changes nothing and
    // reports nothing, so a misspelt name only shows up in the checks after the run.
    void TypeValue(const std::string& parameter, double value) {
        for (AParameterEntry& row : Records()) {
            if (row.name != parameter) continue;
            row.second = GeneralValue::Real(value);
            row.word1 = 1;
        }
    }
    std::function<int(PlayedBlockInfo&)> play;
    int runs = 0;
};

class BlockInfoDialogTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        RunStartupFunctions();
        layer = std::make_unique<RecordingGridLayer>(&manager);
        auto* k = new AExpression(layer.get(), expr::RealHandler());
        // This formula is K's value in a block that has no override, so an untouched block reads
        // 1.0. The override test relies on that for block (4, 1).
        k->SetText("1");
        layer->AddParameter(AGridLayer::kBlockParameters, "K", "m", expr::RealHandler(), k);
        // Ten columns: 1, 2, 3, 4 wide then 1 each; rows 4, 1 and 4 high.
        layer->SetGraphicGrid(
            gridtest::MakeGrid({0, 1, 3, 6, 10, 11, 12, 13, 14, 15, 16}, {0, 4, 5, 9}, 0, {100, 50}, layer.get())
                .release());
        grid = layer->GetGraphicGrid();
        K = layer->GetParameterExpressionByName(AGridLayer::kBlockParameters, "K");
    }
    void TearDown() override {
        // The parameter expressions were built with a pointer to the layer, so they are deleted
        // while it still exists. The layer in turn goes before the base class tears down what it
        // set up.
        layer->DeleteParameterExpressions();
        layer.reset();
        WindowsTest::TearDown();
    }
    ALayerManager manager;
    std::unique_ptr<RecordingGridLayer> layer;
    // Borrowed: the layer received the grid through release(), so this pointer is good only as
    // long as the layer keeps that grid.
    AGraphicGrid* grid = nullptr;
    AExpression* K = nullptr;
};

// Keys are (column, row) but the title names the row first, so block (3, 2) reads "2, 3".
// Reversing counts from the other end: column 3 of ten becomes 10 + 1 - 3 = 8, and row 1 of three
// becomes 3. Only the title follows the reversal. The distances stay measured from the grid's
// origin, so row 1 keeps VDist 0. For block (3, 2) the column runs from 3 to 6 and the row from 4
// to 5, which puts the centre at 100 + 4.5 and 50 + 4.5.
TEST_F(BlockInfoDialogTest, TheTitleAndFieldsShowTheBlockInTheLayersNumbering) {
    // Gives the first two cases their "Inactive" text; the third looks at block (4, 1), which
    // stays active.
    grid->DeactivateBlock({3, 2});
    const struct {
        const char* name;
        std::int32_t reverseX;
        std::int32_t reverseY;
        ABlockKey block;
        std::vector<std::string> texts;
    } cases[] = {
        {"Unreversed", 0, 0, {3, 2}, {"Information about block 2, 3:", "3", "4", "3", "1", "104.5", "54.5", "3",
                                      "Inactive"}},
        {"ReverseXOnTenColumns", 1, 0, {3, 2}, {"Information about block 2, 8:", "3", "4", "3", "1", "104.5",
                                                "54.5", "3", "Inactive"}},
        {"ReverseYOnThreeRows", 0, 1, {4, 1}, {"Information about block 3, 4:", "6", "0", "4", "4", "108", "52",
                                               "16", "Active"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->SetReverseX(c.reverseX);
        layer->SetReverseY(c.reverseY);
        std::vector<std::string> texts;
        // A new dialog is made for each run. It is not deleted or touched here after RunBlockInfo
        // has had it, so whatever a test wants to check is copied out inside play.
        auto* run = new PlayedBlockInfo;
        run->play = [&](PlayedBlockInfo& shown) {
            for (const char* field : {"Title", "HDist", "VDist", "Width", "Height", "CenterX", "CenterY", "Area",
                                      "Inactive"}) {
                texts.push_back(shown.Area(field));
            }
            return 0;
        };
        EXPECT_EQ(grid->RunBlockInfo(layer.get(), run, c.block), 0);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(BlockInfoDialogTest, TheIconBoxShowsTheBlocksIconAndItsItemsSetIt) {
    // Shown: icon n selects item n - 1, no icon item 11.
    for (const auto& [icon, item] : {std::pair{1, 0}, std::pair{3, 2}, std::pair{10, 9}, std::pair{0, 11}}) {
        grid->SetBlockIcon({2, 2}, icon);
        // No item has the index -1, so a play that did not run cannot pass for a right answer.
        int shown = -1;
        auto* run = new PlayedBlockInfo;
        run->play = [&](PlayedBlockInfo& dialog) {
            shown = dialog.GetComboIndex("Icons");
            return 0;
        };
        grid->RunBlockInfo(layer.get(), run, {2, 2});
        EXPECT_EQ(shown, item) << icon;
    }
    // Chosen and confirmed: item d gives icon d + 1, item 11 none.
    grid->SetBlockIcon({2, 2}, 4);
    // The expected icons run 4, 1, 5, 10, 0 from the starting one. Each differs from the one
    // before, so a choice that was ignored would fail the check.
    for (const auto& [item, icon] : {std::pair{0, 1}, std::pair{4, 5}, std::pair{9, 10}, std::pair{11, 0}}) {
        auto* run = new PlayedBlockInfo;
        // The capture makes a copy of its own because a structured binding cannot be captured by
        // its name before C++20.
        run->play = [item = item](PlayedBlockInfo& dialog) {
            dialog.SelectComboIndex("Icons", item);
            return 1;
        };
        EXPECT_EQ(grid->RunBlockInfo(layer.get(), run, {2, 2}), 1);
        EXPECT_EQ(grid->GetBlockIcon({2, 2}), icon) << item;
    }
    // Cancelled, the icon stays.
    auto* cancelled = new PlayedBlockInfo;
    // The loop above left the block without an icon. If the choice were applied in spite of the 0
    // result, item 2 would show up as icon 3.
    cancelled->play = [](PlayedBlockInfo& dialog) {
        dialog.SelectComboIndex("Icons", 2);
        return 0;
    };
    grid->RunBlockInfo(layer.get(), cancelled, {2, 2});
    EXPECT_EQ(grid->GetBlockIcon({2, 2}), 0);
}

TEST_F(BlockInfoDialogTest, ATypedValueBecomesTheBlocksOverrideAndRedrawsThatBlockOnly) {
    // The two selected blocks tell the search orders apart: with columns outer, (2, 3) comes
    // before (4, 1), while with rows outer (4, 1) would be first. It is also selected first, so
    // the order of selecting would give the wrong block too.
    grid->SelectBlock({4, 1});
    grid->SelectBlock({2, 3});
    layer->fInvalidated.clear();
    // A trial invalidation that records which rectangle belongs to block (2, 3). The list is
    // cleared again so that only the dialog's own redraws are compared with it.
    grid->InvalidateBlock(layer.get(), {2, 3});
    ASSERT_EQ(layer->fInvalidated.size(), 1u);
    const ALocalRect blockRect = layer->fInvalidated[0];
    layer->fInvalidated.clear();
    std::string title;
    auto* run = new PlayedBlockInfo;
    run->play = [&](PlayedBlockInfo& dialog) {
        title = dialog.Area("Title");
        dialog.TypeValue("K", 7.5);
        return 1;
    };
    // Without a block: the first selected, columns outer.
    EXPECT_EQ(grid->RunBlockInfo(layer.get(), run, {}), 1);
    EXPECT_EQ(title, "Information about block 3, 2:");
    GeneralValue value;
    grid->GetBlockValue(value, K, {2, 3}, 1);
    EXPECT_DOUBLE_EQ(value.RealValue(), 7.5);
    EXPECT_EQ(grid->GetValues().IsCellNotOverridden(K, {2, 3}), 0);
    EXPECT_EQ(grid->GetValues().IsCellNotOverridden(K, {4, 1}), 1);
    // The other selected block still gets its value from the formula, so the typed value went to
    // one block and not to the whole selection.
    grid->GetBlockValue(value, K, {4, 1}, 1);
    EXPECT_DOUBLE_EQ(value.RealValue(), 1.0);
    ASSERT_FALSE(layer->fInvalidated.empty());
    // The block may be invalidated more than once, but each rectangle has to be exactly its own. A
    // redraw of the whole layer or of the other selected block fails here.
    for (const ALocalRect& rect : layer->fInvalidated) EXPECT_EQ(rect, blockRect);
}

TEST_F(BlockInfoDialogTest, WithoutABlockAndWithoutASelectionNothingOpens) {
    EXPECT_EQ(grid->ShowBlockInfo(layer.get()), 0);
    EXPECT_EQ(WIN_FindOpen(AGraphicGrid::kBlockInfoDialog), nullptr);
    auto* run = new PlayedBlockInfo;
    // The key (0, 0) means no block, and nothing is selected to take its place.
    EXPECT_EQ(grid->RunBlockInfo(layer.get(), run, {0, 0}), 0);
    // A key beyond the grid counts as none.
    run = new PlayedBlockInfo;
    EXPECT_EQ(grid->RunBlockInfo(layer.get(), run, {11, 1}), 0);
    EXPECT_EQ(WIN_FindOpen(AGraphicGrid::kBlockInfoDialog), nullptr);
    // The menu item does the same.
    layer->DoMenuCommand(cmd::kBlockInformation);
    EXPECT_EQ(WIN_FindOpen(AGraphicGrid::kBlockInfoDialog), nullptr);
}

}  // namespace
