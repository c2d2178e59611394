// The body of ARC in a picture description: the circle's keys and the
// angles in degrees, counter-clockwise from the positive x axis.
//     Arc:{Radius: 1
//     Center:{ x: 0
//     y: 0}
//     Start Angle: 0
//     End Angle: 90
//     Color: "0"
//     }
// Missing angles stay 0 and 0.
#pragma once

#include "picture/APictCircleParser.h"

class APictArcParser : public APictCircleParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

private:
    int HandleStartAngle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleEndAngle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    static inline ParserDispatchMap* sMap = nullptr;
};
