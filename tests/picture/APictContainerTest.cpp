/*
 * Checks how a container of picture objects keeps them in drawing order, selects, finds, draws,
 * exports, saves, drags and clears them. Each test gets a fresh container and a layer that records
 * the rectangles drawn on it. Tests about order add squares through the fixture and speak of them
 * by letter, so an expected order is a short string such as ACBD. Commands and drag records are
 * driven by hand through do, undo and redo, and later steps build on the selection and positions
 * that earlier ones left.
 */
#include "picture/APictContainer.h"
#include "picture/APictContainerResizeInformation.h"
#include "picture/ARectangularPictObject.h"

#include "framework/base/AStream.h"
#include "picture/AChangePictObjectsOrderCommand.h"
#include "picture/APictImage.h"
#include "picture/APictPostProc.h"
#include "picture/ASetPictColorCommand.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using picturetest::NewPolygon;
using picturetest::NewSquare;
using picturetest::ShapeRecordingLayer;

class PictContainerTest : public ::testing::Test {
protected:
    // Names the objects of the container by their places in `named`.
    std::string Order() {
        std::string names;
        // Objects missing from `named` add no letter, so the string gives the relative order of
        // the named ones. A named object lost from the container shows as a missing letter.
        for (APictObject* object : container.Objects()) {
            for (std::size_t i = 0; i < named.size(); ++i) {
                if (named[i] == object) names += static_cast<char>('A' + i);
            }
        }
        return names;
    }
    void AddNamed(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            // Square i has its corner of smallest x and y at (i, 0) and sides of 2, so neighbours
            // overlap. `named` keeps the pointer for later checks and does not delete it.
            named.push_back(NewSquare(static_cast<double>(i), 0.0));
            container.AddObject(nullptr, named.back());
        }
    }
    void Select(const std::string& names) {
        // Clearing first makes the selection exactly the letters given; an empty string leaves
        // none of the named objects selected. A letter must belong to an object already added:
        // with two squares, C would index past the end of `named`.
        for (APictObject* object : named) object->Deselect(nullptr);
        for (char c : names) named[static_cast<std::size_t>(c - 'A')]->Select(nullptr);
    }

    // The order of the members matters. The layer takes the manager's address, and members are
    // destroyed from last to first, so the container goes before the layer and the layer before
    // the manager.
    ALayerManager manager;
    ShapeRecordingLayer layer{&manager};
    APictContainer container;
    std::vector<APictObject*> named;
};

