/*
 * Carries the key lines of a 3D chart's block over to an A3DOverlay, adding its handlers to those
 * the base class registers. Handlers first cast the untyped target and pass their line over when
 * the overlay is of another kind, still returning 1. EndBlock asks for the recompute once, after
 * the block's lines have been handled.
 */
#include "overlays/APict3DChartParser.h"

#include "framework/base/AResourceParser.h"
#include "geometry/AXformMatrixParser.h"
#include "overlays/A3DOverlay.h"

namespace {

// The cast goes through AOverlay first because dynamic_cast cannot start from void*; the result is
// null for an overlay of another kind.
A3DOverlay* Overlay(void* target) { return dynamic_cast<A3DOverlay*>(static_cast<AOverlay*>(target)); }

}  // namespace

void APict3DChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    RegisterKey("VALUE", &APict3DChartParser::Value);
    RegisterKey("PARAMETER", &APict3DChartParser::Value);
    RegisterKey("COLOR VALUE", &APict3DChartParser::ColorValue);
    RegisterKey("TOP COLOR VALUE", &APict3DChartParser::ColorValue);
    RegisterKey("MATRIX", &APict3DChartParser::Matrix);
    RegisterKey("SHOW COLOR", &APict3DChartParser::Flag);
    RegisterKey("SHOW BORDER", &APict3DChartParser::Flag);
    RegisterKey("ADD SHADING", &APict3DChartParser::Flag);
}

void APict3DChartParser::EndBlock(void* target) { Target(target).RecomputeFromSource(); }

int APict3DChartParser::Value(const std::string&, const std::string& value, void* target, AResourceParser&) {
    if (A3DOverlay* overlay = Overlay(target)) overlay->AddValueParameter(UnescapeText(value));
    return 1;
}

int APict3DChartParser::ColorValue(const std::string&, const std::string& value, void* target, AResourceParser&) {
    if (A3DOverlay* overlay = Overlay(target)) overlay->SetColorParameter(UnescapeText(value));
    return 1;
}

int APict3DChartParser::Matrix(const std::string&, const std::string& value, void* target, AResourceParser&) {
    A3DOverlay* overlay = Overlay(target);
    if (overlay == nullptr) return 1;
    // The parser writes into a copy that starts as the present view, and the overlay gets the
    // result back in one call.
    AXformMatrix matrix = overlay->GetViewMatrix();
    ParseKeywordText<AXformMatrixParser>(value, matrix);
    overlay->SetViewMatrix(matrix);
    return 1;
}

int APict3DChartParser::Flag(const std::string& key, const std::string& value, void* target, AResourceParser&) {
    A3DOverlay* overlay = Overlay(target);
    if (overlay == nullptr) return 1;
    const std::int32_t on = BooleanOf(value) ? 1 : 0;
    if (key == "SHOW COLOR") overlay->SetShowColor(on);
    if (key == "SHOW BORDER") overlay->SetShowBorder(on);
    if (key == "ADD SHADING") overlay->SetAddShading(on);
    return 1;
}
