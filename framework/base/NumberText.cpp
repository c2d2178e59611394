#include "framework/base/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <utility>

namespace numtext {
namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The room that any conversion of a double with this precision needs: a
// fixed conversion of the largest double has 309 integer digits.  Common
// precisions convert on the stack; the text is then no longer than a
// number, so that it mostly fits the string's own room.
std::string Chars(double value, std::chars_format format, int precision) {
    constexpr std::size_t kStackRoom = 1024;
    const std::size_t room = static_cast<std::size_t>(precision) + 400;
    if (room <= kStackRoom) {
        char buffer[kStackRoom];
        const auto result = std::to_chars(buffer, buffer + room, value, format, precision);
        return std::string(buffer, result.ptr);
    }
    std::string buffer(room, '\0');
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format,
                                precision);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

// Position of the exponent letter, or npos.
std::size_t ExponentAt(const std::string& text) {
    return text.find_first_of("eE");
}

// The "#" flag: a decimal point even when no digit follows it.
void EnsurePoint(std::string& text) {
    std::size_t e = ExponentAt(text);
    std::size_t end = e == std::string::npos ? text.size() : e;
    if (text.find('.') < end) return;
    text.insert(end, 1, '.');
}

// Without "#", "%g" removes trailing zeros of the fraction and a bare point.
void StripFractionZeros(std::string& text) {
    std::size_t e = ExponentAt(text);
    std::size_t end = e == std::string::npos ? text.size() : e;
    std::size_t point = text.find('.');
    if (point >= end) return;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') --last;
    if (last == point + 1) last = point;
    text.erase(last, end - last);
}

int ClampPrecision(int precision) {
    if (precision < 0) return 6;
    return precision;
}

// Whether a matched real text whose conversion was out of range overflowed
// (its decimal magnitude is positive) rather than underflowed.
bool Overflows(std::string_view text) {
    std::size_t i = 0;
    std::int64_t magnitude = 0;
    bool found = false;
    while (i < text.size() && IsDigit(text[i])) {
        if (!found && text[i] != '0') {
            found = true;
            magnitude = 0;
        }
        if (found) ++magnitude;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::int64_t position = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ++position;
            if (!found && text[i] != '0') {
                found = true;
                magnitude = 1 - position;
            }
            ++i;
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        while (i < text.size() && IsDigit(text[i])) {
            if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent > 0;
}

__extension__ typedef unsigned __int128 UInt128;

// 5^0 to 5^19.
constexpr std::uint64_t kPowersOfFive[] = {1ULL, 5ULL, 25ULL, 125ULL, 625ULL, 3125ULL, 15625ULL, 78125ULL, 390625ULL,
                                           1953125ULL, 9765625ULL, 48828125ULL, 244140625ULL, 1220703125ULL,
                                           6103515625ULL, 30517578125ULL, 152587890625ULL, 762939453125ULL,
                                           3814697265625ULL, 19073486328125ULL};
constexpr int kMostFixedDecimals = 19;

// A half rounds to the even whole, as std::to_chars rounds.
template <class Unsigned>
std::uint64_t RoundedShift(Unsigned product, int drop) {
    const Unsigned kept = product >> drop;
    const Unsigned rest = product - (kept << drop);
    const Unsigned half = static_cast<Unsigned>(1) << (drop - 1);
    auto whole = static_cast<std::uint64_t>(kept);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return whole;
}

// |value| * 10^decimals rounded to the nearest integer, exactly: the value
// is m * 2^e, so the scaled value is m * 5^decimals * 2^(e + decimals),
// less than 2^98 before the shift.  False where the result might not fit
// 62 bits.
bool ScaledWhole(double value, int decimals, std::uint64_t& whole) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    const int shift = e + decimals;
    std::uint64_t narrow = 0;
    if (shift < 0 && shift > -64 && !__builtin_mul_overflow(m, kPowersOfFive[decimals], &narrow)) {
        // The common case: the product and its shift in 64 bits.
        if ((narrow >> -shift) >> 61 != 0) return false;
        whole = RoundedShift(narrow, -shift);
        return true;
    }
    const UInt128 product = static_cast<UInt128>(m) * kPowersOfFive[decimals];
    if (shift >= 0) {
        if (shift >= 62 || (product >> (62 - shift)) != 0) return false;
        whole = static_cast<std::uint64_t>(product << shift);
        return true;
    }
    if (-shift >= 100) {
        // Below 2^-1: rounds to 0 without a tie.
        whole = 0;
        return true;
    }
    if ((product >> -shift) >> 61 != 0) return false;
    whole = RoundedShift(product, -shift);
    return true;
}

// The room FixedChars writes into on its own way: the sign, 20 digits and
// the point, and a fixed copy's reach past them.
constexpr std::ptrdiff_t kFixedRoom = 48;

}  // namespace

char* DigitsBefore(char* end, std::uint64_t value) { return DigitPairsBefore(end, value); }

char* FixedChars(char* first, char* last, double value, int decimals) {
    std::uint64_t whole = 0;
    if (decimals < 0 || decimals > kMostFixedDecimals || last - first < kFixedRoom || !std::isfinite(value) ||
        !ScaledWhole(std::fabs(value), decimals, whole)) {
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
    }
    // The digits of the scaled value from the end back, at least one more
    // than the decimals (zeros before them below 1); copies of 24 bytes
    // from them stay inside the buffer.
    char digits[48];
    char* const digitsEnd = digits + 24;
    char* d = DigitsBefore(digitsEnd, whole);
    while (digitsEnd - d <= decimals) *--d = '0';
    const auto lead = static_cast<int>(digitsEnd - d) - decimals;
    char* out = first;
    if (std::signbit(value)) *out++ = '-';
    // At most 20 digits and decimals <= 19: the fixed copies write no
    // further than 46 bytes from first and read inside digits.
    std::memcpy(out, d, 24);
    out += lead;
    if (decimals == 0) return out;
    *out++ = '.';
    std::memcpy(out, d + lead, 24);
    return out + decimals;
}

std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string PrintInteger(std::int64_t value, int width) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<std::size_t>(result.ptr - buffer);
    if (width <= 0 || length >= static_cast<std::size_t>(width)) return std::string(buffer, length);
    // The blanks and the digits into one string, made once.
    std::string text(static_cast<std::size_t>(width), ' ');
    std::memcpy(text.data() + (static_cast<std::size_t>(width) - length), buffer, length);
    return text;
}

