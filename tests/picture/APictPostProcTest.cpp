/*
 * Checks a frame that leaves its content to an overlay while keeping a rectangle in step with it.
 * FakeOverlay writes each call of interest, with its arguments, into a list of strings, so a test
 * can compare both the calls and their order. NewFrame leaves the overlay's pointer in the
 * fixture, but the frame owns the overlay, and the pointer is dead once the frame is deleted. The
 * remaining tests cover a frame with no overlay and its stream form.
 */
#include "picture/APictPostProc.h"

#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "picture/XFramedOverlay.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using picturetest::RecordingLayer;

// An overlay that writes down what the frame asks of it.
class FakeOverlay : public XFramedOverlay {
public:
    // The counter lives outside the overlay, since it is read after the overlay is gone.
    explicit FakeOverlay(int* deletions = nullptr) : deletions_(deletions) {}
    ~FakeOverlay() override {
        if (deletions_ != nullptr) ++*deletions_;
    }

    XSaveable* Saveable() override { return nullptr; }
    void DrawIfVisible(ALayer*, const ALocalRect&, std::int32_t selected, std::int32_t) override {
        calls.push_back("draw " + std::to_string(selected));
    }
    void MoveBy(const ARealPoint& d) override {
        // std::to_string writes a double with six decimals, so a move by 1 is recorded as
        // "1.000000".
        calls.push_back("move " + std::to_string(d.x) + " " + std::to_string(d.y));
        bound.x += d.x;
        bound.y += d.y;
    }
    ARealRect GetBoundRect() override { return bound; }
    void SetBoundRect(const ARealRect& rect, std::int32_t clear) override {
        bound = rect;
        calls.push_back("bounds " + std::to_string(clear));
    }
    void UpdateMapping() override { calls.push_back("mapping"); }
    void UpdateLayout(ALayer* layer, std::int32_t changed) override {
        // The layer is recorded as a word, because the frame passes null on a move or a transform
        // and a real layer from AdaptToLayer.
        calls.push_back(std::string("layout ") + (layer == nullptr ? "null " : "layer ") + std::to_string(changed));
    }
    void Compute(ALayer*, std::int32_t flag, AObject*) override { calls.push_back("compute " + std::to_string(flag)); }
    void WriteChartName(std::ostream& out) override { out << "Fake Chart:"; }
    void WriteChartBody(std::ostream& out) override { out << "Body: \"1\"\r\n"; }
    void RenameSourceLayer(const std::string& a, const std::string& b) override {
        calls.push_back("rename " + a + " " + b);
    }
    bool InfoDialog(ALayer*) override {
        // Changes the rectangle and still answers false. The frame has to fetch the new rectangle
        // and give its own answer, which the test expects to be true.
        bound = dialogBound;
        return false;
    }
    // With 0 the overlay claims no handle and the frame goes on to its corners.
    std::int32_t HitHandle(ALayer*, ALocalPoint) override { return ownHandle; }
    bool HasOwnDrag() override { return false; }
    ADragSelectInfo* NewDragInformation(ALayer*, ALocalPoint, XSelectionHandler*) override { return nullptr; }
    ACursorId GetCursor(ALayer*, ASelectionPart, int) override { return {"Fake", "crFake"}; }
    std::int32_t GetDrawBoundingBox() override { return boundingBox; }
    void RedrawSelection(ALayer*) override { calls.push_back("redraw"); }
    void FrameHook(ALayer*) override { calls.push_back("hook"); }

    ARealRect bound{1.0, 1.0, 4.0, 3.0};
    ARealRect dialogBound{2.0, 2.0, 5.0, 5.0};
    std::int32_t ownHandle = 0;
    std::int32_t boundingBox = 1;
    std::vector<std::string> calls;

private:
    int* deletions_;
};

