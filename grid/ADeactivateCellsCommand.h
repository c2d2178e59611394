// "Deactivate": toggles the active state of every selected block of the
// layer's grid, undoably; undo and redo toggle the same blocks again.
#pragma once

#include "document/commands/ASelectionCommand.h"

#include <cstdint>
#include <vector>

class AGridLayer;

class ADeactivateCellsCommand : public ASelectionCommand {
public:
    explicit ADeactivateCellsCommand(AGridLayer* layer);

    void DoIt() override;
    void UndoIt() override { Toggle(); }
    void RedoIt() override { Toggle(); }
    void GetName(std::string& name, bool done) const override;

    // The table-order words (column × 65536 + row) of the toggled blocks.
    const std::vector<std::int32_t>& GetToggled() const { return fToggled; }

private:
    void Toggle();

    AGridLayer* fGridLayer;
    // The modifiers held when the command was made; kept, not used.
    std::int32_t fModifiers = 0;
    std::vector<std::int32_t> fToggled;
};
