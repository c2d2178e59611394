// The overlay's project record ("Ovrl" inside each kind's record), the
// post-processing frame around it, and the overlay handler ("OvHd").
#include "overlays/AOverlay.h"
#include "geometry/AXformMatrix.h"
#include "overlays/AOverlayHandler.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictPostProc.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/overlays/OverlayRecord.h"
#include "tests/overlays/TestOverlayKind.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using overlaytest::ATestOverlay;
using overlaytest::WriteOverlayBody;

// Builds in memory a file of the given version that holds one test overlay: its tag, the shared
// overlay body as that version lays it out, then the kind's own 77. Because 77 follows the body, a
// reader that takes too many or too few body bytes for a version also gets the wrong own field.
MemoryFile TestKindFile(int version) {
    return oldlayer::OldFile(version, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("TsOv"));
        WriteOverlayBody(out, version);
        out.WriteInt(77);  // the kind's own field
        oldlayer::WriteEnd(out);
    });
}

// Reads the same overlay from files of different versions and checks what each one can supply. A
// field that a version lacks must come back with its default, not with bytes of the next field.
TEST(OverlayStream, VersionsRestoreWhatTheyHold) {
    // Neighbouring rows straddle the changes: 82/81 the bounding box flag, 81/80 the second
    // condition, 79/78 the first, 67/66 the limits, 56/55 the titles and 40/39 the placement. The
    // expected values are thus also the defaults: version 81 draws the bounding box (1) though 82
    // holds 0, and version 39 gives placement 3 instead of 12.
    const struct {
        int version;
        std::int32_t boundingBox;
        bool titles;
        std::int32_t placement;
        bool limits;
        int conditions;
    } cases[] = {{82, 0, true, 12, true, 2}, {81, 1, true, 12, true, 2}, {80, 1, true, 12, true, 1},
                 {79, 1, true, 12, true, 1}, {78, 1, true, 12, true, 0}, {67, 1, true, 12, true, 0},
                 {66, 1, true, 12, false, 0}, {56, 1, true, 12, false, 0}, {55, 1, false, 12, false, 0},
                 {40, 1, false, 12, false, 0}, {39, 1, false, 3, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MemoryFile file = TestKindFile(c.version);
        std::int32_t after = 0;
        ATestOverlay* read = oldlayer::ReadLayer<ATestOverlay>(file, after);
        ASSERT_NE(read, nullptr);
        // The marker behind the record is reached exactly, so the reader consumed the whole record
        // and nothing more.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->own, 77);
        ASSERT_EQ(read->GetSourceX().Count(), 2);
        EXPECT_EQ(read->GetSourceY()[1], 4.0);
        EXPECT_EQ(read->GetSourceLayerName(), "Heads");
        EXPECT_EQ(read->GetExtent(), ARealRect(0.0, 0.0, 10.0, 5.0));
        EXPECT_EQ(read->GetBoundRect(), ARealRect(1.0, 1.0, 20.0, 10.0));
        EXPECT_EQ(read->GetScale(), ARealPoint(2.0, 3.0));
        EXPECT_EQ(read->GetOverlaySourceData(), 1);
        EXPECT_EQ(read->GetRevertY(), 1);
        EXPECT_EQ(read->GetKeepRatio(), 0);
        EXPECT_EQ(read->GetDrawBoundingBox(), c.boundingBox);
        EXPECT_EQ(read->GetShowHeadTitle(), c.titles ? 1 : 0);
        EXPECT_EQ(read->GetHeadTitle(), c.titles ? "Head" : "");
        EXPECT_EQ(read->GetShowAxesTitles(), c.titles ? 1 : 0);
        EXPECT_EQ(read->GetYTitle(), c.titles ? "Y" : "");
        EXPECT_EQ(read->GetPlacement(), c.placement);
        // 0x21 has bits 0 and 5 set; the limit checked next is the one with index 5.
        EXPECT_EQ(read->GetLimitFlags(), c.limits ? 0x21 : 0);
        EXPECT_EQ(read->GetLimit(5), c.limits ? 8.0 : 0.0);
        const AOverlayValidRangInfo& conditions = read->GetConditions();
        // The column counts the conditions held: with 1, the first reads 4 and 5.0 while the
        // second stays 0 and 0.0; with 2, the second reads 1 and 2.0.
        EXPECT_EQ(conditions.GetType1(), c.conditions >= 1 ? 4 : 0);
        EXPECT_EQ(conditions.GetValue1(), c.conditions >= 1 ? 5.0 : 0.0);
        EXPECT_EQ(conditions.GetType2(), c.conditions >= 2 ? 1 : 0);
        EXPECT_EQ(conditions.GetValue2(), c.conditions >= 2 ? 2.0 : 0.0);
        // The colours come back with the range.
        EXPECT_EQ(read->GetMinimumValue(), -1.0);
        EXPECT_EQ(read->CountColors(), 51);
        EXPECT_DOUBLE_EQ(read->GetColorStep(), 0.2);
        delete read;
    }
}

// Comparing all the bytes also catches a field that is read but lost or reordered on writing,
// which checks of single getters can miss.
TEST(OverlayStream, TheCurrentRecordRoundTripsByteForByte) {
    MemoryFile stored = TestKindFile(82);
    std::int32_t after = 0;
    ATestOverlay* read = oldlayer::ReadLayer<ATestOverlay>(stored, after);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(picturetest::WrittenAgain(read).bytes, stored.bytes);
    delete read;
}

// The point count comes straight after the tag and is followed by four doubles, 32 bytes. A count
// of 3 is the close case: three x values would fit in 24 bytes, but x and y together need 48. The
// negative and the huge count must be refused as well.
TEST(OverlayStream, CountsBeyondTheBytesLeftAreABadFormat) {
    for (std::int32_t count : {-1, 1000000, 3}) {
        SCOPED_TRACE(count);
        MemoryFile file = oldlayer::OldFile(82, [&](AStream& out) {
            out.WriteInt(1);
            out.WriteTag(AStreamTag("TsOv"));
            out.WriteInt(count);
            for (double v : {1.0, 2.0, 3.0, 4.0}) out.WriteDouble(v);
        });
        picturetest::ExpectRefusedObject<ATestOverlay>(file);
    }
}

class FrameStreamTest : public ::testing::Test {
protected:
    ALayerManager manager;
    // Declared after the manager it points to, so it is built after it and destroyed before it.
    picturetest::RecordingLayer layer{&manager};
};

TEST_F(FrameStreamTest, AFrameSavesItsOverlayAndReadsItBack) {
    auto* overlay = static_cast<ATestOverlay*>(NewOverlayOfKind(overlaytest::kTestKindName, &layer));
    ASSERT_NE(overlay, nullptr);
    // Set before the frame is made, since the frame takes its rectangle from the overlay.
    overlay->StoreBoundRect(ARealRect(1.0, 2.0, 8.0, 6.0));
    overlay->SetSourceLayerName("Heads");
    overlay->own = 5;
    overlay->SetValueRange(0.0, 10.0);
    APictPostProc* frame = NewPictPostProcForOverlay(&layer, overlay);
    EXPECT_EQ(frame->Rect(), ARealRect(1.0, 2.0, 8.0, 6.0));
    frame->SetColorIndex(2);

    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, frame); });
    APictPostProc* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    // The dynamic cast shows that reading made the concrete kind again, which the kind's own field
    // needs.
    auto* readOverlay = dynamic_cast<ATestOverlay*>(read->GetOverlay());
    ASSERT_NE(readOverlay, nullptr);
    EXPECT_EQ(readOverlay->own, 5);
    EXPECT_EQ(readOverlay->GetSourceLayerName(), "Heads");
    EXPECT_EQ(readOverlay->GetBoundRect(), frame->Rect());
    EXPECT_EQ(read->GetColorIndex(), 2);

    // The description: chart name, the object's lines, the chart's keys.
    std::ostringstream out;
    read->WriteDescriptionBegin(out);
    read->WriteDescriptionBody(out);
    read->WriteDescriptionEnd(out);
    EXPECT_EQ(out.str(),
              "Test Chart:{Color: \"2\"\r\nSource Layer: \"Heads\"\r\n"
              "Bound Rect: { Origin: { x: 1\r\ny: 2}\r\nExtent:{x: 8\r\ny: 6}}\r\n"
              "Show Legend: 1\r\nDraw Axes: 1\r\nDraw Bounding Box: 1\r\nShow Head Title: 1\r\n"
              "Head Title: \"Title\"\r\nShow Axes Titles: 0\r\nKeep Ratio: 1\r\n}\r\n");
    delete read;
    delete frame;
}

