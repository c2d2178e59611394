// The "Element" functions: what an expression evaluated for one element of
// a mesh layer (the evaluation context's object, the element's handle) asks
// of it: its number, area, icon, centre, nodes, sides, neighbours and
// angles, whether it touches the boundary or has override values, and the
// parameter aggregates over its outline.  Every mesh layer makes one bound
// to itself.
#pragma once

#include "expression/AStringMapFunCx.h"
#include "meshlayers/MeshFunctionSupport.h"

class AMeshLayer;

class AElemFunCx : public AStringMapFunCx {
public:
    explicit AElemFunCx(AMeshLayer* layer);
    ~AElemFunCx() override;

    void CategoryName(std::string& out) override;
    virtual AMeshLayer* GetMeshLayer() const;
};
