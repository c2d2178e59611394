/*
 * Carries the drag of a single contour vertex: it draws the rubber lines, tests whether a position
 * is allowed, and makes, undoes or redoes the move. Both Validate and the first MoveObjects change
 * the real contour through MoveVertex; Validate then puts it back, while MoveObjects keeps
 * polygons from before and after for undo and redo.
 */
#include "infolayers/AVertexDragInforamtion.h"

#include <cassert>
#include <string>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/AScaleManagerBase.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/core/err.h"

AVertexDragInforamtion::AVertexDragInforamtion(AGraphicContour* contour, int index, AGraphicContourFamily* family)
    : contour_(contour), index_(index), family_(family) {
    assert(contour != nullptr && family != nullptr);
    const int count = contour->VertexCount();
    const bool closed = contour->IsClosed();
    // A closed contour repeats vertex 0 at the end, so the neighbours skip the repeated one. With
    // count = 5, index 0 has previous 3 and next 1, and index 4 has previous 3 and next 1 as well.
    // At the end of an open contour the missing neighbour stays -1.
    if (index > 0) {
        previous_ = index - 1;
    } else if (closed) {
        previous_ = count - 2;
    }
    if (index < count - 1) {
        next_ = index + 1;
    } else if (closed) {
        next_ = 1;
    }
}

void AVertexDragInforamtion::DrawDragged(AView* view, ALocalPoint offset) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return;
    if (contour_->IsPoint()) {
        contour_->DrawOutline(view, offset, 0);
        return;
    }
    ALocalPoint moved;
    contour_->VertexToScreen(view, index_, moved);
    moved.x += offset.x;
    moved.y += offset.y;
    for (int neighbour : {previous_, next_}) {
        // The end vertex of an open contour has one neighbour and so gets a single rubber line.
        if (neighbour < 0) continue;
        ALocalPoint from;
        contour_->VertexToScreen(view, neighbour, from);
        layer->DrawLine(from, moved);
    }
}

ALocalRect AVertexDragInforamtion::GetBounds(AView* view) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return {};
    ARealPoint p;
    ALocalPoint pixel;
    layer->RealToScreen(contour_->GetVertex(p, index_), pixel);
    // A vertex at pixel (10, 20) gives origin (9, 19) with size 2 by 2.
    return ALocalRect{pixel.x - 1, pixel.y - 1, 2, 2};
}

int AVertexDragInforamtion::Accepts(AView* view, ALocalPoint offset) {
    ARealPoint real;
    auto* layer = dynamic_cast<ALayer*>(view);
    if (AScaleManagerBase* scale = layer != nullptr ? layer->GetScaleManager() : nullptr) {
        scale->PixelDeltaToReal(offset, real);
    }
    return Validate(real);
}

// Tests run in order, and the first that fails decides the message: self-crossing, crossing
// another contour, then nesting. The nesting test needs a freshly sorted family, so the sort
// happens only once the first two have passed.
int AVertexDragInforamtion::Validate(const ARealPoint& offset) {
    const APolygon saved = contour_->GetPolygon();
    const std::string marks = contour_->GetSelectionMarks();
    MoveVertex(offset);
    int message = 0;
    bool sorted = false;
    if (!contour_->IsSimple()) {
        message = kCrossesItself;
    } else if (!family_->CrossesNoOther(*contour_)) {
        message = kCrossesOther;
    } else {
        // Sorting may also turn the contour round: the saved vertices are
        // put back whole.
        family_->UpdateHierarchy(nullptr);
        sorted = true;
        if (family_->NestingIsValid() == 0) message = kBadNesting;
    }
    contour_->SetPolygon(saved);
    contour_->SetSelectionMarks(marks);
    // The family was sorted with the trial position, so it must be sorted again now that the saved
    // vertices are back.
    if (sorted) family_->UpdateHierarchy(nullptr);
    // Raised last, so that a refusal finds the contour and the family already restored.
    if (message != 0) kit::Raise(2, kRefusedCode, message);
    return 1;
}

void AVertexDragInforamtion::MoveVertex(const ARealPoint& offset) {
    const int count = contour_->VertexCount();
    const bool closed = contour_->IsClosed();
    ARealPoint p;
    contour_->GetVertex(p, index_);
    const ARealPoint moved(p.x + offset.x, p.y + offset.y);
    contour_->SetVertex(index_, moved);
    // The first and last vertices of a closed contour are the same point; moving just one would
    // pull the contour open. With 5 vertices, moving index 0 also writes index 4, and the reverse.
    if (!closed) return;
    if (index_ == 0) {
        contour_->SetVertex(count - 1, moved);
    } else if (index_ == count - 1) {
        contour_->SetVertex(0, moved);
    }
}

void AVertexDragInforamtion::MoveObjects(AView* view, ALocalPoint, const ARealPoint& realOffset, int undoing) {
    auto* layer = dynamic_cast<ALayer*>(view);
    contour_->InvalidateBounds(view);
    if (undoing != 0) {
        // Undoing before a move has been made leaves the polygon alone, because before_ is still
        // empty.
        if (moved_) contour_->SetPolygon(before_);
    } else if (moved_) {
        // A redo restores the stored vertices and ignores realOffset, so no rounding builds up
        // over repeated undo and redo.
        contour_->SetPolygon(after_);
    } else {
        before_ = contour_->GetPolygon();
        MoveVertex(realOffset);
    }
    family_->UpdateHierarchy(nullptr);
    family_->MarkDirty();
    if (undoing == 0 && !moved_) {
        // Taken after the sort, which may turn the contour round, so that a redo starts from the
        // vertices as sorted.
        after_ = contour_->GetPolygon();
        moved_ = true;
    }
    contour_->InvalidateBounds(view);
    if (layer != nullptr && layer->IsColoredByParameter() != 0 && layer->GetLayerManager() != nullptr) {
        layer->GetLayerManager()->RefreshColoredLayers();
    }
}
