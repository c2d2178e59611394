// The body of an "Arrows Chart" block: the keys every chart shares, the
// component and colour values, the thickness and the colouring switches.
// The overlay recomputes at the block's end, its factor found anew.
#pragma once

#include "overlays/APictChartParser.h"

class APictArrowsChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void EndBlock(void* target) override;

private:
    int Name(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Thickness(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Flag(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    static inline ParserDispatchMap* sMap = nullptr;
};
