// The values-window role: a layer kind that shows its objects' values in a
// values window, one row per object and one column per parameter.
#pragma once

#include <cstdint>
#include <string>

class XValuesTable {
public:
    XValuesTable() = default;
    XValuesTable(const XValuesTable&) = delete;
    XValuesTable& operator=(const XValuesTable&) = delete;
    virtual ~XValuesTable() = default;

    // One cell of the table: row 0 the header, column 0 the object's
    // number; the window's word says which of the kind's objects it shows.
    virtual void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                                   std::int32_t column) = 0;
};
