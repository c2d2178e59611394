// The tagged value of the program and the shared container of complex values.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class ADataHandler;

// Type codes.  The low 4 bits of a code mark a special value; the code with
// those bits cleared names the type.  Types with bit 4096 set are complex:
// their values hold a reference-counted container.
namespace valuetype {
inline constexpr std::int32_t kBoolean = 16;
inline constexpr std::int32_t kInteger = 32;
inline constexpr std::int32_t kReal = 48;
inline constexpr std::int32_t kLayerParam = 128;
inline constexpr std::int32_t kUnevaluated = 2048;
inline constexpr std::int32_t kComplexBit = 4096;
inline constexpr std::int32_t kString = 4160;
inline constexpr std::int32_t kTimedBoolean = 12304;
inline constexpr std::int32_t kTimedInteger = 12320;
inline constexpr std::int32_t kTimedReal = 12336;
inline constexpr std::int32_t kTimedString = 12352;
inline constexpr std::int32_t kAny = 32768;

inline constexpr std::int32_t kMarkMask = 0xF;
inline constexpr std::int32_t kNaN = 1;  // "$NaN": a failed evaluation
inline constexpr std::int32_t kNA = 2;   // "$N/A": not available

inline constexpr std::int32_t TypeOf(std::int32_t code) { return code & ~kMarkMask; }
inline constexpr std::int32_t MarkOf(std::int32_t code) { return code & kMarkMask; }
inline constexpr bool IsComplex(std::int32_t code) { return (code & kComplexBit) != 0; }
}  // namespace valuetype

// The shared data of a complex value.  Values that refer to it count their
// references; the last one to go has its handler free the data.  Its objects
// never have dependents.
class ComplexValueContainer : public AObject {
public:
    explicit ComplexValueContainer(void* data) : data(data) { fFlags |= kNoDependents; }
    ComplexValueContainer(const ComplexValueContainer&) = delete;
    ComplexValueContainer& operator=(const ComplexValueContainer&) = delete;
    ~ComplexValueContainer() override = default;

    std::int32_t refCount = 1;
    void* data;  // owned; freed by the handler's ClearValue
};

class GeneralValue {
public:
    // The payload.  Booleans and integers use the first four bytes, reals the
    // double; a complex value holds its handler and its container; other
    // plain types (layer references) may use the two words.
    union Payload {
        std::int32_t integer;
        double real;
        struct {
            ADataHandler* handler;
            ComplexValueContainer* container;
        } complex;
        void* words[2];
    };

    // A new value has code 0 and an empty payload.
    GeneralValue() noexcept : payload_{} {}
    GeneralValue(const GeneralValue& other) noexcept
        : code_(other.code_), spare_(other.spare_), payload_(other.payload_) {
        if (IsComplex()) AddReference();
    }
    GeneralValue(GeneralValue&& other) noexcept
        : code_(other.code_), spare_(other.spare_), payload_(other.payload_) {
        other.ResetRaw();
    }
    GeneralValue& operator=(const GeneralValue& other) noexcept;
    GeneralValue& operator=(GeneralValue&& other) noexcept;
    ~GeneralValue() { Release(); }

    static GeneralValue Boolean(bool value);
    static GeneralValue Integer(std::int32_t value);
    static GeneralValue Real(double value);
    // The real with a special mark: Special(kNA) is code 50.
    static GeneralValue Special(std::int32_t mark);
    static GeneralValue Text(std::string text);

    std::int32_t TypeCode() const { return code_; }
    std::int32_t Type() const { return valuetype::TypeOf(code_); }
    std::int32_t Mark() const { return valuetype::MarkOf(code_); }
    bool IsSpecial() const { return Mark() != 0; }
    bool IsComplex() const { return valuetype::IsComplex(code_); }

    std::int32_t IntegerValue() const { return payload_.integer; }
    double RealValue() const { return payload_.real; }
    const Payload& GetPayload() const { return payload_; }

    // The container and the handler of a complex value, null otherwise.
    ComplexValueContainer* Container() const;
    ADataHandler* ComplexHandler() const;

    // The text of a string value (type 4160 with its container), else null.
    const std::string* TextValue() const;

    // Each setter first releases the old content.
    void SetBoolean(bool value) {
        Release();
        code_ = valuetype::kBoolean;
        payload_.integer = value ? 1 : 0;
    }
    void SetInteger(std::int32_t value) {
        Release();
        code_ = valuetype::kInteger;
        payload_.integer = value;
    }
    void SetReal(double value) {
        Release();
        code_ = valuetype::kReal;
        payload_.real = value;
    }
    void SetSpecial(std::int32_t mark) {
        Release();
        code_ = valuetype::kReal | valuetype::MarkOf(mark);
    }
    void SetText(std::string text);
    // Sets a plain (not complex) code with a payload.
    void SetPlain(std::int32_t code, const Payload& payload);
    // Turns the value into a complex one of the code: the handler is found by
    // the code, and a new container with one reference takes the data.
    void MakeComplex(std::int32_t code, void* data);

    // Releases a complex value's reference (the last one frees the data) and
    // leaves the value with code 0 and an empty payload.
    void Release() noexcept {
        if (IsComplex()) ReleaseReference();
        ResetRaw();
    }

    // Code and payload set to 0 without releasing anything.
    void ResetRaw() noexcept {
        code_ = 0;
        payload_ = Payload{};
    }

    // The handler of the value's code (the "Real" handler for unknown codes).
    ADataHandler* Handler() const;

    // Raw access for plug-in functions.
    const void* RawPointer() const;
    void* RawBuffer();
    void SetFromRaw(void* buffer);
    Payload& MutablePayload() { return payload_; }

private:
    void CopyFrom(const GeneralValue& other) noexcept;
    // The reference counting of complex values, kept out of the inline paths.
    void AddReference() noexcept;
    void ReleaseReference() noexcept;

    std::int32_t code_ = 0;
    std::int32_t spare_ = 0;
    Payload payload_;
};
