// The record of one contour vertex being dragged: the contour, the vertex,
// its neighbours along the contour (-1 for none) and the family whose rules
// the new position must keep.  A move is tried on the contour itself and
// undone by restoring the saved vertices, so a refused move leaves every
// coordinate as it was.
#pragma once

#include "document/layers/ADragSelectInfo.h"
#include "geometry/APolygon.h"

class AGraphicContour;
class AGraphicContourFamily;

class AVertexDragInforamtion : public ADragSelectInfo {
public:
    // Message ids of refused moves (error code kRefusedCode, severity 2).
    static constexpr int kRefusedCode = 3002;
    static constexpr int kCrossesOther = 3010;
    static constexpr int kCrossesItself = 3011;
    static constexpr int kBadNesting = 3012;

    AVertexDragInforamtion(AGraphicContour* contour, int index, AGraphicContourFamily* family);

    int GetIndex() const { return index_; }
    int GetPrevious() const { return previous_; }
    int GetNext() const { return next_; }

    // A point's square, else the rubber lines from the neighbours to the
    // vertex moved by the offset.
    void DrawDragged(AView* view, ALocalPoint offset) override;
    // The 2 by 2 pixel rectangle around the vertex.
    ALocalRect GetBounds(AView* view) override;
    // Validate with the pixel offset in real units.
    int Accepts(AView* view, ALocalPoint offset) override;
    // Tries the move: 1 when the contour stays simple, crosses no other
    // contour and the nesting stays valid; otherwise raises the pending
    // error.  The contour and the family are left as they were.
    virtual int Validate(const ARealPoint& offset);
    // Adds the offset to the vertex; the first and last vertex of a closed
    // contour move together.
    virtual void MoveVertex(const ARealPoint& offset);
    // Moves the vertex and sorts the family; undoing puts the vertices back
    // exactly as they were, and a redo puts back the moved ones.
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;
    virtual int CanUndo() const { return 1; }

private:
    AGraphicContour* contour_;
    int index_;
    int previous_ = -1;
    int next_ = -1;
    AGraphicContourFamily* family_;
    APolygon before_;
    APolygon after_;
    bool moved_ = false;
};
