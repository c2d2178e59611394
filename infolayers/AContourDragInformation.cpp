/*
 * Moves the selected contours, or just their selected vertices, and checks beforehand whether the
 * move is allowed. Collect gathers the selection, Begin fixes the kind of drag and the list of
 * contours that move, Validate tries the move and puts everything back, and Perform carries it out
 * or reverses it. Begin must come before Validate and Perform, which work from its list. A vertex
 * drag may replace the given offset by a snapped one, which is kept in the record so that the
 * reverse move uses the same amount.
 */
#include "infolayers/AContourDragInformation.h"

#include <cassert>
#include <string>

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourEditSupport.h"
#include "kit/core/err.h"

namespace {

// A contour's state before the trial move in Validate; the polygon and marks are held as copies,
// the contour just by pointer.
struct SavedContour {
    AGraphicContour* contour;
    APolygon polygon;
    std::string marks;
};

}  // namespace

void AContourDragInformation::Collect() {
    assert(family_ != nullptr);
    CollectSelectedContours(*family_);
}

void AContourDragInformation::Begin(int part) {
    // Parts count from 1, so part 3 becomes vertex index 2 and part 0 becomes -1.
    vertexIndex_ = part - 1;
    dragged_.clear();
    for (int i = 0; i < family_->ContourCount(); ++i) {
        AGraphicContour* contour = family_->GraphicContourAt(i);
        if (contour->IsDragged(IsVertexDrag() ? 1 : 0) != 0) dragged_.push_back(contour);
    }
    MarkDragged();
}

void AContourDragInformation::MarkDragged() {
    // Marks are cleared on the whole family first, so that none left by another drag survives.
    // Validate and Perform call this again because the marks sit on the contours, not in this
    // record.
    for (int i = 0; i < family_->ContourCount(); ++i) family_->GraphicContourAt(i)->UnmarkDragged();
    for (AGraphicContour* contour : dragged_) contour->MarkDragged();
}

void AContourDragInformation::DrawDragged(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return;
    for (int i = 0; i < CountContours(); ++i) ContourAt(i)->DrawOutline(layer, offset, IsVertexDrag() ? 1 : 0);
}

ALocalRect AContourDragInformation::GetBounds(AView* view) {
    auto* layer = dynamic_cast<ALayer*>(view);
    ALocalRect united;
    if (layer == nullptr) return united;
    bool first = true;
    for (int i = 0; i < CountContours(); ++i) {
        AGraphicContour* contour = ContourAt(i);
        ALocalRect bounds;
        if (IsVertexDrag() && contour->HasSelectedVertices() != 0) {
            contour->GetSelectedVerticesScreenBounds(layer, bounds);
        } else {
            bounds = contour->GetShapeBounds(layer);
        }
        // The first rectangle is copied and not united, since uniting it with the default one
        // could stretch the result to a place where nothing is dragged.
        if (first) {
            united = bounds;
        } else {
            UniteLocalRects(united, bounds);
        }
        first = false;
    }
    return united;
}

void AContourDragInformation::Snap(ALayer* layer, ALocalPoint pixelOffset) {
    // Cleared first, so that an early return leaves the plain offset in use and not a snap from an
    // earlier call.
    snapped_ = false;
    AGraphicContour* owner = nullptr;
    int vertex = -1;
    int count = 0;
    for (AGraphicContour* contour : dragged_) {
        if (contour->HasSelectedVertices() == 0) continue;
        const int n = contour->VertexCount();
        for (int i = 0; i < n; ++i) {
            // The last stored vertex of a closed contour is left out of the count: of five stored
            // vertices only 0 to 3 are looked at.
            if (contour->IsClosed() && i == n - 1) continue;
            if (contour->IsVertexSelected(i) == 0) continue;
            ++count;
            owner = contour;
            vertex = i;
        }
    }
    // Snapping needs exactly one moving vertex; with two or more, one offset could not bring each
    // of them onto its own snap point.
    if (count != 1 || layer == nullptr) return;
    ALocalPoint pixel;
    owner->VertexToScreen(layer, vertex, pixel);
    pixel.x += pixelOffset.x;
    pixel.y += pixelOffset.y;
    // Only an end of an open line passes its own contour to SnapPoint; a middle vertex or one of a
    // closed contour passes null.
    const bool openEnd = !owner->IsClosed() && (vertex == 0 || vertex == owner->VertexCount() - 1);
    ARealPoint snapped;
    if (auto* contourLayer = dynamic_cast<AContourLayer*>(layer)) {
        contourLayer->SnapPoint(snapped, pixel, openEnd ? owner : nullptr);
    } else {
        layer->ScreenToReal(pixel, snapped);
    }
    ARealPoint at;
    owner->GetVertex(at, vertex);
    // The offset is the way from the vertex's present place to the snap point, so it must be
    // worked out before the move. A vertex at x = 10 that snaps to 12.5 gives 2.5.
    snappedOffset_ = ARealPoint(snapped.x - at.x, snapped.y - at.y);
    snapped_ = true;
}

