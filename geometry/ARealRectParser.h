// The rectangle block of the keyword texts:
//     Bound Rect: { Origin: { X: 0 Y: 0 } Extent: { X: 10 Y: 5 } }
#pragma once

#include <string>

#include "framework/base/ATokenParser.h"
#include "geometry/ARealRect.h"

// A rectangle block, keys "ORIGIN" and "EXTENT" (each a point block read
// into a point that starts at (0, 0)), into the ARealRect target.
class ARealRectParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

protected:
    int HandleOrigin(const std::string& key, const std::string& value, void* target,
                     AResourceParser& reader);
    int HandleExtent(const std::string& key, const std::string& value, void* target,
                     AResourceParser& reader);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};
