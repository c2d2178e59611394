// Numbers to text and back in the "C" locale, whatever the user's locale.
//
// The printing functions reproduce the C library's printf conversions that
// the program uses ("%ld", "%lf", "%le", "%lg" with width, precision and the
// "#" flag); the scanning functions reproduce scanf's "%ld" and "%lf": white
// space is skipped, the longest valid prefix is taken and the rest ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace numtext {

// "%<width>ld"
std::string PrintInteger(std::int64_t value, int width = 0);

// "%[#]<width>.<precision>lf"; a negative precision means the default, 6.
std::string PrintFixed(double value, int width, int precision, bool alternate = false);

// What std::to_chars(first, last, value, std::chars_format::fixed,
// decimals) writes, the same characters: exact integer arithmetic where the
// value is finite, its scaled value fits 62 bits, decimals is at most 19
// and the room is 48 characters or more (the bytes after the text, up to
// the 48th, may be written over), std::to_chars otherwise.  The end of the
// text; last must leave the room that std::to_chars would need.
char* FixedChars(char* first, char* last, double value, int decimals);

// The decimal digits of value written so that they end at end; their
// start (up to 20 characters before end).
char* DigitsBefore(char* end, std::uint64_t value);

// The digit pairs "00" to "99", for the digits by pairs.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of value ending at end, by pairs, in the arithmetic of
// value's own width: DigitsBefore and DigitsBefore32 are made of it.
template <class Whole>
inline char* DigitPairsBefore(char* end, Whole value) {
    char* d = end;
    while (value >= 100) {
        const Whole pair = value % 100;
        value /= 100;
        d -= 2;
        std::memcpy(d, kDigitPairs + 2 * pair, 2);
    }
    if (value >= 10) {
        d -= 2;
        std::memcpy(d, kDigitPairs + 2 * value, 2);
    } else {
        *--d = static_cast<char>('0' + value);
    }
    return d;
}

// DigitsBefore of a value of 32 bits, the same digits in arithmetic of 32
// bits, inline: a field's integer is made through it for every object a
// template writes.
inline char* DigitsBefore32(char* end, std::uint32_t value) { return DigitPairsBefore(end, value); }

// "%[#]<width>.<precision>le"
std::string PrintExponent(double value, int width, int precision, bool alternate = false);

// "%[#]<width>.<precision>lg"
std::string PrintGeneral(double value, int width, int precision, bool alternate = false);

// A measure as a modeller reads it (an area, a length): the six significant
// digits of "%lg" in fixed notation, never fewer than the whole part's
// digits, without trailing zeros: 3203970.4 is "3203970", 0.5 is "0.5".
// Values of 1e15 or more, or below 1e-6 (0 aside), keep "%lg".
std::string PrintMeasure(double value);

// "%25.15G", the text form of a double in the object stream.
std::string PrintStreamDouble(double value);

// Prepends blanks up to width characters.
std::string PadLeft(std::string text, int width);

// scanf "%ld": true when a number was converted.  Values beyond the 32-bit
// range saturate.
bool ScanInteger(std::string_view text, std::int32_t& value);

// scanf "%lf": true when a number was converted.
bool ScanReal(std::string_view text, double& value);

// A number typed into a field: the whole text, blanks around it aside, must
// be the number ("1o0" is not 1).  The value is left alone on failure.
bool ScanWholeInteger(std::string_view text, std::int32_t& value);
bool ScanWholeReal(std::string_view text, double& value);

// Reads the longest prefix of a real number from the stream (as the stream
// extraction of a double does) and converts it; false when nothing converts.
bool ReadReal(std::istream& in, double& value);

// Reads the longest prefix of an integer from the stream.
bool ReadInteger(std::istream& in, std::int32_t& value);

// A real truncated toward zero to 64 bits, keeping the low 32 bits.  Values
// that have no 64-bit truncation (not a number, beyond the range) give 0.
std::int32_t TruncateToInt32(double value);

}  // namespace numtext
