// Host callback codes that evaluate expressions on a layer: once, or
// prepared on a handle and evaluated at positions until released.
#include "shell/HostCallbackGroups.h"

#include "document/layers/ALayer.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"

#include <memory>

namespace hostcb {
namespace {

// What code 77 hands out and code 78 takes back.
struct EvaluationHandle {
    std::unique_ptr<AEvaluateContext> context;
    std::unique_ptr<AExpression> expression;
    ADataHandler* handler = nullptr;
    int32_t type = 0;
};

// Steps 1-3: a copy of the layer's evaluation context installed in the
// layer, and the expression on the layer's functions; null without a layer,
// a text or a known value type.
std::unique_ptr<EvaluationHandle> Prepare(const APIEHostContext& context, const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    if (layer == nullptr) layer = CurrentLayer(context);
    const int32_t type = IntIn(args[1]);
    const char* text = TextIn(args[2]);
    ADataHandler* handler = pieobjects::IsValueWordType(type) ? HandlerForCode(type) : nullptr;
    if (layer == nullptr || text == nullptr || handler == nullptr) return nullptr;
    auto handle = std::make_unique<EvaluationHandle>();
    handle->context = std::make_unique<AEvaluateContext>(layer->GetEvaluateContext());
    layer->SetEvaluateContext(handle->context.get(), 1);
    handle->expression = std::make_unique<AExpression>(layer, handler);
    handle->expression->SetText(text);
    handle->handler = handler;
    handle->type = type;
    return handle;
}

// Steps 4-5 at the position the handle's context holds.
void EvaluateInto(EvaluationHandle& handle, void* out) {
    GeneralValue value;
    handle.context->Evaluate(value, handle.expression.get());
    pieobjects::StoreValueWord(value, handle.type, out);
}

}  // namespace

intptr_t Evaluation(APIEHostContext& context, int32_t code, const VLMArg* args) {
    switch (code) {
        case kPIEEvaluate: {
            std::unique_ptr<EvaluationHandle> handle = Prepare(context, args);
            if (handle == nullptr) return 0;
            EvaluateInto(*handle, AddressIn<void>(args[3]));
            return 1;
        }
        case kPIEPrepareEvaluation:
            return Handle(Prepare(context, args).release());
        case kPIEEvaluateAt: {
            auto* handle = AddressIn<EvaluationHandle>(args[0]);
            const auto* x = AddressIn<const double>(args[1]);
            const auto* y = AddressIn<const double>(args[2]);
            if (handle == nullptr || x == nullptr || y == nullptr) return 0;
            handle->context->fX = *x;
            handle->context->fY = *y;
            EvaluateInto(*handle, AddressIn<void>(args[3]));
            return 1;
        }
        case kPIEReleaseEvaluation:
            delete AddressIn<EvaluationHandle>(args[0]);
            return 0;
        default:
            return 0;
    }
}

}  // namespace hostcb
