// The values-window role: a layer kind that shows its objects' values in
// values windows, one row per object and one column per value.  The kind's
// record names each window (ALayerTypeInfo::valuesWindows): the menu
// command that opens it and the word that tells the role which of its
// tables the window shows.  The layer base and the one show command run
// every such window (project/ADataValuesWindow.h): they open it, open it
// again when a project saved with it open is read, let it follow each
// change of the layer and of the project, and close it with the layer.
// The kind says only what its tables are and what their cells hold.
#pragma once

#include <cstdint>
#include <string>

struct AValuesWindowState;

// One table of a layer, as its values window opens it.
struct AValuesTable {
    // Whether the layer has the table now (a grid layer without a grid has
    // no blocks to show); a window opens only on a table it has.
    bool shown = true;
    // The objects (the data rows) and the data columns after the row
    // titles.
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    // The objects' name in the window's texts ("Node"), and what the
    // window's title adds after the layer's name (" Layer (Nodes)").
    const char* kindName = "";
    const char* titleSuffix = " Layer";
};

class XValuesTable {
public:
    XValuesTable() = default;
    XValuesTable(const XValuesTable&) = delete;
    XValuesTable& operator=(const XValuesTable&) = delete;
    virtual ~XValuesTable() = default;

    // The table the window of the word shows, as the layer stands now.
    virtual AValuesTable DescribeValuesTable(std::intptr_t windowWord) = 0;
    // Where the layer keeps the window of the word: the open window, its
    // open flag, frame and settings, which the kind writes and reads with
    // its stream body.  Its slot closes the window when the layer goes.
    virtual AValuesWindowState& ValuesWindowState(std::intptr_t windowWord) = 0;
    // One cell of the table: row 0 the header, column 0 the object's
    // number; the window's word says which of the kind's objects it shows.
    virtual void GetValuesCellText(std::string& out, std::intptr_t windowWord, std::int32_t row,
                                   std::int32_t column) = 0;
};
