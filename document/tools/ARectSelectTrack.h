// The arrow's rubber-band selection: after tracking, the objects wholly
// inside the rectangle become the selection, or, with Shift held when it
// began, have their selection toggled.  The change is posted as a selection
// command.
#pragma once

#include <cstdint>

#include "framework/AStretchRect.h"

class XSelectionHandler;

class ARectSelectTrack : public AStretchRect {
public:
    ARectSelectTrack(std::int32_t number, ACommandHandler* context, ALayerBase* layer, ALocalPoint startPoint,
                     int extend, XSelectionHandler* handler, int partKind);

    void DoIt() override;

private:
    std::int32_t fExtend = 0;
    XSelectionHandler* fHandler = nullptr;
    std::int32_t fPartKind = 0;
};
