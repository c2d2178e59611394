// The reader of a picture description into a "Maps" layer: the text after
// the leading "*" that the layer's container writes,
//     Polygon:{Vertex:{ x: 0
//     y: 0}
//     ...
//     Color: "3"
//     }
//     Circle:{Radius: 2
//     ...
// POINT, LINE, POLYGON and SQUARE make picture polygons, ARC arcs, CIRCLE
// circles, TEXT texts; a registered chart name hands its block to the
// overlay kind's reader (APictChartReaderRegistry.h).  Other entries are
// skipped.
//
// The objects read are owned by the parser until the whole text has been
// read; only then (EndBlock) do they enter the layer, on top of its drawing
// order, as its new selection.  An error raised inside a body leaves the
// layer as it was and frees what was read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/base/ATokenParser.h"

class APictLayer;
class APictObject;

class APictDescParser : public ATokenParser {
public:
    APictDescParser();
    ~APictDescParser() override;
    APictDescParser(const APictDescParser&) = delete;
    APictDescParser& operator=(const APictDescParser&) = delete;

    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    // Empties the list of parsed objects; the target is the APictLayer.
    void BeginBlock(void* target) override;
    // Clears the layer's selection, then adds, selects and invalidates every
    // parsed object in the order read; polygons without vertices are left
    // out and counted.
    void EndBlock(void* target) override;

    // The objects the last EndBlock gave the layer.
    const std::vector<APictObject*>& Added() const { return added_; }

    // The polygons without vertices that the last EndBlock left out.
    std::int32_t LeftOut() const { return leftOut_; }

    // Reads the description (without its "*") into the layer; answers the
    // objects added, and in `leftOut` the polygons left out.
    static std::vector<APictObject*> ReadInto(APictLayer& layer, const std::string& text, std::int32_t* leftOut = nullptr);

private:
    int HandlePolygon(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleArc(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleCircle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleText(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleChart(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    std::vector<std::unique_ptr<APictObject>> parsed_;
    std::vector<APictObject*> added_;
    std::int32_t leftOut_ = 0;
    static inline ParserDispatchMap* sMap = nullptr;
};