class PostProcTest : public ::testing::Test {
protected:
    APictPostProc* NewFrame() {
        overlay = new FakeOverlay(&deletions);
        // The frame starts with the overlay's own rectangle, so the two agree before the first
        // move.
        return new APictPostProc(&layer, overlay, overlay->GetBoundRect());
    }
    // The three parts go to one stream in the order begin, body, end, and the text is only
    // complete with all of them.
    std::string Description(APictObject& object) {
        std::ostringstream out;
        object.WriteDescriptionBegin(out);
        object.WriteDescriptionBody(out);
        object.WriteDescriptionEnd(out);
        return out.str();
    }

    ALayerManager manager;
    RecordingLayer layer{&manager};
    FakeOverlay* overlay = nullptr;
    int deletions = 0;
};

TEST_F(PostProcTest, MovingLaysOutWithZeroResizingWithOne) {
    APictPostProc* frame = NewFrame();
    frame->MoveBy(&layer, ARealPoint(1.0, -0.5));
    EXPECT_EQ(frame->Rect(), ARealRect(2.0, 0.5, 4.0, 3.0));
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"move 1.000000 -0.500000", "layout null 0"}));

    overlay->calls.clear();
    AXformMatrix matrix;
    // Maps the 4 x 3 rectangle at (2, 0.5) onto the 8 x 6 one at the origin, so both sides double
    // and the corner moves.
    matrix.SetScalingOnto(frame->Rect(), ARealRect(0.0, 0.0, 8.0, 6.0));
    ARealRect bounds;
    EXPECT_EQ(frame->Transform(matrix, 0, bounds), 1);
    EXPECT_EQ(bounds, ARealRect(0.0, 0.0, 8.0, 6.0));
    EXPECT_EQ(overlay->bound, bounds);
    // The order matters in this comparison: the overlay gets its new rectangle before it is asked
    // to update its mapping, and the layout comes last.
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"bounds 1", "mapping", "layout null 1"}));
    delete frame;
    // The overlay's destructor ran once, through the frame. The test must not delete the overlay
    // itself.
    EXPECT_EQ(deletions, 1);
}

TEST_F(PostProcTest, TheFrameForwardsToItsOverlay) {
    APictPostProc* frame = NewFrame();
    EXPECT_EQ(frame->KindCode(), 0x100010);
    EXPECT_TRUE(frame->HasInfoDialog());
    EXPECT_TRUE(frame->CanExport(APictObject::kDescription, 0));
    EXPECT_FALSE(frame->CanExport(APictObject::kPlainPolygons, 0));

    frame->RenameLayerReference("Heads", "Levels");
    frame->Compute(&layer);
    frame->AdaptToLayer(&layer);
    frame->AttachToLayer(&layer);
    EXPECT_EQ(overlay->calls,
              (std::vector<std::string>{"rename Heads Levels", "compute 0", "layout layer 0", "hook"}));

    // The overlay's own handle first, then the corners.
    const ALocalPoint corner = layer.Pixel(1.0, 1.0);
    // With no handle of the overlay's own, the corner at (1, 1) is handle 1. Once the overlay
    // answers 5, the same pixel gives 5.
    EXPECT_EQ(frame->HitTestHandle(&layer, corner), 1);
    overlay->ownHandle = 5;
    EXPECT_EQ(frame->HitTestHandle(&layer, corner), 5);
    EXPECT_EQ(frame->GetCursor(&layer, 0, 0).name, "crFake");

    // The dialog's rectangle becomes the frame's.
    EXPECT_TRUE(frame->InfoDialog(&layer));
    EXPECT_EQ(frame->Rect(), overlay->dialogBound);

    // The overlay's name stands in front of the brace, and its body comes after the colour.
    EXPECT_EQ(Description(*frame), "Fake Chart:{Color: \"0\"\r\nBody: \"1\"\r\n}\r\n");
    delete frame;
    EXPECT_EQ(deletions, 1);
}

