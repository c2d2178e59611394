/*
 * Finds which encoding a text is in, from a declared code page name or a driver byte, and turns
 * its bytes into UTF-8. FromCodePageText and FromLanguageDriver give an Encoding, whose name
 * ToUtf8 compares: UTF-8, ISO-8859-1 and CP1252 are handled here with bit operations and one
 * table, other names go to iconv. IsUtf8 is the shared test, used by ToUtf8 to choose a path and
 * by ValidUtf8 to find where characters end. No state is kept between calls.
 */
#include "plugins/polyport/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace textencoding {

namespace {

// ToUtf8 compares these spellings exactly, so the lookups must return the same ones: "CP" + "1252"
// and the CP1252 of the driver table both equal kWindows1252 and so bypass iconv.
constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kLatin1 = "ISO-8859-1";
constexpr std::string_view kWindows1252 = "CP1252";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined are read as
// the control characters of Latin-1.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// There is no four-byte form; the highest code that FromWindows1252 passes is 0x2122. For example,
// 0x20AC gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The two encodings differ just in 0x80 to 0x9F: byte 0x80 becomes U+20AC as Windows-1252 but
// U+0080 as Latin-1. From 0xA0 up the byte is the code point itself.
std::string FromWindows1252(std::string_view bytes, bool latin1) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            AppendUtf8(out, !latin1 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
        }
    }
    return out;
}

