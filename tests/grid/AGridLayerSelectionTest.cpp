// The grid layer as the selection tool meets it: what a press finds while
// the frame is locked or not, the whole-grid drag and the handle stretch
// with undo, and the grid cut from a layer and pasted into another.
#include "grid/AGridLayer.h"

#include "document/commands/AClearCommand.h"
#include "document/layers/ADragSelectInfo.h"
#include "grid/AGridDragInformation.h"
#include "grid/AGridStretchInformation.h"
#include "tests/grid/GridProjectFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

// Plays the selection tool against a grid layer. Screen points go through the hit test, whose part
// and code make a drag record, and that record is then used to accept, carry out and undo a move.
// What a press finds depends on the grid's state: Select leaves the frame unlocked, so it can be
// dragged and stretched, while Mark locks it and presses reach the blocks. The later tests follow
// the grid itself as it leaves a layer by cut or clear and comes back by paste or undo.
class GridSelectionTest : public gridtest::GridProjectTest {
protected:
    struct Hit {
        XSelectionHandler* owner = nullptr;
        ASelectionPart part = 0;
        // Starting at -1 means that a code of 0 in a test was written by HitTest.
        int code = -1;
    };
    Hit Classify(ALocalPoint point, int kind) {
        Hit hit;
        layer->HitTest(layer, point, kind, hit.owner, hit.part, hit.code);
        return hit;
    }
    // The drag record the layer makes for what a drag from the point finds.
    std::unique_ptr<ADragSelectInfo> DragRecord(ALocalPoint point) {
        const Hit hit = Classify(point, XSelectionHandler::kArrowDrag);
        // The layer hands over a new record that the caller must delete. The pointer is empty when
        // the layer makes none.
        return std::unique_ptr<ADragSelectInfo>(layer->NewDragInfo(layer, hit.part, hit.code, point));
    }
    // A second grid layer of the project.
    AGridLayer* AddGridLayer(const std::string& name) {
        ALayerManager* manager = document->GetLayerManager();
        // The name goes between the quotes as it is, so it must not contain a quote itself.
        manager->AddLayersFromText("Layer:\r\n{\r\n\tName: \"" + name + "\"\r\n\tType: \"Grid\"\r\n}\r\n", nullptr);
        // Gives null when the layer is not found or is of another type, so callers check it before
        // use.
        return dynamic_cast<AGridLayer*>(manager->FindLayerByName(name));
    }
};

