/*
 * Turns a text description into picture objects on a layer. ReadInto runs an AResourceParser over
 * the text, the handlers registered by key build one object each into parsed_, and EndBlock hands
 * the finished list to the layer. Until then the unique_ptrs in parsed_ own the objects.
 */
#include "picture/APictDescParser.h"

#include "framework/base/AResourceParser.h"
#include "picture/APictArc.h"
#include "picture/APictArcParser.h"
#include "picture/APictChartReaderRegistry.h"
#include "picture/APictCircle.h"
#include "picture/APictCircleParser.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "picture/APictPolygonParser.h"
#include "picture/APictText.h"
#include "picture/APictTextParser.h"

namespace {

// The target travels through the parser as void*. The cast back is valid because ReadInto passes
// an APictLayer pointer and nothing else.
APictLayer& LayerOf(void* target) { return *static_cast<APictLayer*>(target); }

}  // namespace

APictDescParser::APictDescParser() = default;

APictDescParser::~APictDescParser() = default;

void APictDescParser::RegisterKeys() {
    RegisterKey("POINT", &APictDescParser::HandlePolygon);
    RegisterKey("LINE", &APictDescParser::HandlePolygon);
    RegisterKey("POLYGON", &APictDescParser::HandlePolygon);
    RegisterKey("SQUARE", &APictDescParser::HandlePolygon);
    RegisterKey("ARC", &APictDescParser::HandleArc);
    RegisterKey("CIRCLE", &APictDescParser::HandleCircle);
    RegisterKey("TEXT", &APictDescParser::HandleText);
    // The chart keys come from the registry, so another chart kind needs no line here.
    for (const std::string& chart : PictChartNames()) RegisterKey(chart, &APictDescParser::HandleChart);
}

std::vector<APictObject*> APictDescParser::ReadInto(APictLayer& layer, const std::string& text,
                                                    std::int32_t* leftOut) {
    APictDescParser parser;
    AResourceParser reader(parser);
    reader.ParseText(text, &layer);
    if (leftOut != nullptr) *leftOut = parser.LeftOut();
    // The parser ends with this call, so the list of pointers is returned as a copy; the objects
    // themselves are the layer's by now.
    return parser.Added();
}

void APictDescParser::BeginBlock(void*) {
    // Keeps a second text read by the same parser from starting with the first one's objects and
    // count.
    parsed_.clear();
    added_.clear();
    leftOut_ = 0;
}

void APictDescParser::EndBlock(void* target) {
    // Runs before the test because the test needs what remains in parsed_. Three polygons, all
    // without vertices, leave an empty list and a count of 3.
    leftOut_ = LayerOf(target).LeaveOutInvalid(parsed_);
    // Only polygons without vertices: the import is refused, and the
    // layer's selection stays as it was.
    if (parsed_.empty() && leftOut_ > 0) return;
    added_ = LayerOf(target).AddAsSelection(parsed_);
}

int APictDescParser::HandlePolygon(const std::string&, const std::string& value, void*, AResourceParser&) {
    auto polygon = std::make_unique<APictPolygon>();
    // The object joins parsed_ only after its body is read; if the reading throws, the unique_ptr
    // frees the half-filled polygon.
    APictObjectParser::ReadBody<APictPolygonParser>(value, *polygon);
    parsed_.push_back(std::move(polygon));
    return 1;
}

int APictDescParser::HandleArc(const std::string&, const std::string& value, void*, AResourceParser&) {
    auto arc = std::make_unique<APictArc>();
    APictObjectParser::ReadBody<APictArcParser>(value, *arc);
    parsed_.push_back(std::move(arc));
    return 1;
}

int APictDescParser::HandleCircle(const std::string&, const std::string& value, void*, AResourceParser&) {
    auto circle = std::make_unique<APictCircle>();
    APictObjectParser::ReadBody<APictCircleParser>(value, *circle);
    parsed_.push_back(std::move(circle));
    return 1;
}

int APictDescParser::HandleText(const std::string&, const std::string& value, void* target, AResourceParser&) {
    auto text = std::make_unique<APictText>();
    APictObjectParser::ReadBody<APictTextParser>(value, *text);
    // A font text's point size follows the layer's scale.
    if (text->IsFontText() != 0) text->RecomputeFont(&LayerOf(target));
    parsed_.push_back(std::move(text));
    return 1;
}

int APictDescParser::HandleChart(const std::string& key, const std::string& value, void* target,
                                 AResourceParser& reader) {
    const APictChartReader chartReader = FindPictChartReader(key);
    if (chartReader == nullptr) return 1;
    std::unique_ptr<APictObject> frame(chartReader(LayerOf(target), key, value, reader));
    // A reader may give back null; then nothing is added, and the entry still counts as handled.
    if (frame) parsed_.push_back(std::move(frame));
    return 1;
}
