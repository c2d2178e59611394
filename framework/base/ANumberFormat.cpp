#include "framework/base/ANumberFormat.h"

#include "framework/base/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at pos; the value saturates instead of overflowing.
bool ReadDigits(std::string_view text, std::size_t& pos, std::int32_t& value) {
    if (pos >= text.size() || !IsDigit(text[pos])) return false;
    std::int64_t number = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        number = std::min<std::int64_t>(number * 10 + (text[pos] - '0'), INT32_MAX);
        ++pos;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

char Digit(std::int32_t position) { return static_cast<char>('0' + position % 10); }

std::size_t ExponentAt(const std::string& text) { return text.find_first_of("eE"); }

}  // namespace

void ANumberFormat::Parse(std::string_view text) {
    std::size_t pos = 0;
    if (!ReadDigits(text, pos, width)) width = 0;
    char letter = pos < text.size() ? text[pos] : '\0';
    ++pos;
    switch (letter) {
        case 'G':
        case 'g':
        case 'I':
        case 'i':
            kind = (letter == 'G' || letter == 'g') ? kGeneral : kInteger;
            ReadDigits(text, pos, digits);
            decimals = 0;
            return;
        case 'F':
        case 'f':
        case 'E':
        case 'e':
        case 'D':
        case 'd':
            kind = (letter == 'F' || letter == 'f') ? kFixed : kExponent;
            if (!ReadDigits(text, pos, digits)) {
                kind = kGeneral;
                digits = 0;
                return;
            }
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                if (ReadDigits(text, pos, decimals)) return;
            }
            kind = kGeneral;
            return;
        default:
            width = 0;
            kind = kGeneral;
            digits = 0;
            return;
    }
}

std::string ANumberFormat::ToSpec() const {
    std::string text = width > 0 ? std::to_string(width) : std::string();
    switch (kind) {
        case kInteger:
            return text + "I" + std::to_string(digits);
        case kFixed:
            return text + "F" + std::to_string(digits) + "." + std::to_string(decimals);
        case kExponent:
            return text + "E" + std::to_string(digits) + "." + std::to_string(decimals);
        default:
            return text + "G" + std::to_string(digits);
    }
}

std::string ANumberFormat::Sample() const {
    const std::int32_t n = FieldLength();
    const std::int32_t m = DecimalCount();
    std::string text;
    std::int32_t position = 1;
    auto digitsUpTo = [&](std::int32_t last) {
        for (; position <= last; ++position) text += Digit(position);
    };
    switch (kind) {
        case kFixed:
            digitsUpTo(n - m - 1);
            if (n - m >= 1) {
                text += '.';
                position = n - m + 1;
            }
            digitsUpTo(n);
            break;
        case kExponent:
            digitsUpTo(n - m - 5);
            text += '.';
            ++position;
            digitsUpTo(position + m - 1);
            text += "E+12";
            break;
        default:
            digitsUpTo(n);
            break;
    }
    return text;
}

std::string ANumberFormat::PadField(const std::string& text) const {
    const std::size_t n = static_cast<std::size_t>(FieldLength());
    if (n == 0) return text;
    if (text.size() > n) return std::string(n, '*');
    return text + std::string(n - text.size(), ' ');
}

