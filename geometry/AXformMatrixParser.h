// The transform block of the keyword texts: keys "CELL11" to "CELL44", the
// digits naming the row and the column (1 to 4) of a matrix element:
//     View: { Cell11: 1 Cell12: 0 ... Cell44: 1 }
#pragma once

#include <string>

#include "framework/base/ATokenParser.h"
#include "geometry/AXformMatrix.h"

// Sets each element the block gives in the AXformMatrix target, read as a
// real (see ParseKeywordReal); the others keep their values.
class AXformMatrixParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

protected:
    int HandleCell(const std::string& key, const std::string& value, void* target,
                   AResourceParser& reader);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};
