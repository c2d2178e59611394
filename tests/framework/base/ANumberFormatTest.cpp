#include "framework/base/ANumberFormat.h"
#include "tests/support/NeededTools.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

ANumberFormat Parsed(const char* text) {
    ANumberFormat format;
    format.Parse(text);
    return format;
}

struct ParseCase {
    const char* text;
    std::int32_t width, kind, digits, decimals;
};

TEST(ANumberFormatTest, ParsesTextForms) {
    const ParseCase cases[] = {
        {"G8", 0, ANumberFormat::kGeneral, 8, 0},
        {"i6", 0, ANumberFormat::kInteger, 6, 0},
        {"F10.3", 0, ANumberFormat::kFixed, 10, 3},
        {"E14.6", 0, ANumberFormat::kExponent, 14, 6},
        {"d12.4", 0, ANumberFormat::kExponent, 12, 4},
        {"12G8", 12, ANumberFormat::kGeneral, 8, 0},
        {"F10", 0, ANumberFormat::kGeneral, 10, 0},  // no decimals: general
        {"F.3", 0, ANumberFormat::kGeneral, 0, 0},   // no digits: general, n 0
        {"E12.", 0, ANumberFormat::kGeneral, 12, 0},
        {"", 0, ANumberFormat::kGeneral, 0, 0},
        {"X5", 0, ANumberFormat::kGeneral, 0, 0},
        {"G99999999999999", 0, ANumberFormat::kGeneral, 2147483647, 0},  // saturates
    };
    for (const ParseCase& c : cases) {
        ANumberFormat format = Parsed(c.text);
        EXPECT_EQ(format.width, c.width) << c.text;
        EXPECT_EQ(format.kind, c.kind) << c.text;
        EXPECT_EQ(format.digits, c.digits) << c.text;
        EXPECT_EQ(format.decimals, c.decimals) << c.text;
    }
}

TEST(ANumberFormatTest, ParseKeepsWhatTheTextDoesNotGive) {
    ANumberFormat format = Parsed("F10.3");
    format.Parse("G");  // n keeps its value, the decimals go
    EXPECT_EQ(format.kind, ANumberFormat::kGeneral);
    EXPECT_EQ(format.digits, 10);
    EXPECT_EQ(format.decimals, 0);

    format = Parsed("F10.3");
    format.Parse("?");  // width, kind and n become 0, the decimals stay
    EXPECT_EQ(format.digits, 0);
    EXPECT_EQ(format.decimals, 3);
}

TEST(ANumberFormatTest, ToSpecWritesTheTextForm) {
    ANumberFormat format;
    format.width = 12;
    format.digits = 8;
    EXPECT_EQ(format.ToSpec(), "12G8");
    for (const char* text : {"G8", "I6", "F10.3", "E14.6"}) EXPECT_EQ(Parsed(text).ToSpec(), text);
}

TEST(ANumberFormatTest, SampleAndPadField) {
    EXPECT_EQ(Parsed("F8.3").Sample(), "1234.678");
    EXPECT_EQ(Parsed("E10.3").Sample(), "12.456E+12");
    EXPECT_EQ(Parsed("G12").Sample(), "123456789012");
    EXPECT_EQ(Parsed("I5").PadField("1234567"), "*****");
    EXPECT_EQ(Parsed("I5").PadField("ab"), "ab   ");
    EXPECT_EQ(Parsed("G").PadField("anything"), "anything");
}

struct RealCase {
    double value;
    const char* format;  // null: no format
    const char* text;
};

TEST(ANumberFormatTest, RendersReals) {
    const RealCase cases[] = {
        {3.5, "G8", "     3.5"},
        {-3.5, "G8", "    -3.5"},
        {0.0, "G8", "      0."},
        {2.0, "G8", "      2."},
        {1234567.8, "G8", "1234568."},
        {12345678.0, "G8", "1.23e+07"},
        {0.00123, "G8", " 0.00123"},
        {1.5e-5, "G8", " 1.5e-05"},
        {1000.0, "G8", "   1000."},  // an exact power of ten stays fixed
        {1e100, "G10", "   1.e+100"},
        {7.0, "I5", "   7."},
        {3.14159, "F10.3", "     3.142"},
        {-2.5, "F6.0", "   -2."},
        {12345.678, "E12.4", "  1.2346e+04"},
        {2.0, nullptr, "2."},
        {0.1, nullptr, "0.1"},
        {3.14159265, nullptr, "3.14159"},
        {1e20, nullptr, "1.e+20"},
        {-0.000125, nullptr, "-0.000125"},
        {123456789.0, nullptr, "1.23457e+08"},
        {1.0 / 3.0, "G0", "0.333333333333333"},
    };
    for (const RealCase& c : cases) {
        ANumberFormat format;
        if (c.format != nullptr) format.Parse(c.format);
        EXPECT_EQ(FormatReal(c.value, c.format != nullptr ? &format : nullptr), c.text)
            << c.value << " with " << (c.format != nullptr ? c.format : "no format");
    }
}

TEST(ANumberFormatTest, RendersIntegers) {
    EXPECT_EQ(FormatInteger(42, nullptr), "42");
    EXPECT_EQ(FormatInteger(-2147483647 - 1, nullptr), "-2147483648");
    ANumberFormat g6 = Parsed("G6");
    EXPECT_EQ(FormatInteger(42, &g6), "    42");
    ANumberFormat f8 = Parsed("F8.2");
    EXPECT_EQ(FormatInteger(42, &f8), "   42.00");
}

TEST(ANumberFormatTest, AbsurdFieldLengthsAreCapped) {
    ANumberFormat format = Parsed("F2000000000.1999999999");
    std::string text = FormatReal(1.5, &format);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(ANumberFormat::kMaxFieldLength + 2));
    format = Parsed("G2000000000");
    EXPECT_EQ(FormatReal(-1.5, &format).size(),
              static_cast<std::size_t>(ANumberFormat::kMaxFieldLength));
    EXPECT_EQ(format.Sample().size(), static_cast<std::size_t>(ANumberFormat::kMaxFieldLength));
    // The largest double in a wide fixed field has all its digits.
    format = Parsed("F10.2");
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::max(), &format).size(), 309u + 3u);
}

TEST(ANumberFormatTest, IgnoresTheUsersLocale) {
    // A locale with a decimal comma must not change the texts.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) VELMO_SKIP_WITHOUT_TOOL() << "no German locale";
    ANumberFormat format = Parsed("F6.2");
    std::string text = FormatReal(2.5, &format);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "  2.50");
}

}  // namespace
