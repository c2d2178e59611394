// The parameters of an information or domain layer as functions of its
// expressions: the layer functions with a class of their own.
#pragma once

#include "document/functions/ALayerFunCx.h"

class AContourLayerFunCx : public ALayerFunCx {
public:
    explicit AContourLayerFunCx(ALayer* layer);
    ~AContourLayerFunCx() override;
};
