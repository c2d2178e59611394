/*
 * Judges and describes a pair of conditions, each an operator type with a value. CheckConsistency
 * reduces them to an upper and a lower bound and compares the two, while Describe writes them out
 * as text. One operator table serves both ways between types and texts.
 */
#include "overlays/AOverlayValidRangInfo.h"

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"

#include <array>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

// Operator texts by type, in the order ParseExcludeType tries them.
struct OperatorText {
    std::string_view text;
    std::int32_t type;
};
constexpr std::array<OperatorText, 6> kOperators = {{{"<", AOverlayValidRangInfo::kLess},
                                                     {"<=", AOverlayValidRangInfo::kLessOrEqual},
                                                     {"=", AOverlayValidRangInfo::kEqual},
                                                     {">=", AOverlayValidRangInfo::kGreaterOrEqual},
                                                     {">", AOverlayValidRangInfo::kGreater},
                                                     {"<>", AOverlayValidRangInfo::kNotEqual}}};

// One side of the range that the conditions leave.
struct Bound {
    double value;
    bool inclusive;
};

std::optional<Bound> UpperBound(std::int32_t type, double value) {
    if (type == AOverlayValidRangInfo::kLessOrEqual) return Bound{value, true};
    if (type == AOverlayValidRangInfo::kLess) return Bound{value, false};
    return std::nullopt;
}

std::optional<Bound> LowerBound(std::int32_t type, double value) {
    if (type == AOverlayValidRangInfo::kGreaterOrEqual) return Bound{value, true};
    if (type == AOverlayValidRangInfo::kGreater) return Bound{value, false};
    return std::nullopt;
}

// Without a "Real" handler the number is still written, with the six decimals of std::to_string.
std::string RealText(double value) {
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    if (real == nullptr) return std::to_string(value);
    std::ostringstream text;
    real->WriteText(text, GeneralValue::Real(value));
    return text.str();
}

}  // namespace

// Only an upper bound facing a lower one can contradict; equality, inequality, kNone or two bounds
// on the same side pass as consistent. "< 5" with "> 3" holds since 5 > 3, and "<= 5" with ">= 5"
// holds because both include 5, but "< 5" with ">= 5" leaves nothing and fails.
bool AOverlayValidRangInfo::CheckConsistency() const {
    std::optional<Bound> upper = UpperBound(fType1, fValue1);
    if (!upper) upper = UpperBound(fType2, fValue2);
    std::optional<Bound> lower = LowerBound(fType1, fValue1);
    if (!lower) lower = LowerBound(fType2, fValue2);
    if (!upper || !lower) return true;
    if (upper->value > lower->value) return true;
    return upper->value == lower->value && upper->inclusive && lower->inclusive;
}

// Two conditions read like ">= 3 and < 5"; with both types kNone the text is empty.
std::string AOverlayValidRangInfo::Describe() const {
    std::string text;
    if (fType1 != kNone) text = ExcludeTypeText(fType1) + " " + RealText(fValue1);
    // " and " joins two conditions; a single one ends with its value.
    if (fType1 != kNone && fType2 != kNone) text += " and ";
    if (fType2 != kNone) text += ExcludeTypeText(fType2) + " " + RealText(fValue2);
    return text;
}

std::string ExcludeTypeText(std::int32_t type) {
    for (const OperatorText& op : kOperators) {
        if (op.type == type) return std::string(op.text);
    }
    return std::string();
}

// The whole text must match, so "<=" is not taken for "<" although that is tried first. Nothing is
// trimmed: " <" gives kNone, as does an empty text.
std::int32_t ParseExcludeType(const std::string& text) {
    for (const OperatorText& op : kOperators) {
        if (text == op.text) return op.type;
    }
    return AOverlayValidRangInfo::kNone;
}
