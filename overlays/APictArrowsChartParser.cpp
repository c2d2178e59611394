/*
 * Fills an AArrowsOverlay from the lines of its block, with the shared keys left to the base
 * parser's handlers. One handler may serve several keys and then chooses the setter by the key
 * text. A target of another kind leaves the line without effect, and the handlers return 1 either
 * way. The recompute comes last, in EndBlock.
 */
#include "overlays/APictArrowsChartParser.h"

#include "framework/base/AResourceParser.h"
#include "framework/base/NumberText.h"
#include "overlays/AArrowsOverlay.h"

namespace {

AArrowsOverlay* Arrows(void* target) { return dynamic_cast<AArrowsOverlay*>(static_cast<AOverlay*>(target)); }

}  // namespace

void APictArrowsChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    RegisterKey("X VALUE", &APictArrowsChartParser::Name);
    RegisterKey("Y VALUE", &APictArrowsChartParser::Name);
    RegisterKey("COLOR VALUE", &APictArrowsChartParser::Name);
    RegisterKey("THICKNESS", &APictArrowsChartParser::Thickness);
    RegisterKey("KEEP PROPORTIONS", &APictArrowsChartParser::Flag);
    RegisterKey("COLOR BY LENGTH", &APictArrowsChartParser::Flag);
}

void APictArrowsChartParser::EndBlock(void* target) { Target(target).RecomputeFromSource(); }

int APictArrowsChartParser::Name(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    AArrowsOverlay* overlay = Arrows(target);
    if (overlay == nullptr) return 1;
    const std::string name = UnescapeText(value);
    // The last branch stands for COLOR VALUE, the one other key registered for this handler; a new
    // key sent here needs its own test.
    if (key == "X VALUE") {
        overlay->SetXValueName(name);
    } else if (key == "Y VALUE") {
        overlay->SetYValueName(name);
    } else {
        overlay->SetColorValueName(name);
    }
    return 1;
}

int APictArrowsChartParser::Thickness(const std::string&, const std::string& value, void* target,
                                      AResourceParser&) {
    std::int32_t thickness = 0;
    AArrowsOverlay* overlay = Arrows(target);
    // A text that does not scan as an integer leaves the overlay's thickness as it was; the
    // initial 0 is not passed on.
    if (overlay != nullptr && numtext::ScanInteger(value, thickness)) overlay->SetThickness(thickness);
    return 1;
}

int APictArrowsChartParser::Flag(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    AArrowsOverlay* overlay = Arrows(target);
    if (overlay == nullptr) return 1;
    if (key == "KEEP PROPORTIONS") {
        overlay->SetKeepProportions(BooleanOf(value));
    } else {
        overlay->SetColorByLength(BooleanOf(value));
    }
    return 1;
}
