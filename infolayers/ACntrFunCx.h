// The "Contour" functions: what an expression evaluated for one contour of
// an information or domain layer (the evaluation context's object) asks of
// it: its area, length, icon, name, type and vertices, whether it has
// override values, and the parameter aggregates over its outline.  Every
// such layer makes one bound to itself as its first function context.
#pragma once

#include "expression/AStringMapFunCx.h"

class ACntrFunCx : public AStringMapFunCx {
public:
    explicit ACntrFunCx(ALayer* layer);
    ~ACntrFunCx() override;

    void CategoryName(std::string& out) override;
    virtual ALayer* GetContourLayer() const { return GetLayer(); }
};
