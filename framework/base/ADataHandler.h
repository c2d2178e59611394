// The handler of one value type: default values, conversions, text and
// stream forms and truth tests of the values of that type.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class AStream;
class AEvaluateContext;  // the expression library's evaluation context
struct ANumberFormat;

class ADataHandler : public AObject {
public:
    ADataHandler(std::string typeName, std::int32_t typeCode, std::int32_t baseTypeCode);
    ADataHandler(const ADataHandler&) = delete;
    ADataHandler& operator=(const ADataHandler&) = delete;
    ~ADataHandler() override;

    const std::string& GetTypeName() const { return typeName_; }
    void SetTypeName(std::string name) { typeName_ = std::move(name); }
    std::int32_t GetTypeCode() const { return typeCode_; }
    std::int32_t GetBaseTypeCode() const { return baseTypeCode_; }
    // The value type code again.  A data handler has no class code of its
    // own, so this hides the object's TypeCode: handler->TypeCode() answers
    // the value type, never four blanks.
    // (A `using` would make handler->TypeCode() ambiguous: the hiding is
    // meant, and clang is told so.)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    std::int32_t TypeCode(int = 0) const { return typeCode_; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    // Code and payload set to 0; nothing is released.
    virtual void ResetValue(GeneralValue& v);
    // A fresh default value of the type.
    virtual void MakeDefault(GeneralValue& result);
    // The default, then the raw value of the source code converted: 16 and
    // 32 read a 32-bit integer, 48 a double, 4160 a C text.
    virtual void ConvertFrom(GeneralValue& result, std::int32_t sourceCode, const void* raw);
    // Frees what a value of the type holds; called when the last reference to
    // a complex value goes.  Plain types make the value their default.
    virtual void ClearValue(GeneralValue& v);
    virtual void CopyValue(GeneralValue& destination, const GeneralValue& source);
    virtual ADataHandler* ElementHandler();

    // One value in the handler's record on the object stream.
    virtual void WriteValue(AStream& stream, const GeneralValue& v);
    virtual void ReadValue(AStream& stream, GeneralValue& v);

    // Text forms.
    virtual int ParseValue(std::istream& in, GeneralValue& v);
    virtual void WriteText(std::ostream& out, const GeneralValue& v);

    virtual int IsTrue(const GeneralValue& v, AEvaluateContext* context);
    // The value as a string value, rendered with the number format or, with
    // none, in the compact form.  Answers 1.
    virtual int Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                       const ANumberFormat* format);
    // The value as a real or an integer; a special value becomes the real
    // with the same mark.
    virtual int ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                       std::intptr_t extra);
    virtual int ToInteger(const GeneralValue& v, GeneralValue& result,
                          AEvaluateContext* context, std::intptr_t extra);
    // Values of the type made from a text, a real or an integer; 0 when the
    // source does not convert (the result is then the real "$N/A").
    virtual int FromString(const std::string& text, GeneralValue& result,
                           AEvaluateContext* context);
    virtual int FromReal(double x, GeneralValue& result, AEvaluateContext* context);
    virtual int FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext* context);

    // Raw access for plug-in functions.
    virtual const void* RawPointer(const GeneralValue& v);
    virtual void* NewRawBuffer();
    virtual void SetFromRaw(void* buffer, GeneralValue& v);
    virtual void ExportRaw(void* out, const GeneralValue& v);

    // Consumes "$N/A" or "$NaN" in any case; 1 when all four characters
    // matched.  The characters that matched stay consumed on a mismatch.
    static int MatchSpecialText(std::istream& in);
    // "$NaN" for the mark 1, "$N/A" for 2, "???" for any other.
    static std::string SpecialValueText(const GeneralValue& v);

protected:
    // Whether the text, upper-cased, is "$N/A" or "$NA".
    static bool IsNotAvailableText(const std::string& text);
    // After a double quote: the characters up to the next one, both quotes
    // consumed.
    static std::string ReadQuotedText(std::istream& in);

private:
    std::string typeName_;
    std::int32_t typeCode_;
    std::int32_t baseTypeCode_;
};
