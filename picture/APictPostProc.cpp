/*
 * Pairs a rectangle on the layer with an overlay it owns and keeps the two in step. Changes made
 * through the frame go to the base rectangle first and then to the overlay, while after the
 * information dialog the rectangle is taken back from the overlay. Nearly every method tests for a
 * missing overlay, since a frame made for the stream has none until Read. The overlay is deleted
 * with the frame and before another one is read.
 */
#include "picture/APictPostProc.h"

#include "document/layers/ALayer.h"
#include "framework/ACommandHandler.h"
#include "framework/base/AStream.h"
#include "picture/XFramedOverlay.h"

namespace {
XSaveable* MakePostProc() { return new APictPostProc; }
// The tag must match StreamTag, by which a stored frame finds this factory.
const int registered = RegisterStreamFactory(&MakePostProc, AStreamTag("pppo"));
}  // namespace

APictPostProc::APictPostProc(ALayer* layer, XFramedOverlay* overlay, const ARealRect& rect)
    : ARectangularPictObject(layer, rect), fOverlay(overlay) {
    (void)registered;
}

APictPostProc::~APictPostProc() { delete fOverlay; }

ADragSelectInfo* APictPostProc::MakeOwnDragInfo(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container) {
    if (fOverlay == nullptr) return nullptr;
    return fOverlay->NewDragInformation(layer, pixel, container);
}

void APictPostProc::MoveBy(ALayer* layer, const ARealPoint& offset) {
    ARectangularPictObject::MoveBy(layer, offset);
    if (fOverlay == nullptr) return;
    // The overlay gets the same real offset as the rectangle; without it the chart would stay
    // behind its frame. The layout follows, since it depends on the new place.
    fOverlay->MoveBy(offset);
    fOverlay->UpdateLayout(nullptr, 0);
}

bool APictPostProc::CanExport(std::int32_t form, std::int32_t) { return form == kDescription; }

void APictPostProc::WriteDescriptionBegin(std::ostream& out) {
    if (fOverlay == nullptr) return;
    fOverlay->WriteChartName(out);
    ARectangularPictObject::WriteDescriptionBegin(out);
}

void APictPostProc::WriteDescriptionBody(std::ostream& out) {
    if (fOverlay == nullptr) return;
    ARectangularPictObject::WriteDescriptionBody(out);
    fOverlay->WriteChartBody(out);
}

void APictPostProc::WriteDescriptionEnd(std::ostream& out) {
    if (fOverlay == nullptr) return;
    ARectangularPictObject::WriteDescriptionEnd(out);
}

void APictPostProc::Compute(ALayer* layer) {
    if (fOverlay != nullptr) fOverlay->Compute(layer, 0, nullptr);
}

void APictPostProc::AdaptToLayer(ALayer* layer) {
    if (fOverlay != nullptr) fOverlay->UpdateLayout(layer, 0);
}

std::int32_t APictPostProc::HitTestHandle(ALayer* layer, ALocalPoint pixel) {
    if (fOverlay != nullptr) {
        // Zero means that the overlay has no handle at this pixel, and the corners of the frame
        // are tried next. The overlay's handles therefore win where both overlap.
        const std::int32_t own = fOverlay->HitHandle(layer, pixel);
        if (own != 0) return own;
    }
    return ARectangularPictObject::HitTestHandle(layer, pixel);
}

bool APictPostProc::InfoDialog(ALayer* layer) {
    if (fOverlay == nullptr) return true;
    ALocalRect before;
    // Taken before the dialog, which may change the chart's rectangle. The old area and the new
    // one are both invalidated below, or parts of the old chart would stay on the screen.
    GetBounds(layer, before);
    fOverlay->InfoDialog(layer);
    SetRect(fOverlay->GetBoundRect());
    if (layer != nullptr) {
        layer->InvalidateScreenRect(before);
        InvalidateBounds(layer);
        // The cast gives null when the next handler is missing or is no AObject; then nobody is
        // told of the change.
        if (auto* document = dynamic_cast<AObject*>(layer->GetNextHandler())) document->Changed(0);
    }
    return true;
}

