// The data handler of the "String" values (type code 4160).
#pragma once

#include "framework/base/ADataHandler.h"

// Supplies what a string GeneralValue leaves to its type: binary and text input and output,
// conversion to and from numbers, and raw access. GeneralValue picks the handler by type code and
// calls it through the ADataHandler interface, and the handler works on the std::string that the
// value's container points to.
class AStringHandler : public ADataHandler {
public:
    AStringHandler();

    void MakeDefault(GeneralValue& result) override;
    void WriteValue(AStream& stream, const GeneralValue& v) override;
    void ReadValue(AStream& stream, GeneralValue& v) override;
    int ParseValue(std::istream& in, GeneralValue& v) override;
    void WriteText(std::ostream& out, const GeneralValue& v) override;
    int IsTrue(const GeneralValue& v, AEvaluateContext* context) override;
    int Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
               const ANumberFormat* format) override;
    int ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
               std::intptr_t extra) override;
    int ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                  std::intptr_t extra) override;
    int FromString(const std::string& text, GeneralValue& result,
                   AEvaluateContext* context) override;
    int FromReal(double x, GeneralValue& result, AEvaluateContext* context) override;
    int FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext* context) override;
    void ExportRaw(void* out, const GeneralValue& v) override;
    // Called by GeneralValue::ReleaseReference when the last reference goes. The string is this
    // method's to free, the container is not: the caller deletes it right afterwards.
    void ClearValue(GeneralValue& v) override;
    const void* RawPointer(const GeneralValue& v) override;
    void* NewRawBuffer() override;
    void SetFromRaw(void* buffer, GeneralValue& v) override;
};
