/*
 * Turns lock bits into display text and keyword lists back into bits, both driven by the caller's
 * table.
 */
#include "document/layers/LockFlags.h"

std::string LockFlagsText(std::span<const LockKeyword> table, std::int32_t bits) {
    std::string text;
    for (const LockKeyword& entry : table) {
        if ((bits & entry.bit) != 0) text += entry.text;
    }
    // Drops the ", " that ends the last entry's text.
    if (text.size() > 2) text.resize(text.size() - 2);
    return text;
}

std::int32_t ParseLockFlags(std::span<const LockKeyword> table, const std::string& text) {
    std::int32_t bits = 0;
    std::string word;
    // The added comma closes the last word, so "Lock Name, x" yields LOCKNAME and X; blanks inside
    // a word vanish too.
    for (const char c : text + ",") {
        if (c == ',') {
            for (const LockKeyword& entry : table) {
                if (word == entry.keyword) {
                    bits |= entry.bit;
                    break;
                }
            }
            word.clear();
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') {
            word += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return bits;
}
