// The body of a "3D Chart" block: the keys every chart shares, the value
// parameters ("Parameter" or "Value", top surface first), the colour
// parameter ("Top Color Value" or "Color Value"), the view "Matrix" and the
// "Show Color", "Show Border" and "Add Shading" flags.  The overlay
// recomputes at the block's end.
#pragma once

#include "overlays/APictChartParser.h"

class APict3DChartParser : public APictChartParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void EndBlock(void* target) override;

private:
    int Value(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int ColorValue(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Matrix(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int Flag(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    static inline ParserDispatchMap* sMap = nullptr;
};
