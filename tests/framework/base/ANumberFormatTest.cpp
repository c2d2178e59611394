#include "framework/base/ANumberFormat.h"
#include "framework/base/NumberText.h"
#include "tests/support/NeededTools.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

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

// The general kind in a field, step by step on strings through the
// printf-like conversions: the plain way that FormatReal's one pass must
// match byte for byte.
std::string GeneralInFieldStepByStep(double value, std::int32_t n) {
    const std::int32_t sign = value < 0 ? 1 : 0;
    const std::int32_t w = n - sign;
    const double magnitude = value == 0 ? 0.0 : std::log10(std::fabs(value * 1.000000000000011));
    std::string text;
    if (0 < magnitude && magnitude < w - 2) {
        text = numtext::PrintFixed(value, w, w - static_cast<std::int32_t>(magnitude) - 2, true);
    } else if (0 <= magnitude && magnitude < w - 1) {
        text = numtext::PrintFixed(value, n - 1, 0) + ".";
    } else if (-4 <= magnitude && magnitude < 0) {
        text = numtext::PrintFixed(value, n, std::max(w - 2, 0));
    } else {
        const bool twoDigits = (0 < magnitude && magnitude < 100) || (-99 <= magnitude && magnitude < 0);
        const std::int32_t precision = twoDigits ? (n > sign + 6 ? w - 6 : 0) : (n > sign + 7 ? w - 7 : 0);
        text = numtext::PrintExponent(value, n, precision);
    }
    std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos && text.size() - e == 5 && text[e + 2] == '0') text.erase(e + 2, 1);
    text = numtext::PadLeft(std::move(text), n);
    e = text.find_first_of("eE");
    const std::size_t end = e == std::string::npos ? text.size() : e;
    const std::size_t point = text.find('.');
    if (point < end) {
        std::size_t lastKept = end - 1;
        while (lastKept > point && text[lastKept] == '0') --lastKept;
        const std::size_t zeros = end - 1 - lastKept;
        text.erase(lastKept + 1, zeros);
        text.insert(0, zeros, ' ');
    }
    if (text.find('.') == std::string::npos && text.find_first_of("eE") == std::string::npos) {
        text += '.';
        if (text[0] == ' ') text.erase(0, 1);
    }
    return text;
}

TEST(ANumberFormatTest, GeneralFieldsMatchTheStepByStepRendering) {
    // Around every power of ten the conversions change (and a rounding
    // carry adds a digit), in fields from one character to the widest.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 9.5, 99.99999999, 123456.5, 1e-5, 9.99999e-5,
                                  1.5e-300, 4.9e-324, 1.7976931348623157e308, 2.0 / 3.0, -1.0 / 7.0, 3.0e99,
                                  1.0e100, 9.9999999e99};
    for (int exponent = -12; exponent <= 20; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double factor : {1.0, 0.99999999, 1.00000001, 0.999999999999, 0.95, 1.5, 9.99999, 9.999999999}) {
            values.push_back(power * factor);
            values.push_back(-power * factor);
        }
    }
    // Where the magnitude that chooses the conversion sits within a few
    // units of the last place of a whole number (a power of ten, seen
    // through the factor of the field's rule), and just clear of it; exact
    // halves that round to the even digit.
    for (int exponent = -32; exponent <= 32; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double edge : {power, power / 1.000000000000011}) {
            double below = edge;
            double above = edge;
            for (int step = 0; step < 4; ++step) {
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 2 * above);
                values.insert(values.end(), {below, above, -below, -above});
            }
            for (const double clear : {1e-10, 9e-10, 1e-9, 1.1e-9, 2e-9, 1e-8}) {
                values.insert(values.end(), {edge * (1 - clear), edge * (1 + clear), -edge * (1 + clear)});
            }
        }
    }
    for (const double tie : {0.5, 1.5, 2.5, 0.125, 0.375, 12.25, 1234.5, 98765.5, 0.0625, 1.0625, 0.00025}) {
        values.insert(values.end(), {tie, -tie});
    }
    std::uint64_t state = 12345;
    for (int i = 0; i < 400; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back((unit - 0.5) * std::pow(10.0, static_cast<int>(state % 41) - 20));
    }
    std::vector<std::int32_t> fields;
    for (std::int32_t n = 1; n <= 32; ++n) fields.push_back(n);
    for (const std::int32_t n : {40, 64, 100, 128, 254, 255}) fields.push_back(n);
    for (const std::int32_t n : fields) {
        ANumberFormat format;
        format.Parse("G" + std::to_string(n));
        for (const double value : values) {
            ASSERT_EQ(FormatReal(value, &format), GeneralInFieldStepByStep(value, n)) << value << " in G" << n;
        }
    }
}

