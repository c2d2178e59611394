/*
 * Adds the one key a colour map has beyond the shared ones and recomputes the overlay at the
 * block's end.
 */
#include "overlays/APictColorMapChartParser.h"

#include "framework/base/AResourceParser.h"
#include "overlays/AColorMapOverlay.h"

void APictColorMapChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    RegisterKey("VALUE", &APictColorMapChartParser::Value);
}

void APictColorMapChartParser::EndBlock(void* target) { Target(target).RecomputeFromSource(); }

int APictColorMapChartParser::Value(const std::string&, const std::string& value, void* target, AResourceParser&) {
    // An overlay of another kind ignores the line.
    if (auto* overlay = dynamic_cast<AColorMapOverlay*>(&Target(target))) overlay->SetValueName(UnescapeText(value));
    return 1;
}