void APictPostProc::RenameLayerReference(const std::string& oldName, const std::string& newName) {
    if (fOverlay != nullptr) fOverlay->RenameSourceLayer(oldName, newName);
}

bool APictPostProc::HandlesOwnSelection() { return fOverlay != nullptr && fOverlay->HasOwnDrag(); }

void APictPostProc::AttachToLayer(ALayer* layer) {
    if (fOverlay != nullptr) fOverlay->FrameHook(layer);
}

ACursorId APictPostProc::GetCursor(AView* view, ASelectionPart part, int partKind) {
    if (fOverlay == nullptr) return ARectangularPictObject::GetCursor(view, part, partKind);
    return fOverlay->GetCursor(LayerOf(view), part, partKind);
}

void APictPostProc::GetScreenBounds(AView* view, ALocalRect& bounds) {
    if (fOverlay == nullptr) {
        ARectangularPictObject::GetScreenBounds(view, bounds);
        return;
    }
    // Without a layer the caller's rectangle keeps its value.
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(fOverlay->GetBoundRect(), bounds);
}

std::function<void()> APictPostProc::KeepShape(int selectedOnly) {
    // Both halves are kept, so undoing a transform restores the overlay along with the rectangle.
    // Without an overlay the function stays empty and is tested before the call, since calling an
    // empty std::function throws.
    std::function<void()> frame = fOverlay != nullptr ? fOverlay->KeepFrame() : std::function<void()>();
    return [rect = ARectangularPictObject::KeepShape(selectedOnly), frame] {
        rect();
        if (frame) frame();
    };
}

int APictPostProc::Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) {
    // The base must run first, because the overlay takes its new bounds from Rect(). The mapping
    // is then updated from those bounds and the layout comes last.
    const int result = ARectangularPictObject::Transform(matrix, selectedOnly, newBounds);
    if (fOverlay != nullptr) {
        fOverlay->SetBoundRect(Rect(), 1);
        fOverlay->UpdateMapping();
        fOverlay->UpdateLayout(nullptr, 1);
    }
    newBounds = Rect();
    return result;
}

void APictPostProc::DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) {
    if (fOverlay != nullptr) {
        // The overlay is told that it is selected only when the drawing is not plain, so a plain
        // drawing shows no selection marks of its own.
        const std::int32_t selected = IsSelected() != 0 && plain == 0 ? 1 : 0;
        fOverlay->DrawIfVisible(LayerOf(view), update, selected, flags);
    }
    ARectangularPictObject::DrawIfInRect(view, plain, update, flags);
}

void APictPostProc::DrawDragFeedback(AView* view, ALocalPoint offset) {
    // A frame without overlay passes this test and shows the rectangle's feedback.
    if (fOverlay != nullptr && fOverlay->GetDrawBoundingBox() == 0) return;
    ARectangularPictObject::DrawDragFeedback(view, offset);
}

void APictPostProc::InvalidateBounds(AView* view) {
    ARectangularPictObject::InvalidateBounds(view);
    // Asked only of a selected frame, unlike in Redraw, which passes the request on in either
    // state.
    if (fOverlay != nullptr && IsSelected() != 0) fOverlay->RedrawSelection(LayerOf(view));
}

void APictPostProc::Redraw(AView* view) {
    ARectangularPictObject::Redraw(view);
    if (fOverlay != nullptr) fOverlay->RedrawSelection(LayerOf(view));
}

void APictPostProc::Write(AStream& stream) {
    ARectangularPictObject::Write(stream);
    // A missing overlay is written as a null reference, so the record has the same parts either
    // way and Read gets a frame without overlay again.
    WriteObjectRef(stream, fOverlay != nullptr ? fOverlay->Saveable() : nullptr);
}

void APictPostProc::Read(AStream& stream) {
    ARectangularPictObject::Read(stream);
    delete fOverlay;
    // Cleared before the read, so that a read that ends early cannot leave the destructor a
    // pointer to the deleted overlay.
    fOverlay = nullptr;
    ReadOwnedObjectRef(stream, fOverlay, [](XFramedOverlay* half) { delete half; });
}
