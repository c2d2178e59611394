// The body of a "Color Map Chart" block: the keys every chart shares and
// "Value", the shown parameter.  The overlay recomputes at the block's end.
#pragma once

#include "overlays/APictChartParser.h"

class APictColorMapChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void EndBlock(void* target) override;

private:
    int Value(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    static inline ParserDispatchMap* sMap = nullptr;
};
