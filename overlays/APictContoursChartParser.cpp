/*
 * Reads a contour map's block into an AContoursOverlay, beside the keys handled by the base
 * parser. Most lines go straight to a setter, but the algorithm's name is unquoted and has to be
 * completed from the reader's remaining text. Two flags, cleared in BeginBlock, record whether
 * levels and the automatic choice were given. EndBlock settles the automatic mode from them before
 * it recomputes.
 */
#include "overlays/APictContoursChartParser.h"

#include "framework/base/AResourceParser.h"
#include "framework/base/NumberText.h"
#include "geometry/ARealPointParser.h"
#include "overlays/AContoursOverlay.h"

namespace {

AContoursOverlay* Contours(void* target) { return dynamic_cast<AContoursOverlay*>(static_cast<AOverlay*>(target)); }

// The algorithm line is written without quotes, so the reader hands over
// only its first word, upper-cased: the rest of the line is taken here and
// a text that names an algorithm in any case becomes that algorithm's
// name.  Anything else is kept as read.
std::string AlgorithmOfLine(const std::string& word, AResourceParser& reader) {
    // A copy, because SetText below replaces the reader's text while parts of this one are still
    // needed.
    const std::string rest(reader.RemainingText());
    // The name ends at the line's end or at a closing brace, and that character stays in the
    // reader so that the block can still be closed. For "Foo bar }" the word is "FOO" and the rest
    // " bar }": the text becomes "FOO bar" once trimmed, and "}" is left to read.
    const std::size_t end = rest.find_first_of("\n}");
    std::string text = word + rest.substr(0, end);
    reader.SetText(end == std::string::npos ? std::string() : rest.substr(end));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    for (const char* name : {AContoursOverlay::kLayerTriangulation, AContoursOverlay::kOwnTriangulation,
                             AContoursOverlay::kLinear}) {
        // Both sides are upper-cased because the first word has already lost its case; returning
        // the constant brings back the proper spelling.
        if (UpperCaseKeyword(text) == UpperCaseKeyword(name)) return name;
    }
    return text;
}

}  // namespace

void APictContoursChartParser::RegisterKeys() {
    APictChartParser::RegisterKeys();
    RegisterKey("VALUE", &APictContoursChartParser::Text);
    RegisterKey("CONTOURING ALGORITHM", &APictContoursChartParser::Text);
    RegisterKey("SHOW COLOR", &APictContoursChartParser::Flag);
    RegisterKey("THICKNESS", &APictContoursChartParser::Thickness);
    RegisterKey("MINIMUM VALUE", &APictContoursChartParser::Level);
    RegisterKey("MAXIMUM VALUE", &APictContoursChartParser::Level);
    RegisterKey("DELTA", &APictContoursChartParser::Level);
    RegisterKey("CALCULATE VALUES", &APictContoursChartParser::Flag);
    RegisterKey("SMOOTH CONTOURS", &APictContoursChartParser::Flag);
    RegisterKey("SHOW VALUES", &APictContoursChartParser::Flag);
}

void APictContoursChartParser::BeginBlock(void* target) {
    APictChartParser::BeginBlock(target);
    // The flags describe a single block, so levels from an earlier one must not switch off the
    // automatic mode of the next.
    fLevelsGiven = false;
    fAutoCalcGiven = false;
}

void APictContoursChartParser::EndBlock(void* target) {
    AContoursOverlay* overlay = Contours(target);
    // Decided here because the lines may come in any order. A block with just "Delta" turns the
    // automatic mode off, while one that also holds "Calculate Values" keeps what that line said.
    // It has to precede the recompute, which would otherwise run with the old mode.
    if (overlay != nullptr && fLevelsGiven && !fAutoCalcGiven) overlay->SetAutoCalc(false);
    Target(target).RecomputeFromSource();
}

int APictContoursChartParser::Text(const std::string& key, const std::string& value, void* target,
                                   AResourceParser& reader) {
    AContoursOverlay* overlay = Contours(target);
    if (overlay == nullptr) return 1;
    if (key == "VALUE") {
        overlay->SetValueParameter(UnescapeText(value));
    } else {
        // Only this branch needs the reader, as it consumes text past the value it was handed.
        overlay->SetAlgorithm(AlgorithmOfLine(value, reader));
    }
    return 1;
}

int APictContoursChartParser::Flag(const std::string& key, const std::string& value, void* target,
                                   AResourceParser&) {
    AContoursOverlay* overlay = Contours(target);
    if (overlay == nullptr) return 1;
    const bool on = BooleanOf(value);
    if (key == "SHOW COLOR") {
        overlay->SetShowColor(on);
    } else if (key == "CALCULATE VALUES") {
        // Recorded for a false value too: what counts at the block's end is that the line was
        // there.
        fAutoCalcGiven = true;
        overlay->SetAutoCalc(on);
    } else if (key == "SMOOTH CONTOURS") {
        overlay->SetSmooth(on);
    } else {
        overlay->SetShowValues(on);
    }
    return 1;
}

int APictContoursChartParser::Level(const std::string& key, const std::string& value, void* target,
                                    AResourceParser&) {
    AContoursOverlay* overlay = Contours(target);
    if (overlay == nullptr) return 1;
    // Any of the three level keys marks the levels as given, whatever number is read.
    fLevelsGiven = true;
    const double number = ParseKeywordReal(value);
    if (key == "MINIMUM VALUE") {
        overlay->SetMinimum(number);
    } else if (key == "MAXIMUM VALUE") {
        overlay->SetMaximum(number);
    } else {
        overlay->SetDelta(number);
    }
    return 1;
}

int APictContoursChartParser::Thickness(const std::string&, const std::string& value, void* target,
                                        AResourceParser&) {
    std::int32_t thickness = 0;
    AContoursOverlay* overlay = Contours(target);
    // The overlay keeps its thickness when the text is not an integer.
    if (overlay != nullptr && numtext::ScanInteger(value, thickness)) overlay->SetThickness(thickness);
    return 1;
}
