// The three switches of a grid layer that the layer description text
// carries: reversed x and y directions and values at block centres.  The
// grid layer implements it.
#pragma once

#include <cstdint>

class XGridLayerFlags {
public:
    virtual ~XGridLayerFlags() = default;
    virtual std::int32_t IsReverseX() const = 0;
    virtual std::int32_t IsReverseY() const = 0;
    virtual std::int32_t IsBlockCentered() const = 0;
    virtual void SetGridFlags(std::int32_t reverseX, std::int32_t reverseY, std::int32_t blockCentered) = 0;
};
