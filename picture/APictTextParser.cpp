/*
 * Fills a text object from the key and value pairs of a picture description. RegisterKeys ties
 * each key to a handler; a handler casts its target to the text, reads the value and stores it
 * through a setter. Angle, height, start point and bound rectangle are stored only when they read
 * as finite numbers, so a damaged value leaves the text as it was. The two alignment keys share
 * one integer, and each clears only its own mask in it. A handler returns 1 even when it dropped
 * the value.
 */
#include "picture/APictTextParser.h"

#include <cassert>
#include <cmath>
#include <string_view>

#include "geometry/ARealRectParser.h"
#include "picture/APictText.h"

namespace {

// The object must be an APictText, which the assert states; handlers get a reference and do not
// test for null themselves.
APictText& TextOf(APictObject& object) {
    auto* text = dynamic_cast<APictText*>(&object);
    assert(text != nullptr);
    return *text;
}

struct AlignmentWord {
    std::string_view word;
    std::int32_t bits;
};

// MIDDLE stands in both tables with a different constant, so a word has to be looked up in the
// table of its own axis.
constexpr AlignmentWord kHorizontalWords[] = {
    {"LEFT", APictText::kLeft},   {"CENTER", APictText::kCenter},   {"RIGHT", APictText::kRight},
    {"ALIGN", APictText::kAlign}, {"MIDDLE", APictText::kHMiddle}, {"FIT", APictText::kFit},
};

constexpr AlignmentWord kVerticalWords[] = {
    {"BASELINE", APictText::kBaseLine},
    {"BOTTOM", APictText::kBottom},
    {"MIDDLE", APictText::kMiddle},
    {"TOP", APictText::kTop},
};

// The value is put in upper case once and compared as a whole word, so table entries must be
// written in upper case to be found. The answer points into a constant table and stays valid; null
// means an unknown word.
template <std::size_t N>
const AlignmentWord* FindWord(const AlignmentWord (&words)[N], const std::string& value) {
    const std::string upper = UpperCaseKeyword(value);
    for (const AlignmentWord& entry : words) {
        if (entry.word == upper) return &entry;
    }
    return nullptr;
}

}  // namespace

std::int32_t APictTextParser::WithHorizontalWord(std::int32_t alignment, const std::string& word) {
    const AlignmentWord* entry = FindWord(kHorizontalWords, word);
    if (entry == nullptr) return alignment;
    // The axis is cleared before the new bits go in. With a plain "or", RIGHT after LEFT would
    // leave the bits of both words set.
    return (alignment & ~APictText::kHorizontalMask) | entry->bits;
}

std::int32_t APictTextParser::WithVerticalWord(std::int32_t alignment, const std::string& word) {
    const AlignmentWord* entry = FindWord(kVerticalWords, word);
    if (entry == nullptr) return alignment;
    return (alignment & ~APictText::kVerticalMask) | entry->bits;
}

void APictTextParser::RegisterKeys() {
    // Keys not listed below, such as Color in the header's sample, are left to the base class.
    APictObjectParser::RegisterKeys();
    RegisterKey("TEXT", &APictTextParser::HandleText);
    RegisterKey("START POINT", &APictTextParser::HandleStartPoint);
    RegisterKey("ANGLE", &APictTextParser::HandleAngle);
    RegisterKey("HEIGHT", &APictTextParser::HandleHeight);
    RegisterKey("HALIGNMENT", &APictTextParser::HandleHAlignment);
    RegisterKey("VALIGNMENT", &APictTextParser::HandleVAlignment);
    RegisterKey("FONT", &APictTextParser::HandleFont);
    RegisterKey("STYLE", &APictTextParser::HandleStyle);
    RegisterKey("BOUND RECT", &APictTextParser::HandleBoundRect);
    // Written for a font text that draws its frame.
    RegisterKey("DRAW FRAME", &APictTextParser::HandleDrawFrame);
}

int APictTextParser::HandleText(const std::string&, const std::string& value, void* target, AResourceParser&) {
    TextOf(ObjectOf(target)).SetText(UnescapeText(value));
    return 1;
}

int APictTextParser::HandleStartPoint(const std::string&, const std::string& value, void* target,
                                      AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    ARealPoint point = text.GetStartPoint();
    // The setter runs only when the reading succeeds; otherwise the text keeps its former start
    // point.
    if (ReadFinitePoint(value, point)) text.SetStartPoint(point);
    return 1;
}

int APictTextParser::HandleAngle(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    double angle = text.GetAngle();
    if (ReadFiniteReal(value, angle)) text.SetAngle(angle);
    return 1;
}

int APictTextParser::HandleHeight(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    double height = text.GetHeight();
    if (ReadFiniteReal(value, height)) text.SetHeight(height);
    return 1;
}

int APictTextParser::HandleHAlignment(const std::string&, const std::string& value, void* target,
                                      AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    // The present alignment is read back first, so that a vertical word set by an earlier
    // VAlignment line survives.
    text.SetAlignment(WithHorizontalWord(text.GetAlignment(), value));
    return 1;
}

int APictTextParser::HandleVAlignment(const std::string&, const std::string& value, void* target,
                                      AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    text.SetAlignment(WithVerticalWord(text.GetAlignment(), value));
    return 1;
}

int APictTextParser::HandleFont(const std::string&, const std::string& value, void* target, AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    // The key alone makes this a font text, whatever family the value names.
    text.SetFontMode(1);
    text.SetFontFamilySpec(UnescapeText(value));
    return 1;
}

int APictTextParser::HandleStyle(const std::string&, const std::string& value, void* target, AResourceParser&) {
    TextOf(ObjectOf(target)).SetStyle(ParseKeywordInteger(value));
    return 1;
}

int APictTextParser::HandleBoundRect(const std::string&, const std::string& value, void* target,
                                     AResourceParser&) {
    APictText& text = TextOf(ObjectOf(target));
    // Parsing works on a copy, and the check comes afterwards because the parse call gives no
    // result here. A NaN or an infinity in the rectangle thus never reaches the text.
    ARealRect rect = text.GetBoundRect();
    ParseKeywordText<ARealRectParser>(value, rect);
    if (rect.IsFinite()) {
        text.SetBoundRect(rect);
    }
    return 1;
}

int APictTextParser::HandleDrawFrame(const std::string&, const std::string& value, void* target,
                                     AResourceParser&) {
    // Any number other than 0 turns the frame on, so 2 works like 1.
    TextOf(ObjectOf(target)).SetDrawFrame(ParseKeywordInteger(value) != 0);
    return 1;
}
