// The record of one drag of the selected contours of a family, whole or by
// their selected vertices.  Offsets come as pixel offsets (converted through
// the layer's scale manager) and real offsets.  A vertex drag of exactly one
// selected vertex snaps that vertex through the layer and moves by the
// snapped offset, forward and back.
#pragma once

#include <vector>

#include "geometry/ARealPoint.h"
#include "infolayers/AContourSelectionInformation.h"

class ALayer;

class AContourDragInformation : public AContourSelectionInformation {
public:
    // Message ids of refused drags (error code kRefusedCode, severity 2).
    static constexpr int kRefusedCode = 3002;
    static constexpr int kCrossesOther = 3010;
    static constexpr int kCrossesItself = 3011;

    explicit AContourDragInformation(AGraphicContourFamily* family) : family_(family) {}

    // The selected contours of the family.
    virtual void Collect();
    // Drag from vertex part-1, or of whole contours for part 0: every
    // contour that takes part gets the drag mark, every other loses it.
    virtual void Begin(int part);
    // Every held contour's rubber-band outline moved by the pixel offset.
    void DrawDragged(AView* view, ALocalPoint offset) override;
    // The box of the selected vertices (vertex drag) or of the contours.
    ALocalRect GetBounds(AView* view) override;
    // Tries the move: 1 when no contour crosses another, no reshaped contour
    // crosses itself and the nesting stays valid; otherwise raises the
    // pending error.  The contours keep their coordinates either way.
    virtual int Validate(AView* view, ALocalPoint offset);
    // Moves the dragged contours (back: by the negated snapped offset when
    // the drag snapped) and sorts the family.
    virtual void Perform(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int back);

    int Accepts(AView* view, ALocalPoint offset) override { return Validate(view, offset); }
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override {
        Perform(view, pixelOffset, realOffset, undoing);
    }

    int GetVertexIndex() const { return vertexIndex_; }
    bool IsSnapped() const { return snapped_; }
    const ARealPoint& GetSnappedOffset() const { return snappedOffset_; }
    bool IsVertexDrag() const { return vertexIndex_ >= 0; }

private:
    // The drag marks of this drag, whatever another drag marked since.
    void MarkDragged();
    // Moves the marked contours; a forward vertex drag snaps first.
    void MoveMarked(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset, bool back);
    void Snap(ALayer* layer, ALocalPoint pixelOffset);
    void InvalidateMarked(AView* view);

    AGraphicContourFamily* family_;
    int vertexIndex_ = -1;
    bool snapped_ = false;
    ARealPoint snappedOffset_;
    std::vector<AGraphicContour*> dragged_;
};
