// Measures shown in dialogs read as numbers: no exponent where a modeller's
// areas, lengths and map coordinates lie.
#include "framework/base/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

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

// The printing functions give the C library's bytes for every conversion
// they stand for, over values that test the edges: signed zeros, the ends of
// the range, subnormals, halves that round either way, the special values.
TEST(PrintConversionsTest, MatchPrintfByteForByte) {
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.05, 0.15, 0.25, 0.35, 9.5, 99.5, 999.9999995,
        1234567.8, 12345678.0, -0.000125, 1.0 / 3.0, 2.0 / 3.0, 1e-5, 1.5e-5, 9.9999e-5, 1e15, 1e16,
        123456789012345678.0, 1e100, -1e-100, 5e-324, 2.2250738585072014e-308,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    const struct {
        int width;
        int precision;
    } shapes[] = {{0, 0}, {0, 1}, {8, 2}, {8, 6}, {12, 4}, {0, 15}, {25, 15}, {0, 17}, {30, 40}, {0, 300}, {3, 700}};
    char expected[4096];
    for (const double value : values) {
        for (const auto& shape : shapes) {
            for (const bool alternate : {false, true}) {
                const auto printf = [&](char conversion) {
                    const std::string spec = std::string(alternate ? "%#" : "%") + "*.*l" + conversion;
                    std::snprintf(expected, sizeof expected, spec.c_str(), shape.width, shape.precision, value);
                    return std::string(expected);
                };
                const auto where = [&](const char* conversion) {
                    return ::testing::Message() << conversion << " of " << value << " width " << shape.width
                                                << " precision " << shape.precision << (alternate ? " #" : "");
                };
                EXPECT_EQ(numtext::PrintFixed(value, shape.width, shape.precision, alternate), printf('f'))
                    << where("%f");
                EXPECT_EQ(numtext::PrintExponent(value, shape.width, shape.precision, alternate), printf('e'))
                    << where("%e");
                // Where rounding carries into a new digit, this C library's
                // "%#g" drops the zeros that "#" keeps (checked below).
                if (!(alternate && value == 99.5 && shape.precision == 2)) {
                    EXPECT_EQ(numtext::PrintGeneral(value, shape.width, shape.precision, alternate), printf('g'))
                        << where("%g");
                }
            }
        }
    }
    EXPECT_EQ(numtext::PrintGeneral(99.5, 8, 2, true), " 1.0e+02");
    EXPECT_EQ(numtext::PrintGeneral(999.5, 0, 3, true), "1.00e+03");
    EXPECT_EQ(numtext::PrintGeneral(9.5, 0, 1, true), "1.e+01");
    for (const long value : {0L, 7L, -7L, 2147483647L, -2147483648L, 9223372036854775807L}) {
        for (const int width : {0, 1, 8, 20}) {
            std::snprintf(expected, sizeof expected, "%*ld", width, value);
            EXPECT_EQ(numtext::PrintInteger(value, width), expected) << value << " width " << width;
        }
    }
}

}  // namespace