void AContourDragInformation::MoveMarked(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                                         bool back) {
    // Only a forward move looks for a snap. The reverse reuses the stored one, as a fresh search
    // from the moved place could find another point.
    if (!back && IsVertexDrag()) Snap(layer, pixelOffset);
    ARealPoint offset = realOffset;
    // A snapped offset is negated here for the way back, but realOffset is used as given in both
    // directions, so without a snap the caller must pass the reversed offset itself.
    if (snapped_) offset = back ? ARealPoint(-snappedOffset_.x, -snappedOffset_.y) : snappedOffset_;
    for (AGraphicContour* contour : dragged_) contour->MoveBy(offset, IsVertexDrag());
}

int AContourDragInformation::Validate(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    ARealPoint real;
    if (AScaleManager* scale = layer != nullptr ? layer->GetScaleManager() : nullptr) {
        scale->PixelDeltaToReal(offset, real);
    }
    MarkDragged();
    // The check moves the real contours, so their polygons and marks are copied first and put back
    // below whatever the outcome.
    std::vector<SavedContour> saved;
    AContourBlock still, whole, reshaped;
    for (int i = 0; i < family_->ContourCount(); ++i) {
        AGraphicContour* contour = family_->GraphicContourAt(i);
        if (contour->IsMarkedDragged() == 0) {
            still.InsertAt(contour, -1);
            continue;
        }
        saved.push_back({contour, contour->GetPolygon(), contour->GetSelectionMarks()});
        // A contour without selected vertices counts as moved whole even in a vertex drag. The
        // three groups let NoCrossingsAmong tell still, shifted and reshaped contours apart.
        const bool reshapes = IsVertexDrag() && contour->HasSelectedVertices() != 0;
        (reshapes ? reshaped : whole).InsertAt(contour, -1);
    }
    MoveMarked(layer, offset, real, false);
    int message = 0;
    bool sorted = false;
    for (AContour* contour : reshaped) {
        // Only reshaped contours are tested against themselves, because shifting a contour whole
        // cannot make it cross itself.
        if (!contour->IsSimple()) message = kCrossesItself;
    }
    if (message == 0 && !family_->NoCrossingsAmong(still, whole, reshaped)) message = kCrossesOther;
    if (message == 0) {
        // The nesting test needs a hierarchy built from the trial positions, so it is rebuilt
        // first, and only when the crossing tests have passed.
        family_->UpdateHierarchy(nullptr);
        sorted = true;
        if (family_->NestingIsValid() == 0) message = kCrossesOther;
    }
    // The saved coordinates come back exactly: sorting may have turned a
    // contour round, and moving back by the negated offset may round.
    for (const SavedContour& s : saved) {
        s.contour->SetPolygon(s.polygon);
        s.contour->SetSelectionMarks(s.marks);
    }
    // Needed only after the hierarchy was rebuilt for the trial, and only once the old coordinates
    // are back, since it must not be left describing the trial positions.
    if (sorted) family_->ContourChanged(nullptr);
    // Raised after the restoring, so that a refused drag leaves the contours where they were.
    if (message != 0) kit::Raise(2, kRefusedCode, message);
    return 1;
}

void AContourDragInformation::InvalidateMarked(AView* view) {
    for (AGraphicContour* contour : dragged_) contour->InvalidateBounds(view);
}

void AContourDragInformation::Perform(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int back) {
    auto* layer = dynamic_cast<ALayer*>(view);
    MarkDragged();
    // Invalidated before and after the move, so that both the old place and the new one are
    // redrawn.
    InvalidateMarked(view);
    MoveMarked(layer, pixelOffset, realOffset, back != 0);
    // The family hears of the change only after all contours have moved, not between one and the
    // next.
    family_->ContourChanged(nullptr);
    InvalidateMarked(view);
    contouredit::RefreshColouredLayers(layer);
}
