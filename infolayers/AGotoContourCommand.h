// Go to Contour: asks for a name in "dGotoDBox" and selects and shows the
// first contour, in family order, whose name begins with the typed text in
// any letter case.  A selection change, not undoable.
#pragma once

#include <string>

#include "document/commands/ASelectionCommand.h"

class AContourLayer;
class AGraphicContour;

class AGotoContourCommand : public ASelectionCommand {
public:
    AGotoContourCommand(AContourLayer* layer, XSelectionHandler* handler);

    void DoIt() override;

    // The first contour whose name begins with the text, letters compared
    // upper-cased; null when none does (the empty text finds the first).
    static AGraphicContour* FindByName(AContourLayer& layer, const std::string& text);
    // Selects the contour alone and shows its first vertex.
    static void GoTo(AContourLayer& layer, AGraphicContour& contour);

private:
    AContourLayer* layer_ = nullptr;
};
