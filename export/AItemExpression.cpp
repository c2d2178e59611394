#include "export/AItemExpression.h"

#include "expression/AExpression.h"

#include <functional>

namespace {

// The flags of every function an item may call.
constexpr std::int32_t kAllFunctionFlags = 0x7fff;

}  // namespace

std::size_t AItemExpression::KeyHash::operator()(const Key& key) const {
    const std::size_t text = std::hash<std::string>{}(key.text);
    const std::size_t owner = std::hash<const void*>{}(key.owner);
    const std::size_t handler = std::hash<const void*>{}(key.handler);
    return text ^ (owner * 31 + handler) * 0x9e3779b97f4a7c15ULL;
}

AItemExpression::AItemExpression(ADataHandler* handler) : fHandler(handler) {}

AItemExpression::~AItemExpression() = default;

void AItemExpression::SetText(std::string text) {
    fText = std::move(text);
    fMayHoldMacros = fText.find('$') != std::string::npos;
}

AExpression& AItemExpression::Prepare(const std::string& expanded, XFunctionAware* owner, bool& valid,
                                      const std::string*& message, ADataHandler* handler) {
    if (handler == nullptr) handler = fHandler;
    if (fLast == nullptr || fLastKey->owner != owner || fLastKey->handler != handler ||
        fLastKey->text != expanded) {
        Key key{expanded, owner, handler};
        auto found = fKept.find(key);
        if (found == fKept.end()) {
            if (fKept.size() >= kMaxKept) Forget();
            Entry entry;
            entry.expression = std::make_unique<AExpression>(owner, handler);
            entry.expression->SetText(expanded);
            entry.valid = entry.expression->Validate(entry.message, kAllFunctionFlags, 1) != 0;
            found = fKept.emplace(std::move(key), std::move(entry)).first;
        }
        fLastKey = &found->first;
        fLast = &found->second;
    }
    valid = fLast->valid;
    message = &fLast->message;
    return *fLast->expression;
}

void AItemExpression::Forget() {
    fKept.clear();
    fLastKey = nullptr;
    fLast = nullptr;
}
