// The "Layer" functions of a layer's expressions: its name, its layer
// parameters, whether it is empty and the range of a parameter's values.
// The information, domain, data, mesh and grid layers put one into their
// function owner.
#pragma once

#include "expression/AStringMapFunCx.h"

class ALayerStrMapFunCx : public AStringMapFunCx {
public:
    explicit ALayerStrMapFunCx(ALayer* layer);
    ~ALayerStrMapFunCx() override;

    // ParamMin and ParamMax see every kind of parameter in their argument.
    std::int32_t ArgumentFlags(const std::string& name) override;
    void CategoryName(std::string& out) override;
};
