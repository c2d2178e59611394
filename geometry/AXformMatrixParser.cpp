/*
 * Registers sixteen element keys with one shared handler, which recovers row and column from the
 * key's digits and writes that element of the target matrix.
 */
#include "geometry/AXformMatrixParser.h"

#include "geometry/ARealPointParser.h"

void AXformMatrixParser::RegisterKeys() {
    std::string key = "CELL00";
    for (char r = '1'; r <= '4'; ++r) {
        for (char c = '1'; c <= '4'; ++c) {
            key[4] = r;
            key[5] = c;
            RegisterKey(key, &AXformMatrixParser::HandleCell);
        }
    }
}

int AXformMatrixParser::HandleCell(const std::string& key, const std::string& value,
                                   void* target, AResourceParser&) {
    // Only the sixteen registered keys reach here.
    int r = key[4] - '1';
    // At counts from 0, so "CELL23" gives r = 1 and c = 2.
    int c = key[5] - '1';
    static_cast<AXformMatrix*>(target)->At(r, c) = ParseKeywordReal(value);
    return 1;
}