namespace {

// The general kind in a field of n (n > 0) of a finite value, in one pass
// over a buffer on the stack: the conversion the value's magnitude
// chooses, then the field's rules on the same bytes (see FormatReal).  The
// text is [begin, end) of the buffer.
// Room before the text for the blanks of the widest field and of the zeros
// that move to the front, and after it for the longest conversion (309
// integer digits and the decimals).
constexpr std::size_t kLead = 2 * ANumberFormat::kMaxFieldLength + 16;
static_assert(AFieldText::kRoom >= kLead + 320 + ANumberFormat::kMaxFieldLength + 16);

// Powers of ten from 1e-31 to 1e31, the nearest doubles.
constexpr double kPowersOfTen[] = {1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21,
                                   1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
                                   1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
                                   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
                                   1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,
                                   1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31};
constexpr int kTenOffset = 31;

// The decimal magnitude that chooses a general field's conversion:
// log10 |value * 1.000000000000011|, 0 for 0.  The choice only compares it
// with whole numbers and truncates it, so a value that lies well inside a
// decade d (nowhere near a power of ten, where log10's last bits could
// decide) is given d + 0.5, which chooses the same, without the logarithm.
double Magnitude(double value) {
    if (value == 0) return 0.0;
    const double scaled = std::fabs(value * 1.000000000000011);
    if (scaled > 1e-30 && scaled < 1e30) {
        // log10(2) is about 1233 / 4096: the decade of the binary exponent,
        // then at most a step either way.
        const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(scaled) >> 52) & 0x7ff) - 1023;
        int decade = (binary * 1233) >> 12;
        while (scaled < kPowersOfTen[decade + kTenOffset]) --decade;
        while (scaled >= kPowersOfTen[decade + 1 + kTenOffset]) ++decade;
        constexpr double kClear = 1e-9;
        if (scaled > kPowersOfTen[decade + kTenOffset] * (1 + kClear) &&
            scaled < kPowersOfTen[decade + 1 + kTenOffset] * (1 - kClear)) {
            return decade + 0.5;
        }
    }
    return std::log10(scaled);
}

char* GeneralInField(double value, std::int32_t n, char* buffer, char*& begin) {
    char* const start = buffer + kLead;
    char* const limit = buffer + AFieldText::kRoom;

    const std::int32_t sign = value < 0 ? 1 : 0;
    const std::int32_t w = n - sign;
    const double magnitude = Magnitude(value);
    char* end = nullptr;
    // The point where the conversion puts one; the exponent's letter, or
    // the end without one.  The fixed conversions write [-]digits[.decimals].
    char* point = nullptr;
    char* exponent = nullptr;
    if (0 < magnitude && magnitude < w - 2) {
        // Always a decimal behind the point: the "#" flag adds nothing.
        const std::int32_t decimals = w - static_cast<std::int32_t>(magnitude) - 2;
        end = numtext::FixedChars(start, limit, value, decimals);
        point = end - decimals - 1;
    } else if (0 <= magnitude && magnitude < w - 1) {
        end = numtext::FixedChars(start, limit, value, 0);
        // The field of n - 1 and the point make the field of n.
        point = end;
        *end++ = '.';
    } else if (-4 <= magnitude && magnitude < 0) {
        const std::int32_t decimals = std::max(w - 2, 0);
        end = numtext::FixedChars(start, limit, value, decimals);
        if (decimals > 0) point = end - decimals - 1;
    } else {
        std::int32_t precision;
        if ((0 < magnitude && magnitude < 100) || (-99 <= magnitude && magnitude < 0)) {
            precision = n > sign + 6 ? w - 6 : 0;
        } else {
            precision = n > sign + 7 ? w - 7 : 0;
        }
        end = std::to_chars(start, limit, value, std::chars_format::scientific, precision).ptr;
        exponent = end;
        for (char* c = start; c < end; ++c) {
            if (*c == 'e' || *c == 'E') {
                exponent = c;
                break;
            }
            if (*c == '.' && point == nullptr) point = c;
        }
    }
    if (exponent == nullptr) exponent = end;
    // A three-digit exponent with a leading zero loses that zero.
    if (exponent != end && end - exponent == 5 && exponent[2] == '0') {
        std::memmove(exponent + 2, exponent + 3, 2);
        --end;
    }
    begin = start;
    // Right-aligned in the field.
    while (end - begin < n) *--begin = ' ';
    // Trailing zeros of the fraction become leading blanks.
    if (point != nullptr) {
        char* kept = exponent;
        while (kept - 1 > point && kept[-1] == '0') --kept;
        const std::ptrdiff_t zeros = exponent - kept;
        if (zeros > 0) {
            std::memmove(kept, exponent, static_cast<std::size_t>(end - exponent));
            end -= zeros;
            for (std::ptrdiff_t i = 0; i < zeros; ++i) *--begin = ' ';
        }
    }
    // A real always shows a point or an exponent.
    if (point == nullptr && exponent == end) {
        *end++ = '.';
        if (*begin == ' ') ++begin;
    }
    return end;
}

