/*
 * Reads the body of a cross-section chart block into an overlay. RegisterKeys ties the key names
 * to handlers, the handlers store values in the target as keys arrive, and EndBlock then
 * recomputes the overlay from the collected settings. The handlers cast the target to
 * ACrossSectionOverlay; when it is something else they drop the value and still return 1.
 */
#include "overlays/APictCrossSectionChartParser.h"

#include "framework/base/AResourceParser.h"
#include "geometry/APolygonParser.h"
#include "kit/core/err.h"
#include "overlays/ACrossSectionOverlay.h"

void APictCrossSectionChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    RegisterKey("PARAMETER", &APictCrossSectionChartParser::Parameter);
    RegisterKey("POLYGON", &APictCrossSectionChartParser::Polygon);
    RegisterKey("USE FILL", &APictCrossSectionChartParser::Flag);
    RegisterKey("USE COLOR", &APictCrossSectionChartParser::Flag);
    RegisterKey("SHOW VERTICAL LINES", &APictCrossSectionChartParser::Flag);
}

void APictCrossSectionChartParser::EndBlock(void* target) { Target(target).RecomputeFromSource(); }

int APictCrossSectionChartParser::Parameter(const std::string&, const std::string& value, void* target,
                                            AResourceParser&) {
    // A repeated key adds again instead of replacing, which is how one block carries several
    // curves.
    if (auto* overlay = dynamic_cast<ACrossSectionOverlay*>(&Target(target))) overlay->AddParameter(UnescapeText(value));
    return 1;
}

int APictCrossSectionChartParser::Polygon(const std::string&, const std::string& value, void* target,
                                          AResourceParser&) {
    auto* overlay = dynamic_cast<ACrossSectionOverlay*>(&Target(target));
    if (overlay == nullptr) return 1;
    APolygon path;
    // A block that does not read leaves the path as it is.
    bool read = false;
    // The flag turns true only once the parse has returned, so a parse that breaks off leaves it
    // false and the half-filled path is dropped.
    kit::QuietFrame([&] {
        ParseKeywordText<APolygonParser>(value, path);
        read = true;
    });
    if (read) overlay->SetSectionPath(path);
    return 1;
}

int APictCrossSectionChartParser::Flag(const std::string& key, const std::string& value, void* target,
                                       AResourceParser&) {
    auto* overlay = dynamic_cast<ACrossSectionOverlay*>(&Target(target));
    if (overlay == nullptr) return 1;
    const bool on = BooleanOf(value);
    if (key == "USE FILL") {
        overlay->SetUseFill(on);
    } else if (key == "USE COLOR") {
        overlay->SetUseColor(on);
    } else {
        // SHOW VERTICAL LINES lands here by elimination; another key bound to Flag needs its own
        // branch above.
        overlay->SetShowVerticalLines(on);
    }
    return 1;
}