TEST_F(GridSelectionTest, APressFindsDragsAndStretchesOnlyWhileTheFrameIsUnlocked) {
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 7, 20});
    grid->Select(nullptr);
    const ALocalRect f = Frame();
    const std::int32_t middle = f.y + f.height / 2;
    // The band is just inside the frame, and half way up keeps the point away from the corner
    // handles, which are hit 2 pixels outside the corners.
    const ALocalPoint band{f.x + 3, middle};
    const ALocalPoint topLeft{f.x - 2, f.y - 2};
    const ALocalPoint topRight{f.x + f.width + 2, f.y - 2};
    const ALocalPoint inside = Pixel(15.0, 12.0);

    // Unlocked.
    Hit hit = Classify(band, XSelectionHandler::kArrowDrag);
    EXPECT_EQ(hit.owner, static_cast<XSelectionHandler*>(layer));
    EXPECT_EQ(hit.code, AGraphicGrid::kHitFrameBand);
    EXPECT_NE(dynamic_cast<AGridDragInformation*>(DragRecord(band).get()), nullptr);
    for (const ALocalPoint handle : {topLeft, topRight}) {
        hit = Classify(handle, XSelectionHandler::kArrowDrag);
        EXPECT_TRUE(AGraphicGrid::IsHandleCode(hit.code)) << hit.code;
        EXPECT_NE(dynamic_cast<AGridStretchInformation*>(DragRecord(handle).get()), nullptr);
    }
    EXPECT_EQ(AGridStretchInformation::StretchKindOf(Classify(topLeft, 2).code), 2);
    EXPECT_EQ(AGridStretchInformation::StretchKindOf(Classify(topRight, 2).code), 4);
    // While unlocked the layer answers for the grid as a whole; once locked, the grid takes over
    // to select its own blocks.
    EXPECT_EQ(layer->GetEffectiveHandler(), static_cast<XSelectionHandler*>(layer));
    EXPECT_EQ(layer->GetCursor(layer, 0, AGraphicGrid::kHitFrameBand).name, "crMoveGridCursor");
    EXPECT_EQ(layer->GetCursor(layer, 0, AGridLayer::kHitMovingGrid).name, "crMovingGridCursor");
    EXPECT_EQ(layer->GetCursor(layer, 0, AGraphicGrid::kHitHandle).name, "crAboveNodeCursor");

    // Locked: no band, no handles; a press inside selects a block.
    grid->Mark(nullptr);
    EXPECT_EQ(layer->GetEffectiveHandler(), static_cast<XSelectionHandler*>(grid));
    for (const int kind : {0, 2, 3, 6, 9}) {
        SCOPED_TRACE(kind);
        hit = Classify(topLeft, kind);
        EXPECT_EQ(hit.code, 0);
    }
    hit = Classify(topLeft, XSelectionHandler::kArrowDrag);
    EXPECT_EQ(hit.part, 0);
    // Even when handed a handle code directly, the layer makes no record while the frame is
    // locked.
    EXPECT_EQ(layer->NewDragInfo(layer, PartOfObject(grid), AGraphicGrid::kHitHandle, topLeft), nullptr);
    EXPECT_EQ(Classify(band, XSelectionHandler::kArrowDrag).code, 0);
    hit = Classify(inside, XSelectionHandler::kArrowClick);
    EXPECT_EQ(hit.owner, static_cast<XSelectionHandler*>(grid));
    // The hit code of a press on a block is the block packed into one word, unpacked here to
    // column 2, row 2.
    EXPECT_EQ(AGraphicGrid::BlockOfWord(hit.code), (ABlockKey{2, 2}));
}

TEST_F(GridSelectionTest, ARowLineShowsTheCursorOfItsTurnedDirection) {
    // Turned about its origin, the grid stays on the positive side.
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10, 20}, {30.0, 5.0});
    grid->Select(nullptr);
    for (const double degrees : {0.0, 90.0}) {
        SCOPED_TRACE(degrees);
        grid->SetAngle(degrees * std::numbers::pi / 180.0);
        // Before turning, y = 15 is the inner row line (origin 5 plus 10), and x = 45 is the
        // middle of the second column, away from any column line.
        const ARealPoint world = grid->GridToWorld({45.0, 15.0});
        const ALocalPoint onRow = Pixel(world.x, world.y);
        const Hit hit = Classify(onRow, XSelectionHandler::kPointerMoved);
        EXPECT_EQ(hit.code, AGraphicGrid::kHitRowLine);
        // After a quarter turn the row line stands upright on the screen, so the cursor has to
        // follow the angle and not the kind of line.
        EXPECT_EQ(layer->GetCursor(layer, hit.part, hit.code).name,
                  degrees == 0.0 ? "crMoveHLineCursor" : "crMoveVLineCursor");
    }
}

TEST_F(GridSelectionTest, TheWholeGridDragsByTheBandAndUndoPutsItBackBitForBit) {
    // Neither 0.1 nor 0.7 is exact in binary, so adding an offset and taking it away again need
    // not return the same bits.
    AGraphicGrid* grid = Give({0, 10, 20, 30}, {0, 7, 20}, {0.1, 0.7});
    grid->SetAngle(0.3);
    grid->Select(nullptr);
    const AGraphicGrid::AShape before = grid->GetShape();
    const ALocalRect f = Frame();
    // The band point is found on the unturned frame and then turned with the grid to where it
    // shows on the screen.
    const ALocalPoint band = grid->GridScreenToScreen(layer, {f.x + 2, f.y + f.height / 2});
    std::unique_ptr<ADragSelectInfo> record = DragRecord(band);
    ASSERT_NE(dynamic_cast<AGridDragInformation*>(record.get()), nullptr);
    const ALocalPoint offset{17, -9};
    ARealPoint real;
    // A move takes the offset both in pixels and in real units, so the two must describe the same
    // shift.
    layer->GetScaleManager()->PixelDeltaToReal(offset, real);
    ASSERT_EQ(layer->AcceptMove(layer, record.get(), offset), 1);
    layer->MoveBy(layer, record.get(), offset, real, 0);
    EXPECT_DOUBLE_EQ(grid->GetExtent().x, 0.1 + real.x);
    EXPECT_DOUBLE_EQ(grid->GetExtent().y, 0.7 + real.y);
    EXPECT_EQ(grid->ColumnLines(), before.columns) << "the lines go with the origin";
    // The last argument 1 marks an undo. The exact comparisons below demand the saved origin, not
    // one recomputed from the negated offset.
    layer->MoveBy(layer, record.get(), {-offset.x, -offset.y}, {-real.x, -real.y}, 1);
    EXPECT_EQ(grid->GetExtent().x, before.extent.x);
    EXPECT_EQ(grid->GetExtent().y, before.extent.y);
    // The same record serves for the redo, with the last argument back at 0.
    layer->MoveBy(layer, record.get(), offset, real, 0);
    EXPECT_DOUBLE_EQ(grid->GetExtent().x, 0.1 + real.x);
}