std::string PrintFixed(double value, int width, int precision, bool alternate) {
    std::string text = Chars(value, std::chars_format::fixed, ClampPrecision(precision));
    if (alternate && std::isfinite(value)) EnsurePoint(text);
    return PadLeft(std::move(text), width);
}

std::string PrintMeasure(double value) {
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude >= 1e15 || (magnitude != 0.0 && magnitude < 1e-6))
        return PrintGeneral(value, 0, -1);
    if (magnitude == 0.0) return "0";
    // The decimals that leave six significant digits, none when the whole
    // part has six or more.
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    std::string text = PrintFixed(value, 0, std::max(0, 5 - exponent));
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string PrintExponent(double value, int width, int precision, bool alternate) {
    std::string text = Chars(value, std::chars_format::scientific, ClampPrecision(precision));
    if (alternate && std::isfinite(value)) EnsurePoint(text);
    return PadLeft(std::move(text), width);
}

std::string PrintGeneral(double value, int width, int precision, bool alternate) {
    int significant = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
    std::string text;
    if (!std::isfinite(value)) {
        text = Chars(value, std::chars_format::general, significant);
    } else {
        // The exponent that the "e" style would show decides between the
        // styles, after rounding to the significant digits.
        std::string scientific = Chars(value, std::chars_format::scientific, significant - 1);
        std::size_t e = ExponentAt(scientific);
        int exponent = 0;
        std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                        scientific.data() + scientific.size(), exponent);
        if (significant > exponent && exponent >= -4) {
            text = Chars(value, std::chars_format::fixed, significant - 1 - exponent);
        } else {
            text = std::move(scientific);
        }
        if (alternate) {
            EnsurePoint(text);
        } else {
            StripFractionZeros(text);
        }
    }
    return PadLeft(std::move(text), width);
}

