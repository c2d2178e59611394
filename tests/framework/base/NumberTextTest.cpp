// Measures shown in dialogs read as numbers: no exponent where a modeller's
// areas, lengths and map coordinates lie.
#include "framework/base/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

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

// The fixed conversion in integer arithmetic writes what std::to_chars
// writes: exact halves to the even digit, signed zeros, values that round
// to zero or carry into a new digit, the ends of its 63-bit reach and the
// values and decimals beyond it, over every count of decimals it takes and
// a few past them.
TEST(FixedCharsTest, WritesWhatToCharsWrites) {
    std::vector<double> values = {
        0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 3.5, 0.125, 0.375, -0.625, 0.05, 0.15, 0.25, 0.35, 9.5, 99.5,
        999.9999995, 0.0004999, 0.00049999999999999999, 1234.5, 1.0 / 3.0, -2.0 / 3.0, 990.0 / 3.0, 742.5, 1e-5,
        5e-324, 2.2250738585072014e-308, 1e-300, 1e15, 1e16, 4611686018427387904.0, 4611686018427387903.0,
        9223372036854775807.0, 1e19, 1.8446744073709552e19, 1e22, 1e100, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // Halves at a deep decimal, and values on both sides of them.
    for (int k = 1; k <= 20; ++k) {
        const double half = std::ldexp(1.0, -k);
        for (const double v : {half, 3 * half, 1 + half, 1000 + 5 * half}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, 0.0));
            values.push_back(-std::nextafter(v, 2 * v + 1));
        }
    }
    std::uint64_t state = 987654321;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    for (int i = 0; i < 4000; ++i) {
        const std::uint64_t r = next();
        const double unit = static_cast<double>(r >> 11) / 9007199254740992.0;
        values.push_back((unit - 0.5) * std::pow(10.0, static_cast<int>(r % 44) - 22));
        values.push_back(static_cast<double>(static_cast<std::int64_t>(next() % 2000001) - 1000000) /
                         std::pow(10.0, static_cast<int>(r % 9)));
    }
    char made[2048];
    char expected[2048];
    for (int decimals = 0; decimals <= 24; ++decimals) {
        for (const double value : values) {
            const char* end = numtext::FixedChars(made, made + sizeof made, value, decimals);
            const char* expectedEnd =
                std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, decimals).ptr;
            ASSERT_EQ(std::string(static_cast<const char*>(made), end),
                      std::string(static_cast<const char*>(expected), expectedEnd))
                << std::hexfloat << value << " with " << std::dec << decimals << " decimals";
        }
    }
}

}  // namespace
