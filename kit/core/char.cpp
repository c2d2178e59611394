/*
 * Classifies bytes and brings text to UTF-8; CHAR_ToUtf8 converts only what CHAR_IsUtf8 refuses,
 * so text already converted passes unchanged.
 */
#include "kit/core/char.h"

bool CHAR_AsciiIsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool CHAR_IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Counts the continuation bytes that the lead byte announces; 9 marks a byte that cannot
        // lead.
        const std::size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        // C0 and C1 would only encode ASCII in two bytes. A lone C3 at the end fails too: 0 + 1 >=
        // 1.
        if (more == 9 || (more == 1 && c < 0xC2) || i + more >= s.size()) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::string CHAR_ToUtf8(std::string_view text) {
    if (CHAR_IsUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // E9 becomes C3 A9: its top two bits go into the first byte, its low six into the
            // second.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
