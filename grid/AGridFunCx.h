// The "Block" functions: what an expression evaluated at one block of the
// bound grid layer's grid asks of it (the evaluation context's object is
// the block identifier, column × 65536 + row): its geometry, numbering,
// state and icon, gradients of an expression across the neighbouring
// blocks, and the parameter aggregates over the block's outline.  The grid
// layer makes one bound to itself.
#pragma once

#include "expression/AStringMapFunCx.h"

class AGridFunCx : public AStringMapFunCx {
public:
    // Block parameters.
    static constexpr std::int32_t kKindMask = 128;

    explicit AGridFunCx(ALayer* layer);
    ~AGridFunCx() override;

    void CategoryName(std::string& out) override;
};
