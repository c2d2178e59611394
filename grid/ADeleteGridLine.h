// "Delete": the delete-line tool's tracker.  Every interior line inside the
// dragged rectangle, or within 3 pixels of a click, goes; the border lines
// stay.  Undo gives back the lines with the values, marks and icons of the
// blocks they bounded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AStretchRect.h"
#include "grid/AGridEditState.h"

class AGraphicGrid;
class AGridLayer;

class ADeleteGridLine : public AStretchRect {
public:
    ADeleteGridLine(AGridLayer* layer, AGraphicGrid* grid, ALocalPoint startPoint, std::int32_t keepTracking);

    void GetName(std::string& name, bool done) const override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;

    // The relative positions deleted, from the last line to the first.
    const std::vector<double>& DeletedRows() const { return fDeletedRows; }
    const std::vector<double>& DeletedColumns() const { return fDeletedColumns; }

protected:
    // Deletes the interior lines within the two raw screen points' band.
    void DeleteBetween(const ALocalPoint& anchor, const ALocalPoint& current);

    AGridLayer* fGridLayer = nullptr;
    AGraphicGrid* fGrid = nullptr;
    std::int32_t fKeepTracking = 0;
    std::vector<double> fDeletedRows;
    std::vector<double> fDeletedColumns;
    AGridEditState fBefore;
    AGridEditState fAfter;
};

// The feedback of both line commands: the band between a grid-frame anchor
// and a raw current point, drawn parallel to the grid's lines.
void DrawGridBand(AGridLayer* layer, AGraphicGrid* grid, const ALocalPoint& gridAnchor, const ALocalPoint& current);
