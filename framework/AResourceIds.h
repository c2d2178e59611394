// Drawing resources named as plain values: which resource of the resource
// file a model means, without the kit objects themselves.  A model source
// that only says which cursor it wants includes this header; the code that
// sets the cursor makes the kit resource from the id (AOIResource.h), so the
// model compiles without the kit's drawing.
#pragma once

#include <string>

// A cursor of the resource file (its module and resource name), or one of
// the kit's stock cursors by number.
struct ACursorId {
    std::string module;
    std::string name;
    // The stock cursor's number; negative for a cursor of the resource file.
    int stock = -1;

    static ACursorId Stock(int number) { return {{}, {}, number}; }

    bool operator==(const ACursorId&) const = default;
};
