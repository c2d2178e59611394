// The point block of the keyword texts:
//     Origin: { X: 1.5 Y: -2 }
// Reals are read by the "Real" data handler: "$N/A" or "$NA" in any case is
// the not-available value, anything else a decimal number in C notation.
#pragma once

#include <string>

#include "framework/base/ATokenParser.h"
#include "geometry/ARealPoint.h"

// The real of a keyword value, as the "Real" data handler converts it.  Text
// that does not convert gives the not-available value's payload.
double ParseKeywordReal(const std::string& value);

// A point block, keys "X" and "Y", into the ARealPoint target.  Coordinates
// that the block does not give keep their values.
class ARealPointParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // The point block text read into the point.
    static void ParseInto(const std::string& text, ARealPoint& point);

protected:
    int HandleX(const std::string& key, const std::string& value, void* target,
                AResourceParser& reader);
    int HandleY(const std::string& key, const std::string& value, void* target,
                AResourceParser& reader);

private:
    static inline ParserDispatchMap* sMap = nullptr;
};
