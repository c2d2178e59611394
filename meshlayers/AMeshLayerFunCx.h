// The "Mesh" functions: the counts, area and bandwidth of a mesh layer's
// mesh, the number of its node and element parameters, an expression
// evaluated at one node or element chosen by number or index, and the
// count, sum, average and standard deviation of an expression over the
// nodes or elements that meet a condition.  Offered in expressions of every
// parameter kind; every mesh layer makes one bound to itself.
#pragma once

#include "expression/AStringMapFunCx.h"

class AMeshLayer;

class AMeshLayerFunCx : public AStringMapFunCx {
public:
    explicit AMeshLayerFunCx(AMeshLayer* layer);
    ~AMeshLayerFunCx() override;

    // The names inside the unevaluated arguments of the node functions are
    // resolved among the layer and node parameters (80), those of the
    // element functions among the layer and element parameters (48).
    std::int32_t ArgumentFlags(const std::string& name) override;
    void CategoryName(std::string& out) override;
    virtual AMeshLayer* GetMeshLayer() const;
};
