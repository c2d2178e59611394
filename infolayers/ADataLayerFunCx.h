// The parameters of a data layer as functions of its expressions: the
// layer functions with a class of their own.  The data layer makes one.
#pragma once

#include "document/functions/ALayerFunCx.h"

class ADataLayerFunCx : public ALayerFunCx {
public:
    explicit ADataLayerFunCx(ALayer* layer);
    ~ADataLayerFunCx() override;
};
