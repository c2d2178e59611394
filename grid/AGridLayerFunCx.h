// The "Grid" functions: the bound grid layer's grid as a whole (its line
// positions and widths in the user's numbering, counts, angle and areas),
// an expression computed at a chosen block, and the count, sum, average and
// standard deviation of an expression over the blocks that meet a
// condition.  Both expressions are evaluated for each block with the block
// as the evaluation's object, at its centre.
#pragma once

#include "expression/AStringMapFunCx.h"

class AGridLayerFunCx : public AStringMapFunCx {
public:
    // Block parameters, layer parameters and 2.
    static constexpr std::int32_t kKindMask = 146;
    // The parameters that a grid export and the block aggregates take:
    // block and layer parameters.
    static constexpr std::int32_t kBlockAndLayerParameters = 144;

    explicit AGridLayerFunCx(ALayer* layer);
    ~AGridLayerFunCx() override;

    void CategoryName(std::string& out) override;
    // The parameters that the arguments of the block aggregates and of
    // CalcAtBlock may name.
    std::int32_t ArgumentFlags(const std::string& name) override;
};