TEST_F(PostProcTest, TheOverlayDrawsFirstAndTheBoxOnlyWhenItAsks) {
    APictPostProc* frame = NewFrame();
    // Large enough to leave nothing out, so what is missing from the records was held back by the
    // frame.
    const ALocalRect all{-10000, -10000, 20000, 20000};
    frame->DrawIfInRect(&layer, 0, all, 0);
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"draw 0"}));
    EXPECT_EQ(layer.rects.size(), 1u);

    overlay->calls.clear();
    layer.rects.clear();
    frame->Select(&layer);
    // Selecting asks the overlay to redraw its selection, and that is the only call it gets.
    EXPECT_EQ(overlay->calls, (std::vector<std::string>{"redraw"}));
    frame->DrawIfInRect(&layer, 0, all, 0);
    EXPECT_EQ(overlay->calls.back(), "draw 1");
    // The bounding box and four handles.
    EXPECT_EQ(layer.rects.size(), 5u);
    // Printing: not selected for the overlay, no handles.
    frame->DrawIfInRect(&layer, 1, all, 0);
    // The list of calls is not cleared here, so only its last entry belongs to this drawing.
    EXPECT_EQ(overlay->calls.back(), "draw 0");

    // Without the bounding box only the handles are drawn.
    layer.rects.clear();
    overlay->boundingBox = 0;
    frame->DrawIfInRect(&layer, 0, all, 0);
    EXPECT_EQ(layer.rects.size(), 4u);
    delete frame;
}

TEST_F(PostProcTest, AFrameWithoutOverlayIsAPlainRectangle) {
    APictPostProc frame(&layer, nullptr, ARealRect(1.0, 1.0, 2.0, 2.0));
    EXPECT_EQ(Description(frame), "");
    frame.SetExtraInfo("ignored");
    EXPECT_EQ(Description(frame), "");
    // The dialog has nothing to show but still answers true. It leaves the rectangle alone, as the
    // move by (1, 1) from the original place confirms.
    EXPECT_TRUE(frame.InfoDialog(&layer));
    frame.MoveBy(&layer, ARealPoint(1.0, 1.0));
    EXPECT_EQ(frame.Rect(), ARealRect(2.0, 2.0, 2.0, 2.0));
    EXPECT_FALSE(frame.HandlesOwnSelection());
    EXPECT_EQ(frame.MakeOwnDragInfo(&layer, {}, nullptr), nullptr);
    frame.DrawIfInRect(&layer, 0, ALocalRect{-10000, -10000, 20000, 20000}, 0);
    // With no overlay to ask about the bounding box, the rectangle is drawn.
    ASSERT_EQ(layer.rects.size(), 1u);
    ALocalRect screen;
    frame.GetScreenBounds(&layer, screen);
    EXPECT_EQ(layer.rects[0], screen);
}

TEST(PostProcStream, ANullOverlayReferenceReadsAsAPlainRectangle) {
    MemoryFile file = oldlayer::OldFile(82, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("pppo"));
        // The flags must include kVisible for the comparison of bytes below: an object read is
        // made visible, so a file without the flag would not be written back the same.
        out.WriteLong(static_cast<std::int32_t>(XGraphicObject::kVisible));
        out.WriteInt(0);
        out.WriteInt(4);
        for (double v : {1.0, 2.0, 3.0, 4.0}) out.WriteDouble(v);
        // The overlay's reference comes last, after the frame's rectangle, and 0 reads as null.
        out.WriteInt(0);
        oldlayer::WriteEnd(out);
    });
    std::int32_t after = 0;
    APictPostProc* read = oldlayer::ReadLayer<APictPostProc>(file, after);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(after, oldlayer::kAfter);
    EXPECT_EQ(read->GetOverlay(), nullptr);
    EXPECT_EQ(read->Rect(), ARealRect(1.0, 2.0, 3.0, 4.0));
    EXPECT_EQ(read->GetColorIndex(), 4);

    // Written again, it gives the same bytes.
    EXPECT_EQ(picturetest::WrittenAgain(read).bytes, file.bytes);
    delete read;
}

}  // namespace
