// The body of POINT, LINE, POLYGON and SQUARE in a picture description:
//     Polygon:{Vertex:{ x: 0
//     y: 0}
//     Vertex:{ x: 4
//     y: 0}
//     Color: "3"
//     }
// The vertices, in order, replace the target APictPolygon's at the end of
// the body (none without VERTEX).
#pragma once

#include "geometry/APolygon.h"
#include "picture/APictObjectParser.h"

class APictPolygonParser : public APictObjectParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;
    void EndBlock(void* target) override;

private:
    int HandleVertex(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    APolygon polygon_;
    static inline ParserDispatchMap* sMap = nullptr;
};
