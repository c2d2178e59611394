// "Add Grid Line": the add-line tool's tracker.  A click adds one row or
// column line where it was pressed; a drag replaces the lines in and around
// the dragged band by evenly spaced new ones, whose count or distance the
// user gives in "dNumLinesDialogBox".  The press point arrives in the grid
// frame; the band's blocks start afresh while the blocks outside it keep
// their values.  Undo and redo give back the lines and every value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AStretchRect.h"
#include "grid/AGridEditState.h"

class AGraphicGrid;
class AGridLayer;

class AAddGridLine : public AStretchRect {
public:
    // Axis 0 adds row lines, any other column lines; a click (keep
    // tracking) takes the press point alone.
    AAddGridLine(AGridLayer* layer, AGraphicGrid* grid, ALocalPoint startPoint, std::int32_t axis,
                 std::int32_t keepTracking);

    void GetName(std::string& name, bool done) const override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;

    // "You are about to remove N cells and create M cells.\nAre you sure
    // you want to continue?"
    static std::string ReplacementQuestion(std::int64_t removed, std::int64_t created);

    // What the last do added: absolute positions after a replacement.
    const std::vector<double>& AddedRows() const { return fAddedRows; }
    const std::vector<double>& AddedColumns() const { return fAddedColumns; }
    // The relative positions the replacement removed.
    const std::vector<double>& RemovedRows() const { return fRemovedRows; }
    const std::vector<double>& RemovedColumns() const { return fRemovedColumns; }

protected:
    // A click's line; the replacement of a drag.  False when nothing
    // changed.
    bool AddAtClick(const ALocalPoint& point);
    bool ReplaceLines(const ALocalPoint& anchor, const ALocalPoint& current);
    // The dialog's answer: OK fills the two lists (absolute positions).
    virtual bool AskForPositions(const ALocalPoint& anchor, const ALocalPoint& current);

    AGridLayer* fGridLayer = nullptr;
    AGraphicGrid* fGrid = nullptr;
    std::int32_t fAxis = 0;
    std::int32_t fKeepTracking = 0;
    std::vector<double> fAddedRows;
    std::vector<double> fAddedColumns;
    std::vector<double> fRemovedRows;
    std::vector<double> fRemovedColumns;
    AGridEditState fBefore;
    AGridEditState fAfter;
};
