// The polygon block of the keyword texts:
//     Polygon: { Vertex: { X: 0 Y: 0 } Vertex: { X: 1 Y: 0 } ... }
#pragma once

#include <string>

#include "framework/base/ATokenParser.h"
#include "geometry/APolygon.h"

// A polygon block, repeated "VERTEX" point blocks (each starting at (0, 0);
// one whose coordinates are not both finite numbers is left out), collected
// in order and assigned to the APolygon target at the end of the
// block.  Derived parsers may add keys and reuse the collected polygon.
class APolygonParser : public ATokenParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    // Starts a fresh collection.
    void BeginBlock(void* target) override;
    void EndBlock(void* target) override;

    const APolygon& Collected() const { return polygon_; }

protected:
    int HandleVertex(const std::string& key, const std::string& value, void* target,
                     AResourceParser& reader);

    APolygon polygon_;

private:
    static inline ParserDispatchMap* sMap = nullptr;
};
