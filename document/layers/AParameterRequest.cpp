#include "document/layers/AParameterRequest.h"

#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

const int gRegistered =
    RegisterStreamFactory([]() -> XSaveable* { return new AParameterRequest(); }, AStreamTag("pRqs"));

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
        fromText = RealText(from);
        toText = RealText(to);
    }
}

AStreamTag AParameterRequest::StreamTag() const { return AStreamTag("pRqs"); }
