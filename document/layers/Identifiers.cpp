/*
 * Checks and repairs names byte by byte against one list of forbidden bytes. Both the check and
 * the repair use IsIdentifierChar, and each has its own rule for the first byte.
 */
#include "document/layers/Identifiers.h"

#include "framework/base/CharClasses.h"

#include <cctype>
#include <cstring>

bool IsIdentifierChar(unsigned char c) {
    // The NUL byte is one of them: it ends a name.
    static constexpr char kForbidden[] = ",*/+-=><&|~\"().[];'\\\n";
    return std::strchr(kForbidden, c) == nullptr;
}

bool IsValidIdentifier(const std::string& name) {
    if (name.empty()) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    if (!std::isalpha(first) && first != '_' && !(IsHebrewOn() && IsHighLetterByte(first))) return false;
    for (char c : name) {
        if (!IsIdentifierChar(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool MakeValidIdentifier(std::string& name) {
    if (name.empty()) {
        name = "_";
        return true;
    }
    bool changed = false;
    // The first byte is overwritten, not pushed back, so the length stays the same: "2 a-b"
    // becomes "_ a_b", losing its digit.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) {
        name[0] = '_';
        changed = true;
    }
    for (char& c : name) {
        if (!IsIdentifierChar(static_cast<unsigned char>(c))) {
            c = '_';
            changed = true;
        }
    }
    return changed;
}
