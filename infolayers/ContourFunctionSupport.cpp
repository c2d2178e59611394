#include "infolayers/ContourFunctionSupport.h"

#include "infolayers/AContourLayer.h"

namespace contourfunctions {

AContour* CurrentContour(ALayer* layer, const AEvaluateContext& context) {
    auto* contours = dynamic_cast<AContourLayer*>(layer);
    if (contours == nullptr || contours->FindContourFamily() == nullptr) return nullptr;
    return contours->FindContourFamily()->MemberOfKey(context.fKey1);
}

QuietErrors::QuietErrors() : before_(kit::PendingError()), inError_(ERR_InError()) {
    kit::PendingError() = kit::ErrorRecord();
}

QuietErrors::~QuietErrors() {
    if (!inError_) ERR_Clear();
    kit::PendingError() = before_;
}

bool QuietErrors::Noted() const { return !(kit::PendingError() == kit::ErrorRecord()); }

}  // namespace contourfunctions
