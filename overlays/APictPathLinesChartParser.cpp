/*
 * Reads the body of a path lines chart block. One handler, Key, takes the five chart keys and
 * stores their values in an AFlowLinesOverlay, and EndBlock recomputes from the finished settings.
 * A target of another type is left as it is.
 */
#include "overlays/APictPathLinesChartParser.h"

#include "framework/base/AResourceParser.h"
#include "framework/base/NumberText.h"
#include "overlays/AFlowLinesOverlay.h"

void APictPathLinesChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    for (const char* key : {"X VALUE", "Y VALUE", "FORE TRACKING", "BACK TRACKING", "THICKNESS"})
        RegisterKey(key, &APictPathLinesChartParser::Key);
}

void APictPathLinesChartParser::EndBlock(void* target) { Target(target).RecomputeFromSource(); }

int APictPathLinesChartParser::Key(const std::string& key, const std::string& value, void* target,
                                   AResourceParser&) {
    auto* overlay = dynamic_cast<AFlowLinesOverlay*>(&Target(target));
    if (overlay == nullptr) return 1;
    if (key == "X VALUE") {
        overlay->SetXValue(UnescapeText(value));
    } else if (key == "Y VALUE") {
        overlay->SetYValue(UnescapeText(value));
    } else if (key == "FORE TRACKING") {
        overlay->SetForeTracking(BooleanOf(value));
    } else if (key == "BACK TRACKING") {
        overlay->SetBackTracking(BooleanOf(value));
    } else {
        // THICKNESS arrives here by elimination. Text that does not scan as an integer leaves the
        // overlay's thickness unchanged.
        std::int32_t thickness = 0;
        if (numtext::ScanInteger(value, thickness)) overlay->SetThickness(thickness);
    }
    return 1;
}