TEST_F(FrameStreamTest, MovingAndResizingAFrameLayTheOverlayOut) {
    auto* overlay = static_cast<ATestOverlay*>(NewOverlayOfKind(overlaytest::kTestKindName, &layer));
    overlay->SetOverlaySourceData(1);
    overlay->SetExtent(ARealRect(0.0, 0.0, 10.0, 10.0));
    APictPostProc* frame = NewPictPostProcForOverlay(&layer, overlay);
    frame->MoveBy(&layer, ARealPoint(1.0, 1.0));
    AXformMatrix matrix;
    // Computed after the move, because the matrix must map the rectangle the frame has now onto
    // the 30 x 30 one.
    matrix.SetScalingOnto(frame->Rect(), ARealRect(0.0, 0.0, 30.0, 30.0));
    ARealRect bounds;
    frame->Transform(matrix, 0, bounds);
    // One layout per operation, in order: the move passes 0, the transform 1.
    EXPECT_EQ(overlay->layouts, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(overlay->GetBoundRect(), frame->Rect());
    EXPECT_NEAR(frame->Rect().height, 30.0, 1e-9);
    EXPECT_EQ(overlay->GetOverlaySourceData(), 0) << "a resized chart no longer lies over its data";
    delete frame;
}

TEST_F(FrameStreamTest, TheHandlerReadsTheOverlayItRefersTo) {
    auto* overlay = static_cast<ATestOverlay*>(NewOverlayOfKind(overlaytest::kTestKindName, &layer));
    APictPostProc* frame = NewPictPostProcForOverlay(&layer, overlay);
    AOverlayHandler handler(overlay);
    MemoryFile file;
    // The frame owns the overlay; the handler after it only refers to it.
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        WriteObjectRef(out, frame);
        WriteObjectRef(out, &handler);
    });
    APictPostProc* readFrame = nullptr;
    AOverlayHandler* readHandler = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        ReadObjectRef(in, readFrame);
        ReadObjectRef(in, readHandler);
    });
    ASSERT_NE(readHandler, nullptr);
    ASSERT_NE(readFrame, nullptr);
    // The same pointer, not an equal copy: the handler's reference resolves to the overlay already
    // read with the frame, so the frame has to come first in the file.
    EXPECT_EQ(readHandler->GetOverlay(), readFrame->GetOverlay());
    readHandler->ForwardLayoutUpdate(nullptr, 1);
    // A single entry shows that the call reached the overlay once and that reading had recorded no
    // layout of its own.
    EXPECT_EQ(static_cast<ATestOverlay*>(readHandler->GetOverlay())->layouts, (std::vector<std::int32_t>{1}));
    // The handler goes first, while the overlay it refers to still exists; deleting the frame then
    // takes the overlay along.
    delete readHandler;
    delete readFrame;
    delete frame;
}

}  // namespace