TEST_F(PictContainerTest, BringForwardMovesTheSelectionPastTheNextObject) {
    AddNamed(4);
    // The selected objects gather into one block, in their own order, just above the object that
    // followed the topmost of them. For AC that object is D, so B and D come first: BDAC, not the
    // BADC that moving each by one place would give. D alone has nothing to pass and stays, while
    // BD still closes up to ACBD.
    const struct {
        const char* selected;
        const char* after;
    } cases[] = {{"B", "ACBD"}, {"BD", "ACBD"}, {"D", "ABCD"}, {"AC", "BDAC"}, {"", "ABCD"}, {"A", "BACD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        Select(c.selected);
        ABringForwardCommand command(&layer, &container);
        command.DoIt();
        EXPECT_EQ(Order(), c.after);
        command.UndoIt();
        EXPECT_EQ(Order(), "ABCD");
        command.RedoIt();
        EXPECT_EQ(Order(), c.after);
        // The redo left the changed order in place. The order kept by the command brings back
        // ABCD, from which the next case starts.
        container.SetOrder(command.GetBeforeOrder());
    }
    // This command is never run: CanUndo and the name have to answer without DoIt.
    ABringForwardCommand none(&layer, &container);
    EXPECT_TRUE(none.CanUndo());
    std::string name;
    none.GetName(name, true);
    EXPECT_EQ(name, "Bring Forward");
}

TEST_F(PictContainerTest, AColourChangeIsUndoneObjectByObject) {
    AddNamed(4);
    // Four different indexes, so an undo that gave one object the index of another would show.
    named[0]->SetColorIndex(2);
    named[1]->SetColorIndex(-3);
    named[3]->SetColorIndex(5);
    named[2]->SetColorIndex(7);
    Select("ABD");
    ASetPictColorCommand command(&layer, &container, 1);
    command.DoIt();
    for (std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(named[i]->GetColorIndex(), 0) << i;
    EXPECT_EQ(named[2]->GetColorIndex(), 7);
    // Undo gives each its own index back, whatever is selected by then.
    Select("");
    command.UndoIt();
    EXPECT_EQ(named[0]->GetColorIndex(), 2);
    EXPECT_EQ(named[1]->GetColorIndex(), -3);
    EXPECT_EQ(named[3]->GetColorIndex(), 5);
    // Nothing is selected now, yet A, B and D turn 0 again and C stays 7. Redo works on the
    // objects the command took at first, not on the present selection.
    command.RedoIt();
    for (std::size_t i : {0u, 1u, 3u}) EXPECT_EQ(named[i]->GetColorIndex(), 0) << i;
    EXPECT_EQ(named[2]->GetColorIndex(), 7);
    // Palette numbers of 0 and below are taken as they are.
    EXPECT_EQ(ASetPictColorCommand(&layer, &container, -4).NewColorIndex(), -4);
    // Positive palette numbers are one above the index: 11 gives 10, as the 1 used above gave 0.
    EXPECT_EQ(ASetPictColorCommand(&layer, &container, 11).NewColorIndex(), 10);
}

TEST_F(PictContainerTest, ASelectedObjectsHandleWinsOverAnObjectOnTop) {
    // A below, B on top covering A's upper right corner.
    named.push_back(NewSquare(0.0, 0.0));
    named.push_back(NewSquare(1.0, 1.0));
    for (APictObject* object : named) container.AddObject(nullptr, object);
    const ALocalPoint corner = layer.Pixel(2.0, 2.0);
    ARealPoint real;
    // The search takes the point in pixels and in real units. Deriving the real one from the pixel
    // keeps both in step, even if rounding to a pixel moved it slightly off (2, 2).
    layer.ScreenToReal(corner, real);
    const ARealPoint tolerance{0.01, 0.01};
    // B's area lies there too; unselected, the top one wins.
    auto* filled = new APictImage(AIcon(), ARealRect(1.0, 1.0, 2.0, 2.0));
    // Added last, the image lies above both squares. It covers 1 to 3 on each axis and so contains
    // the point.
    container.AddObject(nullptr, filled);
    EXPECT_EQ(container.FindObjectAt(&layer, corner, real, tolerance), filled);
    named[0]->Select(nullptr);
    // The point is a corner of A, where a handle sits once A is selected, and that beats the two
    // objects above it.
    EXPECT_EQ(container.FindObjectAt(&layer, corner, real, tolerance), named[0]);
    // Nothing under the point, nothing found.
    EXPECT_EQ(container.FindObjectAt(&layer, layer.Pixel(50.0, 50.0), ARealPoint(50.0, 50.0), tolerance), nullptr);
    EXPECT_EQ(APictContainer().FindObjectAt(&layer, corner, real, tolerance), nullptr);
}

TEST_F(PictContainerTest, HandlesAreDrawnAboveEveryObject) {
    auto* below = new ARectangularPictObject(&layer, ARealRect(0.0, 0.0, 4.0, 4.0));
    auto* above = new ARectangularPictObject(&layer, ARealRect(1.0, 1.0, 4.0, 4.0));
    container.AddObject(nullptr, below);
    container.AddObject(nullptr, above);
    below->Select(nullptr);
    container.DrawObject(&layer, 0);
    // The two outlines, then the four handles of the selected one.
    ASSERT_EQ(layer.rects.size(), 6u);
    ALocalRect aboveScreen;
    above->GetScreenBounds(&layer, aboveScreen);
    EXPECT_EQ(layer.rects[1], aboveScreen);
    ALocalRect belowScreen;
    below->GetScreenBounds(&layer, belowScreen);
    // Entry 2 starts two pixels left of the lower object's edge, so it is a handle and not an
    // outline. Coming after entry 1, it shows that handles wait until the upper object is drawn.
    EXPECT_EQ(layer.rects[2].x + 2, belowScreen.x);
    // Without handles only the outlines.
    layer.rects.clear();
    container.DrawObject(&layer, 1);
    EXPECT_EQ(layer.rects.size(), 2u);
}

TEST_F(PictContainerTest, TheExportIsAPlainListUntilAnObjectNeedsADescription) {
    APictPolygon* first = NewPolygon({{0.0, 0.0}, {1.5, 0.0}, {1.5, 2.0}});
    first->SetExtraInfo("pond");
    container.AddObject(nullptr, first);
    container.AddObject(nullptr, NewPolygon({{3.0, 4.0}}));
    std::ostringstream plain;
    container.ExportObjects(plain, &layer, 1, 0);
    // A polygon is its vertex count, a space and its extra info, then one vertex a line and an
    // empty line. The space stays when there is no extra info, as in the second block, and lines
    // end in CR LF.
    EXPECT_EQ(plain.str(), "3 pond\r\n0 0\r\n1.5 0\r\n1.5 2\r\n\r\n1 \r\n3 4\r\n\r\n");
    // Only the selected ones when asked.
    first->Select(nullptr);
    std::ostringstream selected;
    container.ExportObjects(selected, &layer, 1, 1);
    EXPECT_EQ(selected.str(), "3 pond\r\n0 0\r\n1.5 0\r\n1.5 2\r\n\r\n");

    container.AddObject(nullptr, new APictCircle(ARealPoint(1.0, 1.0), 2.0));
    std::ostringstream described;
    container.ExportObjects(described, &layer, 1, 0);
    // One circle turns the whole export into descriptions: the polygon that was a plain list
    // before now starts with its kind as well.
    EXPECT_EQ(described.str().substr(0, 9), "*Polygon:");
    EXPECT_NE(described.str().find("Circle:{"), std::string::npos);
    EXPECT_TRUE(container.HasObjectOfKind(APictObject::kDescription, 0));

    APictContainer images;
    images.AddObject(nullptr, new APictImage(AIcon(), ARealRect(0.0, 0.0, 1.0, 1.0)));
    std::ostringstream nothing;
    images.ExportObjects(nothing, &layer, 1, 0);
    EXPECT_EQ(nothing.str(), "");
    EXPECT_FALSE(images.HasObjectOfKind(APictObject::kDescription, 0));
    EXPECT_FALSE(images.HasObjectOfKind(APictObject::kPlainPolygons, 0));

    APictContainer framed;
    framed.AddObject(nullptr, NewSquare(0.0, 0.0));
    framed.AddObject(nullptr, new APictPostProc(&layer, nullptr, ARealRect(0.0, 0.0, 1.0, 1.0)));
    std::ostringstream frame;
    framed.ExportObjects(frame, &layer, 1, 0);
    // The square alone would be a plain list, so the star is due to the second object. Taking it
    // with substr works on an empty text too, which then merely fails the comparison.
    EXPECT_EQ(frame.str().substr(0, 1), "*");
}

TEST_F(PictContainerTest, AProjectWithAnEmptyPolygonLoadsWithoutIt) {
    container.AddObject(nullptr, NewSquare(0.0, 0.0));
    container.AddObject(nullptr, new APictPolygon);
    container.AddObject(nullptr, new APictCircle(ARealPoint(1.0, 1.0), 1.0));
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &container); });
    // Reading makes a new container, which the test has to delete.
    APictContainer* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadOwnedObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    // Three objects went in and the outer two come back in their old order. The count is asserted
    // because the lookups below need both.
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->GetObject(0)->KindCode(), APictObject::kPolygonKind);
    EXPECT_EQ(read->GetObject(1)->KindCode(), APictObject::kCircleKind);
    delete read;
}

