// "Cell Icon Change": gives every selected block of the layer's grid one
// icon (0 removes it), undoably; each block gets its own former icon back on
// undo.
#pragma once

#include "document/commands/ASelectionCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class AGridLayer;

class ASetCellIconCommand : public ASelectionCommand {
public:
    ASetCellIconCommand(AGridLayer* layer, std::int32_t icon);

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    std::int32_t GetIcon() const { return fIcon; }
    // The changed blocks' former icons and table-order words (column ×
    // 65536 + row), in the order they were changed.
    const std::vector<std::int32_t>& GetOldIcons() const { return fOldIcons; }
    const std::vector<std::int32_t>& GetBlocks() const { return fBlocks; }

private:
    void SetIcon(std::int32_t word, std::int32_t icon);

    AGridLayer* fGridLayer;
    std::int32_t fIcon;
    std::vector<std::int32_t> fOldIcons;
    std::vector<std::int32_t> fBlocks;
};
