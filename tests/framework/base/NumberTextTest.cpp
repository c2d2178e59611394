// Measures shown in dialogs read as numbers: no exponent where a modeller's
// areas, lengths and map coordinates lie.
#include "framework/base/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PrintMeasureTest, SixSignificantDigitsInFixedNotation) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3203970.4, "3203970"},       // an area of square metres
        {5712345.678, "5712346"},     // a map coordinate
        {999999.7, "1000000"},
        {12.3456789, "12.3457"},
        {0.5, "0.5"},
        {250.0, "250"},
        {-1234.5678, "-1234.57"},
        {0.000123456, "0.000123456"},
        {0.0, "0"},
        {-0.0000001, "-1e-07"},       // too small for fixed notation
        {2.5e15, "2.5e+15"},          // too large
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(numtext::PrintMeasure(c.value), c.text) << c.value;
}

}  // namespace
