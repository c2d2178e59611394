// Number formats ("G8", "I5", "F10.3", "E12.4", "12G8") and the rendering of
// numbers with them.
#pragma once

#include "framework/base/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct ANumberFormat {
    enum Kind : std::int32_t { kGeneral = 0, kInteger = 1, kFixed = 2, kExponent = 3 };

    // Field lengths and decimals beyond this are capped when a format is used,
    // so that a stray template cannot ask for texts of any size.
    static constexpr std::int32_t kMaxFieldLength = 255;

    std::int32_t width = 0;     // the number before the letter; not used by rendering
    std::int32_t kind = kGeneral;
    std::int32_t digits = 0;    // the field length n
    std::int32_t decimals = 0;  // m, for the fixed and exponent kinds

    // Fills the record from its text form.  The parts that the text does not
    // give keep or lose their values as the letter decides.
    void Parse(std::string_view text);

    // The text form: the width when above 0, the letter and n, and for the
    // fixed and exponent kinds "." and m.
    std::string ToSpec() const;

    // A sample of the field: position i (from 1) shows the digit i mod 10,
    // with the point (and "E+12") where the kind puts them.
    std::string Sample() const;

    // Fits a text into the field of n characters: unchanged when n is 0, n
    // asterisks when longer, blanks appended when shorter.
    std::string PadField(const std::string& text) const;

    // n and m capped to 0 .. kMaxFieldLength.
    std::int32_t FieldLength() const { return std::clamp(digits, std::int32_t{0}, kMaxFieldLength); }
    std::int32_t DecimalCount() const { return std::clamp(decimals, std::int32_t{0}, kMaxFieldLength); }
};

// A real rendered with the format, or in the compact form without one.
std::string FormatReal(double value, const ANumberFormat* format);

// An integer rendered with the format, or in plain decimal without one.
std::string FormatInteger(std::int32_t value, const ANumberFormat* format);

// A number's text in its field, made in a buffer of its own: what
// FormatReal or FormatInteger and then PadField give, for the formats that
// need no string (a general field of n > 0 characters for a finite real; a
// general or integer field of n > 0 for an integer).
class AFieldText {
public:
    static constexpr std::size_t kRoom = 1152;
    // False, nothing made, for another format or value.
    bool MakeReal(double value, const ANumberFormat& format);
    // Inline: a template writes most of its numbers through it.
    bool MakeInteger(std::int32_t value, const ANumberFormat& format);
    // The text made last; valid while the object lives.
    std::string_view Text() const { return text_; }

private:
    void Fit(char* begin, char* end, std::int32_t n);

    char buffer_[kRoom];
    std::string_view text_;
};

inline void AFieldText::Fit(char* begin, char* end, std::int32_t n) {
    // PadField's rules on the bytes: asterisks when longer than the field,
    // blanks after the text when shorter.
    const auto size = static_cast<std::int32_t>(end - begin);
    if (size > n) {
        std::memset(begin, '*', static_cast<std::size_t>(n));
        end = begin + n;
    } else {
        for (; end - begin < n; ++end) *end = ' ';
    }
    text_ = std::string_view(begin, static_cast<std::size_t>(end - begin));
}

inline bool AFieldText::MakeInteger(std::int32_t value, const ANumberFormat& format) {
    const std::int32_t n = format.FieldLength();
    if ((format.kind != ANumberFormat::kGeneral && format.kind != ANumberFormat::kInteger) || n <= 0) return false;
    // The digits at the end of the buffer, the field's blanks before them.
    constexpr std::int32_t kBlanks = 32;
    char* const end = buffer_ + kRoom;
    const std::uint32_t magnitude = value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* digits = numtext::DigitsBefore32(end, magnitude);
    if (value < 0) *--digits = '-';
    if (end - digits > n) {
        Fit(digits, end, n);
    } else if (n <= kBlanks) {
        std::memset(digits - kBlanks, ' ', kBlanks);
        text_ = std::string_view(end - n, static_cast<std::size_t>(n));
    } else {
        char* begin = digits;
        while (end - begin < n) *--begin = ' ';
        text_ = std::string_view(begin, static_cast<std::size_t>(n));
    }
    return true;
}
