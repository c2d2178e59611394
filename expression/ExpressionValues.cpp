/*
 * Gives the expression code its shared type handlers and packs text and parse nodes into general
 * values. Each of the four common handlers is looked up on first use and kept for the rest of the
 * run, so the handlers must be registered before anything here asks for them.
 */
#include "expression/ExpressionValues.h"

#include "expression/AParseNode.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

namespace expr {

ADataHandler* RealHandler() {
    static ADataHandler* const handler = ADataHandlerManager::FindByCode(kRealType);
    return handler;
}

ADataHandler* IntegerHandler() {
    static ADataHandler* const handler = ADataHandlerManager::FindByCode(kIntegerType);
    return handler;
}

ADataHandler* StringHandler() {
    static ADataHandler* const handler = ADataHandlerManager::FindByCode(kStringType);
    return handler;
}

ADataHandler* BooleanHandler() {
    static ADataHandler* const handler = ADataHandlerManager::FindByCode(kBooleanType);
    return handler;
}

ADataHandler* HandlerFor(std::int32_t code) {
    // Masking the low four bits sends a special value, such as a real marked "$NaN", to the
    // handler of its base type.
    switch (code & ~0xf) {
    case kRealType: return RealHandler();
    case kIntegerType: return IntegerHandler();
    case kStringType: return StringHandler();
    case kBooleanType: return BooleanHandler();
    default: return ADataHandlerManager::FindByCode(code);
    }
}

const std::string& TextOf(const GeneralValue& value) {
    // Static, so that the reference returned for a value without text stays valid.
    static const std::string empty;
    const std::string* text = value.TextValue();
    return text != nullptr ? *text : empty;
}

void SetString(GeneralValue& value, std::string text) { value.SetText(std::move(text)); }

std::string SpecialText(const GeneralValue& value) { return ADataHandler::SpecialValueText(value); }

}  // namespace expr

// Stores the bare node pointer in the first payload word; nothing here takes ownership of the
// node.
void MakeUnevaluated(GeneralValue& value, AParseNode* node) {
    GeneralValue::Payload payload{};
    payload.words[0] = node;
    value.SetPlain(kUnevaluatedType, payload);
}

AParseNode* UnevaluatedNode(const GeneralValue& value) {
    // The type is tested first because only this type's first word is known to be a node pointer.
    if (value.TypeCode() != kUnevaluatedType) return nullptr;
    return static_cast<AParseNode*>(value.GetPayload().words[0]);
}
