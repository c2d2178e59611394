// The "Contour Intersection" functions: the length and the area of the
// evaluation's contour inside the context's clip polygon, the area without
// the contour's islands.  The export templates make one, bound to no
// layer; the contour's layer is the evaluation context's.
#pragma once

#include "expression/AStringMapFunCx.h"

class ACntrIntersectFunCx : public AStringMapFunCx {
public:
    // The kind mask of the expressions that see these functions.
    static constexpr std::int32_t kKindMask = 512;

    explicit ACntrIntersectFunCx(ALayer* layer = nullptr);
    ~ACntrIntersectFunCx() override;

    void CategoryName(std::string& out) override;
};
