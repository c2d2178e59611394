/*
 * Reads and sets project preferences by keyword, driven by one table that ties a keyword to a kind
 * of value and to a member of APreferences. Both operations find the table entry first, and
 * std::visit then picks the access code from the member's C++ type, while the kind decides which
 * values are accepted and whether a number is cut to 16 bits. The preferences are held by
 * reference and changed in place, so they must outlive this object. The project name is a string
 * of its own, fixed at construction.
 */
#include "document/layers/AProjectSettings.h"

#include "document/layers/APreferences.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// The kind is separate from the member's type: MESHWITHWELLS takes a boolean but is held in an
// integer, and kShort and kInteger share both the value type and the member type.
enum class Kind { kBoolean, kInteger, kShort, kReal, kString, kName };

using Field = std::variant<std::monostate, bool APreferences::*, std::int32_t APreferences::*, double APreferences::*,
                           std::string APreferences::*>;

// The field is a pointer to member, not bound to an object, so one constant table serves any
// APreferences. It is empty for the project name, which is not a preference.
struct Setting {
    const char* keyword;
    Kind kind;
    Field field;
};

using P = APreferences;

// In the order in which keywords are looked up; the first equal one counts.
const Setting kSettings[] = {
    {"PROJECTNAME", Kind::kName, {}},
    {"MINANGLE", Kind::kReal, &P::minAngle},
    {"MAXANGLE", Kind::kReal, &P::maxAngle},
    {"EXPORTDELIMITER", Kind::kString, &P::exportDelimiter},
    {"INCLUDEDIAGONAL", Kind::kBoolean, &P::includeDiagonal},
    {"CHANGELAYERLOCK", Kind::kBoolean, &P::changeLayerLock},
    {"COPYDELIMITER", Kind::kString, &P::copyDelimiter},
    {"ARCSPLICEANGLE", Kind::kReal, &P::arcSpliceAngle},
    {"COPYNAME", Kind::kBoolean, &P::copyName},
    {"COPYPARAMETERS", Kind::kBoolean, &P::copyParameters},
    {"COPYICON", Kind::kBoolean, &P::copyIcon},
    {"MESHWITHWELLS", Kind::kBoolean, &P::meshWithWells},
    {"SMALLSEGMENTAFFECTDENSITY", Kind::kBoolean, &P::smallSegmentAffectDensity},
    {"NUMSMOOTHITERATIONS", Kind::kShort, &P::numSmoothIterations},
    {"MAXEDGEGROWTH", Kind::kInteger, &P::maxEdgeGrowth},
    {"DENSITYGROWTHRATE", Kind::kInteger, &P::densityGrowthRate},
    {"C2CDISTANCEAFFECTDENSITY", Kind::kBoolean, &P::c2cDistanceAffectDensity},
    {"C2CTHRESHOLD", Kind::kInteger, &P::c2cThreshold},
    {"C2WDISTANCEAFFECTDENSITY", Kind::kBoolean, &P::c2wDistanceAffectDensity},
    {"C2WTHRESHOLD", Kind::kInteger, &P::c2wThreshold},
    {"W2WDISTANCEAFFECTDENSITY", Kind::kBoolean, &P::w2wDistanceAffectDensity},
    {"W2WTHRESHOLD", Kind::kInteger, &P::w2wThreshold},
    {"SMALLSEGMENTSAFFECTDENSITY", Kind::kBoolean, &P::smallSegmentsAffectDensity},
    {"REMOVEPOINTS", Kind::kBoolean, &P::removePoints},
    {"ENHANCEDCLEANUP", Kind::kBoolean, &P::enhancedCleanup},
    {"QUADRICLEAR", Kind::kBoolean, &P::quadriClear},
    {"AGGINACTIVE", Kind::kBoolean, &P::aggInactive},
    {"ALLOWROTATEDGRID", Kind::kBoolean, &P::allowRotatedGrid},
    {"LASTROTATIONANGLE", Kind::kReal, &P::lastRotationAngle},
    {"EXPORTSELECTIONONLY", Kind::kBoolean, &P::exportSelectionOnly},
    {"EXPORTSEPARATOR", Kind::kString, &P::exportSeparator},
    {"EXPORTTITLES", Kind::kBoolean, &P::exportTitles},
    {"EXPORTPARAMETERS", Kind::kBoolean, &P::exportParameters},
    {"EXPORTWRAP", Kind::kInteger, &P::exportWrap},
    {"ELEMLINEPREFIX", Kind::kString, &P::elemLinePrefix},
    {"NODELINEPREFIX", Kind::kString, &P::nodeLinePrefix},
    {"EXPORTSEPERATOR", Kind::kString, &P::exportSeperator},
};