TEST_F(GridSelectionTest, AStretchByTheRightHandleKeepsTheValuesOfTheBlocksThatRemain) {
    AGraphicGrid* grid = Give({0, 10, 20, 30, 40}, {0, 10, 20});
    AExpression* head = AddParameter("Head", "0", AGridLayer::kBlockParameters);
    const GeneralValue seven = GeneralValue::Real(7.0);
    // Blocks (1, 1) and (2, 2) survive the stretch and (4, 1) does not, so both keeping and
    // restoring are tested.
    Override(head, {1, 1}, seven);
    Override(head, {2, 2}, GeneralValue::Real(8.0));
    Override(head, {4, 1}, GeneralValue::Real(9.0));
    grid->DeactivateBlock({2, 1});
    grid->SetBlockIcon({1, 2}, 3);
    grid->Select(nullptr);
    const AGraphicGrid::AShape before = grid->GetShape();
    // The top-right handle (y grows upwards) pulled left to x = 25.
    const ALocalRect f = Frame();
    const ALocalPoint handle{f.x + f.width + 2, f.y - 2};
    std::unique_ptr<ADragSelectInfo> record = DragRecord(handle);
    ASSERT_NE(dynamic_cast<AGridStretchInformation*>(record.get()), nullptr);
    // The difference of two converted points gives the pixel distance whatever the position of the
    // view.
    const ALocalPoint offset{Pixel(25.0, 0.0).x - Pixel(40.0, 0.0).x, 0};
    ASSERT_EQ(layer->AcceptMove(layer, record.get(), offset), 1);
    layer->MoveBy(layer, record.get(), offset, {}, 0);
    // A whole number of pixels rarely hits 25 exactly, hence the tolerance. The height is compared
    // exactly because the vertical offset is 0.
    EXPECT_NEAR(grid->GetExtent().width, 25.0, 1.0);
    EXPECT_EQ(grid->GetExtent().height, 20.0);
    // The lines at 10 and 20 stay and the edge near 25 closes a narrower third column; the old
    // fourth column is gone.
    ASSERT_EQ(grid->NumColumns(), 3);
    GeneralValue value;
    grid->GetBlockValue(value, head, {1, 1}, 1);
    EXPECT_EQ(value.RealValue(), 7.0);
    grid->GetBlockValue(value, head, {2, 2}, 1);
    EXPECT_EQ(value.RealValue(), 8.0);
    EXPECT_EQ(grid->IsBlockActive({2, 1}), 0);
    EXPECT_EQ(grid->IsBlockActive({1, 1}), 1);
    EXPECT_EQ(grid->GetBlockIcon({1, 2}), 3);
    // Undo: the old extent, lines and tables.
    layer->MoveBy(layer, record.get(), {-offset.x, 0}, {}, 1);
    EXPECT_EQ(grid->GetExtent().width, before.extent.width);
    EXPECT_EQ(grid->ColumnLines(), before.columns);
    ASSERT_EQ(grid->NumColumns(), 4);
    // This value was not in the three-column grid, so undo can only get it from what the record
    // kept.
    grid->GetBlockValue(value, head, {4, 1}, 1);
    EXPECT_EQ(value.RealValue(), 9.0);
    // Block (3, 1) never had an override and again follows the formula, 0.
    grid->GetBlockValue(value, head, {3, 1}, 1);
    EXPECT_EQ(value.RealValue(), 0.0);
    EXPECT_EQ(grid->IsBlockActive({2, 1}), 0);
    // A stretch that folds the grid flat or turns it over is refused.
    std::unique_ptr<ADragSelectInfo> again = DragRecord(handle);
    // Pulling the right edge to 0 leaves no width, and to -5 would put it left of the left edge.
    for (const double x : {0.0, -5.0}) {
        EXPECT_EQ(again->Accepts(layer, {Pixel(x, 0.0).x - Pixel(40.0, 0.0).x, 0}), 0) << x;
    }
    // The top edge would go from 20 to -3, below the bottom edge at 0.
    EXPECT_EQ(again->Accepts(layer, {0, Pixel(0.0, -3.0).y - Pixel(0.0, 20.0).y}), 0);
    EXPECT_EQ(again->Accepts(layer, {Pixel(50.0, 0.0).x - Pixel(40.0, 0.0).x, 0}), 1);
}

