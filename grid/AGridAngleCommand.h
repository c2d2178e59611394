// "Set Grid Angle": the grid's angle typed in degrees in "dGridAngleDBox",
// with undo and redo.
#pragma once

#include "framework/ACommand.h"

class ADialogBox;
class AGraphicGrid;
class AGridLayer;

class AGridAngleCommand : public ACommand {
public:
    explicit AGridAngleCommand(AGridLayer* layer);

    // The dialog: false when the user cancels it; on OK the angle typed is
    // kept for DoIt.
    bool Ask() override;
    // The new angle (redo) and the drawing area grown to the turned grid,
    // after the dialog when it was not asked yet; a cancel there leaves
    // nothing to undo and no change.
    void DoIt() override;
    void RedoIt() override { SetAngle(fNewAngle); }
    void UndoIt() override { SetAngle(fOldAngle); }
    void GetName(std::string& name, bool done) const override;

    double GetOldAngle() const { return fOldAngle; }
    double GetNewAngle() const { return fNewAngle; }

protected:
    // Runs the dialog modally: 1 for OK.  Tests answer it.
    virtual int RunDialog(ADialogBox& dialog);

private:
    void SetAngle(double angle);

    AGridLayer* fLayer;
    AGraphicGrid* fGrid;
    double fOldAngle = 0.0;
    double fNewAngle = 0.0;
};
