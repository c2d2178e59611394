// The string functions Contains, StrIndex, Length, Substring, Upper and
// Lower.  Positions count bytes from 1; comparisons are exact bytes, with no
// locale.  It takes part in every expression (flags mask 0x7fff).
#pragma once

#include "expression/AStringMapFunCx.h"

#include <cstdint>
#include <string>

class AStringFunCx : public AStringMapFunCx {
public:
    explicit AStringFunCx(ALayer* layer = nullptr);
    ~AStringFunCx() override;

    void CategoryName(std::string& out) override;
};

// The bytes of Substring(text, from, count): a negative start counts from
// the end (-1 the last byte), a negative count runs backwards to the start.
std::string SubstringOf(const std::string& text, std::int64_t from, std::int64_t count);
