// "Go to Block": asks for a column and row in "dGotoBlockDBox" and selects
// that block alone, in the layer's numbering, marking its centre.  A
// selection change, not undoable.
#pragma once

#include "document/commands/ASelectionCommand.h"

#include <cstdint>

class AGridLayer;

class AGotoCellCommand : public ASelectionCommand {
public:
    explicit AGotoCellCommand(AGridLayer* layer);

    void DoIt() override;

    // Selects the block of the user's column and row alone and marks its
    // centre.
    static void GoTo(AGridLayer& layer, std::int32_t column, std::int32_t row);

private:
    AGridLayer* fGridLayer;
};
