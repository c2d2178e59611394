/*
 * Forwards each override with the same state to outer_, so that what the outer generator overrides
 * still takes effect. outer_ is held by reference and must outlive this object.
 */
#include "meshgen/APlainStages.h"

std::int32_t APlainStages::StepMeshProgress(AMGState& s, std::int32_t value) {
    return outer_.StepMeshProgress(s, value);
}

AProgressDialog* APlainStages::NewProgressDialog(const std::string& title) { return outer_.NewProgressDialog(title); }

std::int32_t APlainStages::ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) {
    return outer_.ConfirmElementCount(s, n, quads);
}

void APlainStages::BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes) {
    outer_.BeginSmoothingPass(s, nodes, elements, passes);
}

void APlainStages::EndSmoothingPass(AMGState& s) { outer_.EndSmoothingPass(s); }
