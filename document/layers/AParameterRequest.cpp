/*
 * Tests a parameter's value against one search criterion, and saves and loads that criterion. The
 * bounds are kept as texts; Prepare parses them through the data handler, and IsRangeValid and the
 * number tests of Matches use the parsed values, so Prepare has to run again after a text or the
 * handler changes. The handler also selects the kind of test, by comparison with the shared
 * String, Real, Integer and Boolean handlers. The stream carries neither the handler nor the
 * parsed bounds.
 */
#include "document/layers/AParameterRequest.h"

#include "document/layers/ASearchRequest.h"

#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

// Initialising this constant registers the factory; its tag has to equal the one StreamTag
// returns.
const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new AParameterRequest(); }, AStreamTag("pRqs"));

// Data versions from which a file holds the test kind and the bounds as texts. Only Read looks at
// them; Write has a single layout.
constexpr int kRangeTypeVersion = 21;
constexpr int kTextBoundsVersion = 50;

// A bound that older files stored as a real, as the "Real" handler shows it.
std::string RealText(double value) {
    GeneralValue text;
    expr::RealHandler()->Format(GeneralValue::Real(value), text, nullptr, nullptr);
    const std::string* shown = text.TextValue();
    return shown != nullptr ? *shown : std::string();
}

}  // namespace

AParameterRequest::AParameterRequest() : dataHandler(expr::RealHandler()) { (void)gRegistered; }

// A copy needs its own Prepare before it can test numbers.
AParameterRequest::AParameterRequest(const AParameterRequest& other)
    : AObject(),
      XSaveable(),
      enabled(other.enabled),
      paramName(other.paramName),
      isParam(other.isParam),
      rangeType(other.rangeType),
      fromText(other.fromText),
      toText(other.toText),
      dataHandler(other.dataHandler) {}

// Handlers are compared by address, so another handler counts as not numeric even if its values
// are numbers. Matches then has no test to run and its outcome stays false.
bool AParameterRequest::IsNumeric() const {
    return dataHandler != nullptr && (dataHandler == expr::RealHandler() || dataHandler == expr::IntegerHandler());
}

bool AParameterRequest::IsString() const { return dataHandler != nullptr && dataHandler == expr::StringHandler(); }

bool AParameterRequest::IsBoolean() const { return dataHandler != nullptr && dataHandler == expr::BooleanHandler(); }

void AParameterRequest::Prepare() {
    if (dataHandler == nullptr) return;
    // The upper-cased text replaces fromText itself, so a later Write stores it that way. Matches
    // upper-cases the value too, which makes the text test ignore case.
    if (IsString()) fromText = ASearchRequest::UpperCased(fromText);
    dataHandler->MakeDefault(fromValue);
    dataHandler->FromString(fromText, fromValue, nullptr);
    dataHandler->MakeDefault(toValue);
    dataHandler->FromString(toText, toValue, nullptr);
}

namespace {

// The value as a real by the handler; a special value keeps its mark.
GeneralValue RealOf(ADataHandler* handler, const GeneralValue& value) {
    // A plain real needs no conversion (the search tests millions).
    if (value.TypeCode() == valuetype::kReal) return value;
    GeneralValue real;
    if (value.IsSpecial()) {
        real = GeneralValue::Special(value.Mark());
        return real;
    }
    // A value that cannot be converted becomes a special one, which Matches keeps out of the
    // ordering tests.
    if (handler->ToReal(value, real, nullptr, 0) == 0) real = GeneralValue::Special(valuetype::kNaN);
    return real;
}

double NumberOf(const GeneralValue& real) {
    return real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
}

}  // namespace

std::int32_t AParameterRequest::IsRangeValid() const {
    // With From 5 and To 3 the test 5 <= 3 fails and gives 0; equal bounds pass.
    if (rangeType != 0 || !IsNumeric()) return 1;
    return NumberOf(RealOf(dataHandler, fromValue)) <= NumberOf(RealOf(dataHandler, toValue)) ? 1 : 0;
}

bool AParameterRequest::Matches(const GeneralValue& value) const {
    bool outcome = false;
    if (IsString()) {
        GeneralValue text;
        dataHandler->Format(value, text, nullptr, nullptr);
        const std::string* shown = text.TextValue();
        outcome = ASearchRequest::TextMatches(ASearchRequest::UpperCased(shown != nullptr ? *shown : std::string()),
                                              fromText, rangeType);
    } else if (IsNumeric()) {
        const GeneralValue v = RealOf(dataHandler, value);
        const GeneralValue from = RealOf(dataHandler, fromValue);
        if (rangeType == 1) {
            // If either side is special the marks decide, so a NaN value equals a NaN bound.
            outcome = v.IsSpecial() || from.IsSpecial() ? v.Mark() == from.Mark() : NumberOf(v) == NumberOf(from);
        } else if (!v.IsSpecial()) {
            const double x = NumberOf(v);
            const double low = NumberOf(from);
            switch (rangeType) {
                // Both ends belong to the range: for 2 to 5, the values 2 and 5 pass and 5.1 does
                // not.
                case 0: outcome = low <= x && x <= NumberOf(RealOf(dataHandler, toValue)); break;
                case 2: outcome = x > low; break;
                case 3: outcome = x >= low; break;
                case 4: outcome = x < low; break;
                case 5: outcome = x <= low; break;
                default: break;
            }
        }
    } else if (IsBoolean()) {
        GeneralValue integer;
        outcome = dataHandler->ToInteger(value, integer, nullptr, 0) != 0 && !integer.IsSpecial() &&
                  integer.IntegerValue() != 0;
    }
    // With isParam 0 the outcome is inverted: 7 against "> 5" then gives false. A value that no
    // test accepted, such as a special one in an ordering test, then matches.
    return outcome == (isParam != 0);
}

void AParameterRequest::Write(AStream& stream) {
    stream.WriteBool(enabled != 0);
    stream.WriteString(paramName);
    stream.WriteBool(isParam != 0);
    stream.WriteShort(static_cast<std::int16_t>(rangeType));
    stream.WriteString(fromText);
    stream.WriteString(toText);
}

void AParameterRequest::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    bool flag = false;
    stream.ReadBool(flag);
    enabled = flag;
    stream.ReadString(paramName);
    stream.ReadBool(flag);
    isParam = flag;
    // Files before version 21 hold no test kind and get 0: between for numbers, contains for
    // texts.
    rangeType = 0;
    if (version >= kRangeTypeVersion) {
        std::int16_t kind = 0;
        stream.ReadShort(kind);
        rangeType = kind;
    }
    if (version >= kTextBoundsVersion) {
        stream.ReadString(fromText);
        stream.ReadString(toText);
    } else {
        double from = 0.0;
        double to = 0.0;
        stream.ReadDouble(from);
        stream.ReadDouble(to);
        // Old bounds become texts, so Prepare handles them like those of newer files.
        fromText = RealText(from);
        toText = RealText(to);
    }
}

AStreamTag AParameterRequest::StreamTag() const { return AStreamTag("pRqs"); }