TEST_F(PictContainerTest, SelectionByRectangleAndLasso) {
    AddNamed(3);  // squares from x = 0, 1, 2
    ALocalRect around;
    layer.RealRectToScreen(ARealRect(-0.5, -0.5, 3.0, 3.0), around);
    container.SelectInRect(&layer, around, nullptr);
    // The rectangle reaches x = 2.5. A ends at 2 and lies wholly inside, while B ends at 3 and C
    // at 4: overlapping the rectangle is not enough.
    EXPECT_EQ(container.CountSelected(), 1);
    EXPECT_TRUE(named[0]->IsSelected());
    container.ToggleInRect(&layer, around, nullptr);
    EXPECT_EQ(container.CountSelected(), 0);

    // The last point repeats the first to close the lasso. It reaches x = 4.5, past C's edge at 4,
    // so the three squares fit inside.
    const APolygon lasso{{-0.5, -0.5}, {4.5, -0.5}, {4.5, 2.5}, {-0.5, 2.5}, {-0.5, -0.5}};
    container.SelectInPolygon(&layer, {}, lasso, {}, {}, 0, nullptr);
    EXPECT_EQ(container.CountSelected(), 3);
    // Taken while three are selected. The next call, with its flag at 1, leaves none selected, so
    // the restore has something to bring back. The snapshot stays the test's to delete.
    AObject* snapshot = container.TakeSnapshot(nullptr);
    container.SelectInPolygon(&layer, {}, lasso, {}, {}, 1, nullptr);
    EXPECT_EQ(container.CountSelected(), 0);
    container.RestoreSnapshot(&layer, snapshot);
    EXPECT_EQ(container.CountSelected(), 3);
    delete snapshot;
}

