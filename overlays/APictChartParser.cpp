/*
 * Reads the keys shared by the chart blocks and hands their values to the AOverlay behind the
 * target pointer. Three tables pair a key with a member setter; RegisterKeys walks them to
 * register the keys, and the handlers walk them again to find the setter. Extra Info and Color go
 * into the parser's own fields instead of the overlay. No recompute happens here, so a derived
 * parser has to ask for it once its block is read.
 */
#include "overlays/APictChartParser.h"

#include <cmath>

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/NumberText.h"
#include "geometry/ARealPointParser.h"
#include "geometry/ARealRectParser.h"
#include "overlays/AOverlay.h"

namespace {

// The keys whose value is a flag, a title or a real, each with its setter.
struct FlagKey {
    const char* key;
    void (AOverlay::*set)(std::int32_t);
};
// A new flag needs just a row here, since registration and dispatch both read this table; its
// setter must take a std::int32_t, which receives 0 or 1.
constexpr FlagKey kFlagKeys[] = {
    {"OVERLAY SOURCE DATA", &AOverlay::SetOverlaySourceData},
    {"SHOW LEGEND", &AOverlay::SetShowLegend},
    {"DRAW AXES", &AOverlay::SetDrawAxes},
    {"DRAW BOUNDING BOX", &AOverlay::SetDrawBoundingBox},
    {"SHOW HEAD TITLE", &AOverlay::SetShowHeadTitle},
    {"SHOW AXES TITLES", &AOverlay::SetShowAxesTitles},
    {"REVERT X", &AOverlay::SetRevertX},
    {"REVERT Y", &AOverlay::SetRevertY},
    {"KEEP RATIO", &AOverlay::SetKeepRatio},
};

struct TitleKey {
    const char* key;
    void (AOverlay::*set)(const std::string&);
};
constexpr TitleKey kTitleKeys[] = {
    {"HEAD TITLE", &AOverlay::SetHeadTitle},
    {"X TITLE", &AOverlay::SetXTitle},
    {"Y TITLE", &AOverlay::SetYTitle},
};

struct RealKey {
    const char* key;
    void (AOverlay::*set)(double);
};
// The values compared by the two exclude conditions are plain reals and sit here; their operators
// are texts and go through ExcludeType.
constexpr RealKey kRealKeys[] = {
    {"MIN X LIMIT", &AOverlay::SetMinXLimit},         {"MAX X LIMIT", &AOverlay::SetMaxXLimit},
    {"MIN Y LIMIT", &AOverlay::SetMinYLimit},         {"MAX Y LIMIT", &AOverlay::SetMaxYLimit},
    {"MIN VALUE LIMIT", &AOverlay::SetMinValueLimit}, {"MAX VALUE LIMIT", &AOverlay::SetMaxValueLimit},
    {"EXCLUDE VALUE1", &AOverlay::SetExcludeValue1},  {"EXCLUDE VALUE2", &AOverlay::SetExcludeValue2},
};

}  // namespace

bool APictChartParser::BooleanOf(const std::string& value) {
    // The handler is looked up at the first call and the answer kept, null included, so the
    // "Boolean" handler has to be registered before any flag is read.
    static ADataHandler* boolean = ADataHandlerManager::FindByName("Boolean");
    GeneralValue result;
    // A missing handler or a text it cannot convert counts as false.
    if (boolean == nullptr || boolean->FromString(value, result, nullptr) == 0) return false;
    return result.Type() == valuetype::kBoolean && result.IntegerValue() != 0;
}

void APictChartParser::RegisterKeys() {
    RegisterKey("SOURCE LAYER", &APictChartParser::SourceLayer);
    RegisterKey("BOUND RECT", &APictChartParser::BoundRect);
    for (const FlagKey& k : kFlagKeys) RegisterKey(k.key, &APictChartParser::Flag);
    for (const TitleKey& k : kTitleKeys) RegisterKey(k.key, &APictChartParser::Title);
    for (const RealKey& k : kRealKeys) RegisterKey(k.key, &APictChartParser::Real);
    RegisterKey("EXCLUDE TYPE1", &APictChartParser::ExcludeType);
    RegisterKey("EXCLUDE TYPE2", &APictChartParser::ExcludeType);
    // The frame's own lines.
    RegisterKey("EXTRA INFO", &APictChartParser::ExtraInfo);
    RegisterKey("COLOR", &APictChartParser::Color);
}

int APictChartParser::SourceLayer(const std::string&, const std::string& value, void* target, AResourceParser&) {
    Target(target).SetSourceLayerName(UnescapeText(value));
    return 1;
}

int APictChartParser::BoundRect(const std::string&, const std::string& value, void* target, AResourceParser&) {
    ARealRect rect(0.0, 0.0, 0.0, 0.0);
    // The rectangle starts as zeros and is checked before it is stored, so a refused one leaves
    // the overlay's bounds untouched.
    ParseKeywordText<ARealRectParser>(value, rect);
    // A rectangle with a number that is not finite is passed over, as the
    // picture objects' readers pass theirs over: it could not be saved.
    if (rect.IsFinite()) {
        Target(target).StoreBoundRect(rect);
    }
    return 1;
}

int APictChartParser::Flag(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    for (const FlagKey& k : kFlagKeys) {
        // The key must match the table text exactly, upper case included; the stored member
        // pointer is then called on the target.
        if (key == k.key) (Target(target).*k.set)(BooleanOf(value) ? 1 : 0);
    }
    return 1;
}

int APictChartParser::Title(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    for (const TitleKey& k : kTitleKeys) {
        if (key == k.key) (Target(target).*k.set)(UnescapeText(value));
    }
    return 1;
}

int APictChartParser::Real(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    for (const RealKey& k : kRealKeys) {
        if (key == k.key) (Target(target).*k.set)(ParseKeywordReal(value));
    }
    return 1;
}

int APictChartParser::ExcludeType(const std::string& key, const std::string& value, void* target,
                                  AResourceParser&) {
    // An unknown operator text becomes type 0, which lets every value pass: the condition is
    // dropped and the block is still read.
    const std::int32_t type = ParseExcludeType(value);
    if (key == "EXCLUDE TYPE1") {
        Target(target).SetExcludeType1(type);
    } else {
        Target(target).SetExcludeType2(type);
    }
    return 1;
}

int APictChartParser::ExtraInfo(const std::string&, const std::string& value, void*, AResourceParser&) {
    // The flag tells an empty Extra Info line from a block without one; the text alone would be
    // empty in both cases.
    fHasExtraInfo = true;
    fExtraInfo = UnescapeText(value);
    return 1;
}

int APictChartParser::Color(const std::string&, const std::string& value, void*, AResourceParser&) {
    std::int32_t index = 0;
    // The flag is set only after a successful scan, so a line with "0" gives a colour of 0 that is
    // present, while an unreadable one counts as no colour line.
    if (numtext::ScanInteger(value, index)) {
        fHasColor = true;
        fColor = index;
    }
    return 1;
}
