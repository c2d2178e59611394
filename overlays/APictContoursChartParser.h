// The body of a "Contours Chart" block: the keys every chart shares and the
// contour map's own (value, algorithm, colour, thickness, levels, smoothing
// and labels).  Levels given without "Calculate Values" are manual levels.
// The overlay recomputes at the block's end.
#pragma once

#include "overlays/APictChartParser.h"

class APictContoursChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;
    void EndBlock(void* target) override;

private:
    int Text(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Flag(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Level(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Thickness(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    bool fLevelsGiven = false;
    bool fAutoCalcGiven = false;
    static inline ParserDispatchMap* sMap = nullptr;
};
