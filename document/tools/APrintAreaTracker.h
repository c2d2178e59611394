// Drags one edge of the print area from a ruler: the press grabs the edge
// it lies within the scale manager's tolerance of (the left or top edge
// first), the edge moves within the print-area bounds and keeps its
// distance from the opposite edge, and the new area is stored when the
// drag is done.  A press that grabs no edge is never run.
#pragma once

#include "document/tools/ARulerTracker.h"

class APrintAreaTracker : public ARulerTracker {
public:
    // The press point is in content pixels.
    APrintAreaTracker(ACommandHandler* context, ARulerBase* ruler, AScroller* scroller, AScaleManagerBase* manager,
                      ALocalPoint press);

    // Moves the grabbed edge to the pointer, once the drag has started.
    void DoIt() override;
    // Whether the press grabbed an edge.
    virtual int HasEdge();

    bool DragsLeft() const { return fDragLeft != 0; }
    bool DragsRight() const { return fDragRight != 0; }
    bool DragsTop() const { return fDragTop != 0; }
    bool DragsBottom() const { return fDragBottom != 0; }

private:
    std::int32_t fDragLeft = 0;
    std::int32_t fDragRight = 0;
    std::int32_t fDragTop = 0;
    std::int32_t fDragBottom = 0;
};