// UTF-8 with every ill-formed sequence replaced.
std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // The piece grows from one byte until IsUtf8 accepts it. The start of a longer character
        // is ill-formed by itself, so the first accepted length is exactly one character.
        std::size_t length = 1;
        while (length <= 4 && i + length <= bytes.size() && !IsUtf8(bytes.substr(i, length))) ++length;
        if (length > 4 || i + length > bytes.size()) {
            // One mark stands for one byte, not for a whole broken sequence: a text ending in 0xE2
            // 0x82 gets two marks.
            out += kReplacement;
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

// Works in rounds: iconv converts as far as it can, the output is kept, and the next round starts
// where it stopped. A name that iconv does not know falls back to Windows-1252.
std::string WithIconv(std::string_view bytes, const std::string& name) {
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return FromWindows1252(bytes, false);
    std::string out;
    std::vector<char> buffer(4 * bytes.size() + 16);
    std::size_t at = 0;
    while (at < bytes.size()) {
        char* in = const_cast<char*>(bytes.data()) + at;
        std::size_t inLeft = bytes.size() - at;
        char* put = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t done = iconv(converter, &in, &inLeft, &put, &outLeft);
        out.append(buffer.data(), static_cast<std::size_t>(put - buffer.data()));
        // inLeft counts the bytes not yet taken, so after an error this is the index of the byte
        // that stopped iconv. After E2BIG the next round goes on from there with the whole buffer
        // free again.
        at = bytes.size() - inLeft;
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte the code page cannot read.
            out += kReplacement;
            ++at;
            // Puts the converter back into its initial state, so that the broken sequence does not
            // affect how the following bytes are read.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return out;
}

// White space is dropped too, so a line end after the name does no harm and "ANSI 1252" becomes
// "ANSI1252". The casts matter because the character functions are undefined for negative char
// values.
std::string Upper(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

}  // namespace

Encoding FromCodePageText(std::string_view text) {
    const std::string word = Upper(text);
    if (word.empty()) return {};
    if (word == "UTF-8" || word == "UTF8" || word == "65001") return {std::string(kUtf8)};
    if (word == "ISO-8859-1" || word == "ISO8859-1" || word == "88591" || word == "LATIN1" || word == "28591") {
        return {std::string(kLatin1)};
    }
    // "1252", "ANSI 1252", "CP1252", "WINDOWS-1252" and the other Windows and
    // DOS code pages by their number.
    std::string number = word;
    for (const std::string_view prefix : {"ANSI", "WINDOWS-", "CP", "OEM"}) {
        // rfind at position 0 matches a prefix only. "WINDOWS-1252" leaves "1252"; if anything but
        // digits is left, the whole word goes to the iconv probe below.
        if (number.rfind(prefix, 0) == 0) number.erase(0, prefix.size());
    }
    if (!number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // "88592" gives "ISO-8859-2"; "88591" has already returned above as Latin-1.
        if (number.size() == 5 && number.rfind("8859", 0) == 0) return {"ISO-8859-" + number.substr(4)};
        // The number is not tried with iconv here. One that iconv lacks comes to light in
        // WithIconv, which then reads the text as Windows-1252.
        return {"CP" + number};
    }
    // Any other name that iconv knows.
    iconv_t probe = iconv_open("UTF-8", word.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return {};
    iconv_close(probe);
    return {word};
}

Encoding FromLanguageDriver(std::uint8_t id) {
    struct Driver {
        std::uint8_t id;
        const char* name;
    };
    static constexpr Driver kDrivers[] = {
        {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x08, "CP865"},  {0x09, "CP437"},
        {0x0A, "CP850"},  {0x0B, "CP437"},  {0x0D, "CP437"},  {0x0E, "CP850"},  {0x0F, "CP437"},
        {0x10, "CP850"},  {0x11, "CP437"},  {0x12, "CP850"},  {0x13, "CP932"},  {0x14, "CP850"},
        {0x15, "CP437"},  {0x16, "CP850"},  {0x17, "CP865"},  {0x18, "CP437"},  {0x19, "CP437"},
        {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"},  {0x1D, "CP850"},  {0x1F, "CP852"},
        {0x22, "CP852"},  {0x23, "CP852"},  {0x24, "CP860"},  {0x25, "CP850"},  {0x26, "CP866"},
        {0x37, "CP850"},  {0x40, "CP852"},  {0x4D, "CP936"},  {0x4E, "CP949"},  {0x4F, "CP950"},
        {0x50, "CP874"},  {0x57, "CP1252"}, {0x58, "CP1252"}, {0x59, "CP1252"}, {0x64, "CP852"},
        {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},  {0x6A, "CP737"},  {0x6B, "CP857"},
        {0x78, "CP950"},  {0x79, "CP949"},  {0x7A, "CP936"},  {0x7B, "CP932"},  {0x7C, "CP874"},
        {0x86, "CP737"},  {0x87, "CP852"},  {0x88, "CP857"},  {0xC8, "CP1250"}, {0xC9, "CP1251"},
        {0xCA, "CP1254"}, {0xCB, "CP1253"}, {0xCC, "CP1257"},
    };
    // An id without an entry, such as 0, ends in an empty name, and ToUtf8 then judges by the
    // bytes themselves.
    for (const Driver& driver : kDrivers) {
        if (driver.id == id) return {driver.name};
    }
    return {};
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could start only overlong forms, so the range begins at 0xC2 and the check
        // after the loop needs no two-byte case.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the last byte needed: 0xE2 0x82 alone has more = 2 and size 2,
        // so it is refused before text[i + 2] is read.
        if (i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

std::string ToUtf8(std::string_view bytes, const Encoding& encoding) {
    // ASCII text returns unchanged whatever encoding is declared. Empty text counts as ASCII, so
    // WithIconv gets at least one byte.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(bytes);
    // 0xC3 0xA9 passes IsUtf8 and stays; a lone 0xE9 fails and is read as Windows-1252, which
    // gives the same letter.
    if (!encoding.IsDeclared()) return IsUtf8(bytes) ? std::string(bytes) : FromWindows1252(bytes, false);
    if (encoding.name == kUtf8) return IsUtf8(bytes) ? std::string(bytes) : ValidUtf8(bytes);
    if (encoding.name == kLatin1) return FromWindows1252(bytes, true);
    if (encoding.name == kWindows1252) return FromWindows1252(bytes, false);
    return WithIconv(bytes, encoding.name);
}

std::string CutUtf8(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // The text is longer than the limit here, so text[end] exists. With 0x61 0xC3 0xA9 cut to 2
    // bytes, end moves from 2 to 1 and just the "a" is left.
    std::size_t end = bytes;
    // Back to the start of the character that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace textencoding
