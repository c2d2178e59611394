// The lasso's selection: after tracking, the objects inside the free-hand
// path become the selection, or, with Shift held when it began, have their
// selection toggled.  A path of fewer than three points selects nothing.
#pragma once

#include <cstdint>

#include "framework/AStretchLasso.h"

class XSelectionHandler;

class ALassoSelectTrack : public AStretchLasso {
public:
    ALassoSelectTrack(std::int32_t number, ACommandHandler* context, ALayerBase* layer, ALocalPoint startPoint,
                      int extend, XSelectionHandler* handler, int partKind);

    void DoIt() override;

private:
    std::int32_t fExtend = 0;
    XSelectionHandler* fHandler = nullptr;
    std::int32_t fPartKind = 0;
};