std::string GeneralInField(double value, std::int32_t n) {
    char buffer[AFieldText::kRoom];
    char* begin = nullptr;
    char* const end = GeneralInField(value, n, buffer, begin);
    return std::string(begin, end);
}

}  // namespace

std::string FormatReal(double value, const ANumberFormat* format) {
    if (format != nullptr && format->kind == ANumberFormat::kGeneral && std::isfinite(value)) {
        if (const std::int32_t n = format->FieldLength(); n > 0) return GeneralInField(value, n);
    }
    bool trim = false;
    bool general = format == nullptr;
    std::int32_t n = format != nullptr ? format->FieldLength() : 0;
    std::int32_t m = format != nullptr ? format->DecimalCount() : 0;
    std::string text;

    // Steps 1 to 3: choose the conversion and print.
    if (format == nullptr) {
        text = numtext::PrintGeneral(value, 20, 6, true);
        trim = true;
    } else if (format->kind == ANumberFormat::kInteger) {
        text = numtext::PrintFixed(value, n, 0);
    } else if (format->kind == ANumberFormat::kFixed) {
        text = numtext::PrintFixed(value, n, m);
    } else if (format->kind == ANumberFormat::kExponent) {
        text = numtext::PrintExponent(value, n, m);
    } else if (n == 0) {
        general = true;
        text = numtext::PrintGeneral(value, 0, 15, true);
        trim = true;
    } else {
        // The general kind in a field of n: GeneralInField above takes every
        // finite value; infinities and NaN have no digits to fit and take
        // the exponent form with the precision of a large magnitude.
        general = true;
        const std::int32_t sign = value < 0 ? 1 : 0;
        const std::int32_t w = n - sign;
        text = numtext::PrintExponent(value, n, n > sign + 7 ? w - 7 : 0);
    }

    // Step 4: a three-digit exponent with a leading zero loses that zero.
    std::size_t e = ExponentAt(text);
    if (e != std::string::npos && text.size() - e == 5 && text[e + 2] == '0') {
        text.erase(e + 2, 1);
    }

    // Step 5: right-align in the field.
    if (format != nullptr) text = numtext::PadLeft(std::move(text), n);

    // Step 6: trailing zeros of the fraction become leading blanks.
    if (general) {
        e = ExponentAt(text);
        std::size_t end = e == std::string::npos ? text.size() : e;
        std::size_t point = text.find('.');
        if (point < end) {
            std::size_t lastKept = end - 1;
            while (lastKept > point && text[lastKept] == '0') --lastKept;
            std::size_t zeros = end - 1 - lastKept;
            if (zeros > 0) {
                text.erase(lastKept + 1, zeros);
                text.insert(0, zeros, ' ');
            }
        }
    }

    // Step 7.
    if (trim) text.erase(0, std::min(text.find_first_not_of(' '), text.size()));

    // Step 8: a real always shows a point or an exponent.
    if (text.find('.') == std::string::npos && ExponentAt(text) == std::string::npos) {
        text += '.';
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    }
    return text;
}

std::string FormatInteger(std::int32_t value, const ANumberFormat* format) {
    if (format == nullptr) return numtext::PrintInteger(value);
    if (format->kind == ANumberFormat::kFixed || format->kind == ANumberFormat::kExponent) {
        return FormatReal(static_cast<double>(value), format);
    }
    return numtext::PrintInteger(value, format->FieldLength());
}

// --- AFieldText ---

bool AFieldText::MakeReal(double value, const ANumberFormat& format) {
    const std::int32_t n = format.FieldLength();
    if (format.kind != ANumberFormat::kGeneral || n <= 0 || !std::isfinite(value)) return false;
    char* begin = nullptr;
    char* const end = GeneralInField(value, n, buffer_, begin);
    Fit(begin, end, n);
    return true;
}

