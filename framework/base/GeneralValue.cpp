/*
 * Implements copying, sharing and release of the tagged value. Plain values carry their content in
 * payload_, while complex ones share a container whose refCount copies raise, moves pass on and
 * releases lower. The handler stored beside the container frees the data when the count reaches 0.
 * The count is a plain integer, so threads must not copy or drop values of one container at the
 * same time.
 */
#include "framework/base/GeneralValue.h"

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

#include <cassert>
#include <utility>

GeneralValue& GeneralValue::operator=(const GeneralValue& other) noexcept {
    // Without this test, self-assignment would release the content before copying it.
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

GeneralValue& GeneralValue::operator=(GeneralValue&& other) noexcept {
    if (this != &other) {
        Release();
        code_ = other.code_;
        spare_ = other.spare_;
        payload_ = other.payload_;
        // The reference changes hands with the count untouched, so the source must forget it, or
        // its destructor would release it a second time.
        other.ResetRaw();
    }
    return *this;
}

void GeneralValue::CopyFrom(const GeneralValue& other) noexcept {
    code_ = other.code_;
    spare_ = other.spare_;
    payload_ = other.payload_;
    if (IsComplex()) AddReference();
}

void GeneralValue::AddReference() noexcept {
    if (payload_.complex.container != nullptr) ++payload_.complex.container->refCount;
}

GeneralValue GeneralValue::Boolean(bool value) {
    GeneralValue v;
    v.SetBoolean(value);
    return v;
}

GeneralValue GeneralValue::Integer(std::int32_t value) {
    GeneralValue v;
    v.SetInteger(value);
    return v;
}

GeneralValue GeneralValue::Real(double value) {
    GeneralValue v;
    v.SetReal(value);
    return v;
}

GeneralValue GeneralValue::Special(std::int32_t mark) {
    GeneralValue v;
    v.SetSpecial(mark);
    return v;
}

GeneralValue GeneralValue::Text(std::string text) {
    GeneralValue v;
    v.SetText(std::move(text));
    return v;
}

ComplexValueContainer* GeneralValue::Container() const {
    return IsComplex() ? payload_.complex.container : nullptr;
}

ADataHandler* GeneralValue::ComplexHandler() const {
    return IsComplex() ? payload_.complex.handler : nullptr;
}

const std::string* GeneralValue::TextValue() const {
    // Type() ignores the mark bits, so code 4161 still counts as a string; a timed string, 12352,
    // answers null.
    if (Type() != valuetype::kString || payload_.complex.container == nullptr) return nullptr;
    return static_cast<const std::string*>(payload_.complex.container->data);
}

void GeneralValue::SetText(std::string text) {
    MakeComplex(valuetype::kString, new std::string(std::move(text)));
}

void GeneralValue::SetPlain(std::int32_t code, const Payload& payload) {
    // A complex code here would make the next Release take the payload's words for a handler and a
    // container.
    assert(!valuetype::IsComplex(code));
    Release();
    code_ = code;
    payload_ = payload;
}

void GeneralValue::MakeComplex(std::int32_t code, void* data) {
    assert(valuetype::IsComplex(code));
    Release();
    code_ = code;
    payload_.complex.handler = ADataHandlerManager::FindByCode(code);
    // The container starts with one reference, this value's, and owns the data from now on.
    payload_.complex.container = new ComplexValueContainer(data);
}

void GeneralValue::ReleaseReference() noexcept {
    ComplexValueContainer* container = payload_.complex.container;
    if (container != nullptr && --container->refCount == 0) {
        // The handler reaches the data through this value, so the payload must still be whole
        // here; Release resets it only afterwards.
        if (payload_.complex.handler != nullptr) payload_.complex.handler->ClearValue(*this);
        delete container;
    }
}

ADataHandler* GeneralValue::Handler() const { return ADataHandlerManager::FindByCode(code_); }

const void* GeneralValue::RawPointer() const {
    if (IsComplex()) {
        return payload_.complex.handler != nullptr ? payload_.complex.handler->RawPointer(*this)
                                                   : nullptr;
    }
    // Points into the value itself, so the pointer is good only as long as this object stays in
    // place.
    return &payload_;
}

void* GeneralValue::RawBuffer() {
    if (IsComplex()) {
        return payload_.complex.handler != nullptr ? payload_.complex.handler->NewRawBuffer()
                                                   : nullptr;
    }
    return &payload_;
}

// Nothing is done for a plain value: RawBuffer handed out its own payload, so what was written
// there is already in the value.
void GeneralValue::SetFromRaw(void* buffer) {
    if (IsComplex() && payload_.complex.handler != nullptr) {
        payload_.complex.handler->SetFromRaw(buffer, *this);
    }
}
