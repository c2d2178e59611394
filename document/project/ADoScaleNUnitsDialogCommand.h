// Command 614: the scale and units dialog "dScaleNUnitsDialogBox1".  So many
// screen units stand for so many real units (along x and y apart when the
// scale is not uniform); the units, the directions of the axes and whether
// the drawing keeps its logical or its physical size go to the scale
// manager, which refuses a drawing too large for the screen coordinates.
#pragma once

#include "document/project/ADocumentDialogCommand.h"

#include <cstdint>

class AOIWidget;

class ADoScaleNUnitsDialogCommand : public ADocumentDialogCommand {
public:
    static constexpr std::int32_t kNumber = 614;
    static constexpr const char* kTooLarge =
        "Sorry, the requested document size is too large...\n(Try reducing the ratio of screen units to real "
        "world units)";
    // Counts so far apart, or so near 0, that the drawing's numbers would
    // overflow (a screen count of 1e-320).
    static constexpr const char* kScaleOutOfReach =
        "The drawing cannot compute with the scale these numbers make: one screen unit would stand for too much "
        "or too little. Please type other numbers.";

    ADoScaleNUnitsDialogCommand(std::int32_t number, AMeshDocument* document)
        : ADocumentDialogCommand(number, document) {}

    void DoIt() override;
    // "Uniform*TButton" and "NonUni*TButton": enables the panel of the kind
    // of scale chosen and carries the real count over to its fields.
    virtual void ToggleUniform(AOIWidget* child, std::intptr_t value);
    // A radio button chosen: the others of its group go off.
    virtual void ChooseRadio(AOIWidget* child, std::intptr_t value);

private:
    ADialogBox* fDialog = nullptr;
};
