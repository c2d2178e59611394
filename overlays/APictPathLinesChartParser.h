// The body of a "Path Lines Chart" block: the keys every chart shares,
// then "X Value", "Y Value", "Fore Tracking", "Back Tracking" and
// "Thickness".  The overlay recomputes at the block's end.
#pragma once

#include "overlays/APictChartParser.h"

class APictPathLinesChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void EndBlock(void* target) override;

private:
    int Key(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    static inline ParserDispatchMap* sMap = nullptr;
};
