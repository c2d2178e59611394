// Lock bits written as keyword lists ("LOCKNAME,INHIBITDELETE") and shown as
// readable words ("Lock Name, Inhibit Delete").  Layers and parameters each
// have their own table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct LockKeyword {
    std::int32_t bit;
    const char* keyword;  // upper case, no blanks
    const char* text;     // shown, ends in ", "
};

// The texts of the set bits in table order, joined, without the last ", ".
std::string LockFlagsText(std::span<const LockKeyword> table, std::int32_t bits);
// White space dropped, each comma-separated word upper-cased and compared
// with the keywords in table order; the first match adds its bit, a word
// that matches none adds nothing.
std::int32_t ParseLockFlags(std::span<const LockKeyword> table, const std::string& text);
