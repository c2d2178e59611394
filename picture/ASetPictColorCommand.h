// "Objects Color Change": gives every selected picture object the colour
// index of a palette entry (entry p, counted from 1, is index p - 1; 0 and
// below are taken as they are), undoably; undo gives each object its own
// former index back.
#pragma once

#include "document/commands/ASelectionCommand.h"

#include <cstdint>
#include <string>
#include <vector>

class ALayer;
class APictContainer;

class ASetPictColorCommand : public ASelectionCommand {
public:
    ASetPictColorCommand(ALayer* layer, APictContainer* container, std::int32_t paletteNumber);

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    // The colour index the palette number gives.
    std::int32_t NewColorIndex() const { return fPalette > 0 ? fPalette - 1 : fPalette; }
    const std::vector<std::int32_t>& GetOldIndexes() const { return fOldColors; }
    const std::vector<std::int32_t>& GetObjectIndexes() const { return fObjects; }

private:
    void NotifyLayer();

    ALayer* fLayer;
    APictContainer* fContainer;
    std::int32_t fPalette;
    std::vector<std::int32_t> fOldColors;
    std::vector<std::int32_t> fObjects;
};