std::string PrintStreamDouble(double value) {
    std::string text = PrintGeneral(value, 25, 15, false);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

namespace {

// The scanf conversions, answering how many characters they read (0 when
// nothing converts).
std::size_t ScanIntegerPrefix(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return 0;
    std::int64_t magnitude = 0;
    const std::int64_t limit = std::int64_t{1} << 31;
    while (i < text.size() && IsDigit(text[i])) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) magnitude = limit;
        ++i;
    }
    std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max()) {
        result = std::numeric_limits<std::int32_t>::max();
    }
    value = static_cast<std::int32_t>(result);
    return i;
}

std::size_t ScanRealPrefix(std::string_view text, double& value) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double result = 0.0;
    auto converted = std::from_chars(first, last, result, std::chars_format::general);
    if (converted.ec == std::errc::invalid_argument) return 0;
    if (converted.ec == std::errc::result_out_of_range) {
        result = Overflows(std::string_view(first, static_cast<std::size_t>(converted.ptr - first)))
                     ? std::numeric_limits<double>::infinity()
                     : 0.0;
    }
    value = negative ? -result : result;
    return static_cast<std::size_t>(converted.ptr - text.data());
}

// Whether only blanks follow the first `read` characters.
bool OnlyBlanksAfter(std::string_view text, std::size_t read) {
    for (std::size_t i = read; i < text.size(); ++i) {
        if (!IsCSpace(text[i])) return false;
    }
    return true;
}

}  // namespace

bool ScanInteger(std::string_view text, std::int32_t& value) { return ScanIntegerPrefix(text, value) != 0; }

bool ScanWholeInteger(std::string_view text, std::int32_t& value) {
    std::int32_t read = 0;
    const std::size_t length = ScanIntegerPrefix(text, read);
    if (length == 0 || !OnlyBlanksAfter(text, length)) return false;
    value = read;
    return true;
}

bool ScanReal(std::string_view text, double& value) { return ScanRealPrefix(text, value) != 0; }

bool ScanWholeReal(std::string_view text, double& value) {
    double read = 0.0;
    const std::size_t length = ScanRealPrefix(text, read);
    if (length == 0 || !OnlyBlanksAfter(text, length)) return false;
    value = read;
    return true;
}

bool ReadReal(std::istream& in, double& value) {
    std::string token;
    bool point = false;
    bool inExponent = false;
    bool mantissaDigits = false;
    for (;;) {
        int next = in.peek();
        if (next == std::char_traits<char>::eof()) break;
        char c = static_cast<char>(next);
        bool take = false;
        if ((c == '+' || c == '-') &&
            (token.empty() || (inExponent && (token.back() == 'e' || token.back() == 'E')))) {
            take = true;
        } else if (IsDigit(c)) {
            take = true;
            if (!inExponent) mantissaDigits = true;
        } else if (c == '.' && !point && !inExponent) {
            take = true;
            point = true;
        } else if ((c == 'e' || c == 'E') && mantissaDigits && !inExponent) {
            take = true;
            inExponent = true;
        }
        if (!take) break;
        token.push_back(c);
        in.get();
    }
    in.clear(in.rdstate() & ~std::ios::failbit);
    return ScanReal(token, value);
}

bool ReadInteger(std::istream& in, std::int32_t& value) {
    std::string token;
    for (;;) {
        int next = in.peek();
        if (next == std::char_traits<char>::eof()) break;
        char c = static_cast<char>(next);
        if (!(IsDigit(c) || ((c == '+' || c == '-') && token.empty()))) break;
        token.push_back(c);
        in.get();
    }
    in.clear(in.rdstate() & ~std::ios::failbit);
    return ScanInteger(token, value);
}

std::int32_t TruncateToInt32(double value) {
    // The range of a 64-bit truncation: [-2^63, 2^63).
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    auto truncated = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated)));
}

}  // namespace numtext