TEST(ANumberFormatTest, GeneralFieldsHoldInfinitiesAndNaN) {
    // No digits to fit: the text the field has always held for them.
    const RealCase cases[] = {
        {std::numeric_limits<double>::infinity(), "G5", " inf."},
        {std::numeric_limits<double>::infinity(), "G12", "        inf."},
        {-std::numeric_limits<double>::infinity(), "G8", "   -inf."},
        {-std::numeric_limits<double>::infinity(), "G3", "-inf."},
        {std::numeric_limits<double>::quiet_NaN(), "G10", "      nan."},
        {std::numeric_limits<double>::quiet_NaN(), "G2", "nan."},
    };
    for (const RealCase& c : cases) {
        const ANumberFormat format = Parsed(c.format);
        EXPECT_EQ(FormatReal(c.value, &format), c.text) << c.format;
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

// A number made in its field on the stack is what the string rendering and
// PadField give: right-aligned, asterisks when too long; formats and values
// that it does not make are declined.
TEST(ANumberFormatTest, FieldTextsEqualTheRenderingPadded) {
    std::vector<double> reals = {0.0, -0.0, 1.0, -1.0, 0.5, 9.5, 99.99999999, 123456.5, 1e-5, -1.5e-300, 4.9e-324,
                                 1.7976931348623157e308, -1.7976931348623157e308, 2.0 / 3.0, 3.0e99, 1.0e100};
    for (int exponent = -8; exponent <= 12; exponent += 2) reals.push_back(-std::pow(10.0, exponent) * 0.99999999);
    const std::int32_t integers[] = {0, 1, -1, 42, -42, 10, 99, 100, 12345, -100000,
                                     99999999, 100000000, -9999999, 2147483647, -2147483647 - 1};
    const char* const formats[] = {"G1", "G2", "G3", "G7", "G8", "G9", "G12", "G255", "G2000000000",
                                   "I1", "I3", "I8", "I11", "I12", "3G8", "G0", "I0", "F8.2", "E12.4"};
    const double nonFinite[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const char* text : formats) {
        SCOPED_TRACE(text);
        const ANumberFormat format = Parsed(text);
        const bool field = format.FieldLength() > 0;
        for (const double value : reals) {
            AFieldText made;
            const bool general = format.kind == ANumberFormat::kGeneral && field;
            ASSERT_EQ(made.MakeReal(value, format), general) << value;
            if (general) {
                EXPECT_EQ(made.Text(), format.PadField(FormatReal(value, &format))) << value;
            }
        }
        for (const double value : nonFinite) {
            AFieldText made;
            EXPECT_FALSE(made.MakeReal(value, format)) << value;
        }
        for (const std::int32_t value : integers) {
            AFieldText made;
            const bool plain =
                (format.kind == ANumberFormat::kGeneral || format.kind == ANumberFormat::kInteger) && field;
            ASSERT_EQ(made.MakeInteger(value, format), plain) << value;
            if (plain) {
                EXPECT_EQ(made.Text(), format.PadField(FormatInteger(value, &format))) << value;
            }
        }
    }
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