TEST_F(GridSelectionTest, ACutGridLeavesTheLayerAndPastesIntoAnother) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10});
    AExpression* head = AddParameter("Head", "0", AGridLayer::kBlockParameters);
    Override(head, {2, 1}, GeneralValue::Real(4.0));
    // Ownership passes to the caller: the layer holds no grid afterwards, and the pointer is the
    // very same object.
    std::unique_ptr<AGraphicGrid> cut = layer->CutSelection();
    EXPECT_EQ(cut.get(), grid);
    EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
    EXPECT_EQ(layer->CountPlugInObjects(nullptr, ALayer::kPlugInCells), 0);

    AGridLayer* other = AddGridLayer("Second");
    ASSERT_NE(other, nullptr);
    auto* level = new AExpression(other, nullptr);
    level->SetText("X()");
    other->AddParameter(ALayer::kLayerParameters, "Level", "m", expr::RealHandler(), level);
    // The holder is passed by reference and emptied by the paste, so it must not be used for the
    // grid afterwards.
    other->PasteContent(cut);
    EXPECT_EQ(cut, nullptr) << "the holder is emptied";
    ASSERT_EQ(other->GetGraphicGrid(), grid);
    EXPECT_EQ(grid->GetValues().GetLayer(), other);
    EXPECT_NE(grid->HasValueTable(level), 0) << "the tables follow the new layer's parameters";
    GeneralValue value;
    grid->GetBlockValue(value, level, {2, 1}, 1);
    // The 4 set on this block belonged to the first layer's Head; Level works out its own formula
    // at the centre, 15.
    EXPECT_EQ(value.RealValue(), 15.0);
}

TEST_F(GridSelectionTest, ClearTakesTheSelectedGridWholeAndUndoGivesItBack) {
    AGraphicGrid* grid = Give({0, 10, 20}, {0, 10});
    {
        // Each command lives in its own block, so it is destroyed before the grid's state is
        // changed for the next one.
        AClearCommand unselected(layer);
        unselected.DoIt();
        EXPECT_EQ(layer->GetGraphicGrid(), grid) << "a grid not selected stays";
    }
    grid->Select(nullptr);
    grid->Mark(nullptr);
    {
        AClearCommand locked(layer);
        locked.DoIt();
        EXPECT_EQ(layer->GetGraphicGrid(), grid) << "a locked frame clears blocks, not the grid";
    }
    // Unlocks the frame but leaves the grid selected, the state in which a clear takes it whole.
    grid->Unmark(nullptr);
    {
        AClearCommand clear(layer);
        clear.DoIt();
        EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
        // The same pointer comes back, so the command must keep the grid itself, not a copy, while
        // the clear is in force.
        clear.UndoIt();
        EXPECT_EQ(layer->GetGraphicGrid(), grid);
        clear.RedoIt();
        EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
        // The command goes with the clear in force: the grid goes with it
        // (the leak checker watches).
    }
    // The grid was destroyed with the command, so from here its pointer must not be followed; only
    // the layer can be asked.
    EXPECT_EQ(layer->GetGraphicGrid(), nullptr);
}

}  // namespace
