// "Set Line Pos": puts one interior grid line at a typed absolute position.
// Doing it again exchanges the two positions, so undo and redo are the same
// operation.
#pragma once

#include "framework/ACommand.h"

#include <cstdint>

class AGridLayer;

class ASetLinePosCommand : public ACommand {
public:
    // The context is the layer; the position is absolute (the origin of
    // the axis included).
    ASetLinePosCommand(AGridLayer* layer, std::int32_t axis, std::int32_t index, double position);

    void DoIt() override;
    void UndoIt() override { DoIt(); }
    void RedoIt() override { DoIt(); }
    void GetName(std::string& name, bool done) const override;

private:
    AGridLayer* fLayer;
    std::int32_t fAxis;
    std::int16_t fIndex;
    double fOther = 0.0;
    double fPosition;
};
