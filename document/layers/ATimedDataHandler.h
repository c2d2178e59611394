// The handlers of the four timed value types.  They store, read and write
// the whole table, and answer questions about "the" value with the entry of
// the evaluation context's time, through the handler of the base type.
#pragma once

#include "framework/base/ADataHandler.h"

#include <string>

class ATimedDataHandler : public ADataHandler {
public:
    ATimedDataHandler(std::int32_t timedCode, std::int32_t baseCode);

    // The handler of the base type, resolved on first use (every handler is
    // registered by then); the handler takes its name.
    ADataHandler* BaseHandler();

    void MakeDefault(GeneralValue& result) override;
    void ClearValue(GeneralValue& v) override;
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
    int FromString(const std::string& text, GeneralValue& result, AEvaluateContext* context) override;
    int FromReal(double x, GeneralValue& result, AEvaluateContext* context) override;
    int FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext* context) override;

    // "[ value @ time < kind >;separator ... ] ".
    void WriteTextWithSeparator(std::ostream& out, const GeneralValue& v, const std::string& separator);

private:
    // A fresh empty table of this type in v.
    void MakeEmpty(GeneralValue& v);

    std::int32_t fBaseCode;
    ADataHandler* fBase = nullptr;
};
