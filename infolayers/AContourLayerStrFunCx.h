// The "Contour Layer" functions: an expression computed at one contour of
// the bound information or domain layer chosen by its number, and the
// count, sum, average and standard deviation of an expression over the
// contours that meet a condition.  Both expressions are evaluated for each
// contour with the contour as the evaluation's object, at its first vertex.
#pragma once

#include "expression/AStringMapFunCx.h"

class AContourLayerStrFunCx : public AStringMapFunCx {
public:
    static constexpr std::int32_t kKindMask = 19;

    explicit AContourLayerStrFunCx(ALayer* layer);
    ~AContourLayerStrFunCx() override;

    void CategoryName(std::string& out) override;
    virtual ALayer* GetContourLayer() const { return GetLayer(); }
};
