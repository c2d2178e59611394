// The palette tool that cuts the edge under the pointer out of its contour
// ("RemoveSegmentTool" on information layers, "GeoRemoveSegmentTool" on
// domain layers).  A closed contour inside another may be cut only in a
// domain layer.  Usable while some contour has an edge.
#pragma once

#include "framework/ACursorTool.h"

class ARemoveSegmentTool : public ACursorTool {
public:
    using ACursorTool::ACursorTool;

    int IsUsable() override;
    // Notes whether an edge that may be cut lies under the pointer, and
    // shows it by the cursor.
    void AdjustCursor(ALocalPoint point, int duringTracking) override;
    int DoClick(ALocalPoint point) override { return DoDrag(point); }
    // Cuts the edge under the point; nothing where none may be cut.
    int DoDrag(ALocalPoint point) override;

    bool IsSegmentUnderPointer() const { return segmentUnderPointer_; }

private:
    // Sets the flag for what lies under the point.
    void NoteSegmentAt(ALocalPoint point);

    bool segmentUnderPointer_ = false;
};
