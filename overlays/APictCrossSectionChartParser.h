// The body of a "CrossSection Chart" block: the keys every chart shares,
// then "Parameter" (repeated, one curve each), "Polygon" (the path, a block
// of "Vertex" points), "Use Fill", "Use Color" and "Show Vertical Lines".
// The overlay recomputes at the block's end.
#pragma once

#include "overlays/APictChartParser.h"

class APictCrossSectionChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void EndBlock(void* target) override;

private:
    int Parameter(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Polygon(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Flag(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    static inline ParserDispatchMap* sMap = nullptr;
};
