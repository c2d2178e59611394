// The mathematical functions: Abs to Sign, the lazy If and Index, the
// override and interpolation switches DefaultValue and Interpolate, the tests
// IsNA, IsNAN and IsNumber, and the position X and Y.  It takes part in every
// expression (flags mask 0x7fff).
//
// Domain errors (Sqrt of a negative number, Div by 0, ...) end inside the
// function: the call gives "$NaN" and leaves the pending error (severity 3,
// code 5002, messages 5004 to 5007) for the caller to report.
#pragma once

#include "expression/AStringMapFunCx.h"

#include <cstdint>

class AMathFunCx : public AStringMapFunCx {
public:
    explicit AMathFunCx(ALayer* layer = nullptr);
    ~AMathFunCx() override;

    void CategoryName(std::string& out) override;
    // X() and Y() read the position of the context.
    std::int32_t DirectField(void* descriptor) override;

    // Rand's generator is seeded once, from the clock, when the program
    // starts, and advanced one step per call.  Tests seed it themselves.
    static void SeedRandom(std::uint32_t seed);
    // One step of the generator: a number from 0 to 32767.
    static std::int32_t NextRandom();
};

// Message ids of the mathematical functions' domain errors.
inline constexpr int kNegativeArgumentMessage = 5004;  // Sqrt, Log, Log10
inline constexpr int kOutOfDomainMessage = 5005;       // ASin, ACos
inline constexpr int kZeroDivisorMessage = 5006;       // Div, Mod
inline constexpr int kBothZeroMessage = 5007;          // ATan2
