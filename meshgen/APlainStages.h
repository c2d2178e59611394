// The first generator's stages run for the second generator, on a domain
// where nothing crosses: the progress, the element-count question and the
// smoothing passes are still asked of the second generator, so that its
// callers see one run.
#pragma once

#include <cstdint>
#include <string>

#include "meshgen/AQuendAMG.h"

class APlainStages : public AQuendAMG {
public:
    explicit APlainStages(AQuendAMG& outer) : outer_(outer) {}
    using AQuendAMG::Mesh;

    std::int32_t StepMeshProgress(AMGState& s, std::int32_t value) override;
    AProgressDialog* NewProgressDialog(const std::string& title) override;
    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) override;
    void BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes) override;
    void EndSmoothingPass(AMGState& s) override;

private:
    AQuendAMG& outer_;
};