TEST_F(PictContainerTest, ADragMovesAndAHandleResizesWithUndo) {
    AddNamed(2);
    named[0]->Select(nullptr);
    // A move from inside the square.
    const ALocalPoint inside = layer.Pixel(1.0, 1.0);
    ADragSelectInfo* move = container.NewDragInfo(&layer, PartOfObject(named[0]), 0, inside);
    ASSERT_EQ(move->GetObjects().Count(), 1);
    // A move goes by the real distance, and its pixel offset may stay zero. The resize further
    // down is the reverse: it gets a pixel offset and a zero real distance. To undo, either one is
    // negated and the last argument is 1.
    container.MoveBy(&layer, move, ALocalPoint{}, ARealPoint(3.0, 1.0), 0);
    EXPECT_EQ(named[0]->GetRealBounds(nullptr), ARealRect(3.0, 1.0, 2.0, 2.0));
    container.MoveBy(&layer, move, ALocalPoint{}, ARealPoint(-3.0, -1.0), 1);
    EXPECT_EQ(named[0]->GetRealBounds(nullptr), ARealRect(0.0, 0.0, 2.0, 2.0));
    delete move;

    // Handle 4 (largest x and y) dragged out doubles the square about
    // its corner of smallest x and y.
    const ALocalPoint corner = layer.Pixel(2.0, 2.0);
    const ALocalPoint further = layer.Pixel(4.0, 4.0);
    const ALocalPoint offset{further.x - corner.x, further.y - corner.y};
    ADragSelectInfo* resize = container.NewDragInfo(&layer, PartOfObject(named[0]), 0, corner);
    ASSERT_NE(dynamic_cast<APictContainerSelectionInformationForResize*>(resize), nullptr);
    ASSERT_EQ(container.AcceptMove(&layer, resize, offset), 1);
    container.MoveBy(&layer, resize, offset, ARealPoint(), 0);
    const ARealRect grown = named[0]->GetRealBounds(nullptr);
    EXPECT_NEAR(grown.x, 0.0, 1e-9);
    // The drag ends on a whole pixel, hence the tolerance of 0.1. After the undo 1e-9 is required,
    // so no rounding may stay behind.
    EXPECT_NEAR(grown.width, 4.0, 0.1);
    EXPECT_NEAR(grown.height, 4.0, 0.1);
    container.MoveBy(&layer, resize, ALocalPoint{-offset.x, -offset.y}, ARealPoint(), 1);
    const ARealRect back = named[0]->GetRealBounds(nullptr);
    EXPECT_NEAR(back.width, 2.0, 1e-9);
    EXPECT_NEAR(back.height, 2.0, 1e-9);
    delete resize;
    // Past the fixed corner the resize is refused.
    resize = container.NewDragInfo(&layer, PartOfObject(named[0]), 0, corner);
    const ALocalPoint crossing = layer.Pixel(-1.0, -1.0);
    // From (2, 2) to (-1, -1) is 3 back on each axis, more than the side of 2, so the dragged
    // corner would pass the fixed one at (0, 0).
    EXPECT_EQ(container.AcceptMove(&layer, resize, ALocalPoint{crossing.x - corner.x, crossing.y - corner.y}), 0);
    delete resize;
}

TEST_F(PictContainerTest, AClearOwnsTheObjectsUntilUndone) {
    AddNamed(3);
    Select("B");
    ADragSelectInfo* record = container.MakeClearRecord(&layer, nullptr);
    EXPECT_EQ(Order(), "AC");
    container.UndoClear(&layer, record);
    // Undo appends B at the end instead of putting it back between A and C, so it is now on top.
    EXPECT_EQ(Order(), "ACB");
    // Cleared again: deleting the record deletes B (the sanitizer would
    // tell a leak or a double free).
    record = container.MakeClearRecord(&layer, record);
    EXPECT_EQ(container.Count(), 2);
    // The record returned last has taken the place of the one passed in, and this is the one
    // delete. From here on named[1] points to a dead object and must not be used.
    delete record;
}

}  // namespace
