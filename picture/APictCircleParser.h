// The body of CIRCLE in a picture description, and the keys that ARC
// shares with it:
//     Circle:{Radius: 2
//     Center:{ x: 5
//     y: 5}
//     Color: "0"
//     }
// A missing key leaves the new object's value (centre (0, 0), radius 0).
#pragma once

#include "picture/APictObjectParser.h"

class APictCircleParser : public APictObjectParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

private:
    int HandleRadius(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleCenter(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    static inline ParserDispatchMap* sMap = nullptr;
};