// Returns null for an unknown keyword. Only the caller's keyword is upper-cased, so "minAngle"
// finds MINANGLE, but a table entry with a small letter would never be found.
const Setting* FindSetting(const std::string& keyword) {
    const std::string upper = UpperCaseKeyword(keyword);
    for (const Setting& setting : kSettings) {
        if (upper == setting.keyword) return &setting;
    }
    return nullptr;
}

// The type bits of the value kind that setting the setting requires.
std::int32_t RequiredType(Kind kind) {
    switch (kind) {
        case Kind::kBoolean:
            return valuetype::kBoolean;
        case Kind::kInteger:
        case Kind::kShort:
            return valuetype::kInteger;
        case Kind::kReal:
            return valuetype::kReal;
        case Kind::kString:
            // Masked in the same way as the value's code in SetSetting, so that the two can be
            // equal.
            return valuetype::kString & 0xFF0;
        case Kind::kName:
            break;
    }
    // No masked type code can be -1, so a kind without a value type never matches.
    return -1;
}

// The value may arrive holding another kind, so it is made a default string before the text goes
// in.
void SetStringValue(GeneralValue& value, const std::string& text) {
    HandlerForCode(valuetype::kString)->MakeDefault(value);
    value.SetText(text);
}

}  // namespace

AProjectSettings::AProjectSettings(APreferences& preferences, std::string projectName)
    : fPreferences(preferences), fProjectName(std::move(projectName)) {}

int AProjectSettings::SetSetting(const std::string& keyword, const GeneralValue& value) {
    const Setting* setting = FindSetting(keyword);
    // The project name can be read but not set.
    if (setting == nullptr || setting->kind == Kind::kName) return 0;
    // Nothing is converted: MINANGLE refuses an integer 1 and wants a real. Only the bits under
    // 0xFF0 are compared, so codes that differ elsewhere count as the same kind.
    if ((value.TypeCode() & 0xFF0) != RequiredType(setting->kind)) return 0;
    P& preferences = fPreferences;
    // The lambda is compiled once for each type the field can hold. For the empty field it does
    // nothing, and the kName test above keeps that case from being reached.
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, bool P::*>) {
                preferences.*member = value.IntegerValue() != 0;
            } else if constexpr (std::is_same_v<Member, std::int32_t P::*>) {
                // A boolean setting held in an integer member stores the number as it comes, not
                // reduced to 0 or 1, which leaves room for the -1 of AGGINACTIVE. For
                // NUMSMOOTHITERATIONS, 70000 is cut to 4464.
                std::int32_t number = value.IntegerValue();
                // A 16-bit preference keeps the low 16 bits.
                if (setting->kind == Kind::kShort) number = static_cast<std::int16_t>(number);
                preferences.*member = number;
            } else if constexpr (std::is_same_v<Member, double P::*>) {
                preferences.*member = value.RealValue();
            } else if constexpr (std::is_same_v<Member, std::string P::*>) {
                const std::string* text = value.TextValue();
                // A value without text sets an empty string.
                preferences.*member = text != nullptr ? *text : std::string();
            }
        },
        setting->field);
    return 1;
}

int AProjectSettings::GetSetting(const std::string& keyword, GeneralValue& value) const {
    const Setting* setting = FindSetting(keyword);
    if (setting == nullptr) return 0;
    // Answered before the visit, because its table entry points to no member.
    if (setting->kind == Kind::kName) {
        SetStringValue(value, fProjectName);
        return 1;
    }
    const P& preferences = fPreferences;
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, bool P::*>) {
                // The answer is an integer, so passing it back to SetSetting unchanged is refused:
                // a boolean setting requires a boolean value.
                value.SetInteger(preferences.*member ? 1 : 0);
            } else if constexpr (std::is_same_v<Member, std::int32_t P::*>) {
                std::int32_t number = preferences.*member;
                // Cut again here because the member can hold more than a signed 16-bit number:
                // loading the preferences fills it with 0 to 65535.
                if (setting->kind == Kind::kShort) number = static_cast<std::int16_t>(number);
                value.SetInteger(number);
            } else if constexpr (std::is_same_v<Member, double P::*>) {
                value.SetReal(preferences.*member);
            } else if constexpr (std::is_same_v<Member, std::string P::*>) {
                SetStringValue(value, preferences.*member);
            }
        },
        setting->field);
    return 1;
}
