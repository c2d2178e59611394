/*
 * Searches a contour family directly instead of through the layer's object context, while keeping
 * the base class's progress frame and criteria tests. Search collects the matching contours in
 * family order, then selects or deselects them through their own methods.
 */
#include "dialogs/ASearchContoursCommand.h"

#include "dialogs/ASearchDialog.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/XProgress.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"

#include <vector>

namespace {

constexpr std::int32_t kClosed = 0;
constexpr std::int32_t kOpen = 1;
constexpr std::int32_t kPoint = 2;

}  // namespace

ASearchContoursCommand::ASearchContoursCommand(std::int32_t menuCommand, AContourLayer* layer,
                                               AGraphicContourFamily* family)
    : ASearchCommand(menuCommand, layer, family, kLayerKind), fContourLayer(layer), fFamily(family) {}

ASearchDialog* ASearchContoursCommand::CreateSearchDialog(ALayer* layer) {
    return new ASearchContourDialog("DialogMod", "dSearchDBox", layer, kContours, &GetRequest());
}

void ASearchContoursCommand::RestartFindNext() { fContourLayer->SetSearchResumeIndex(0); }

std::int32_t ASearchContoursCommand::ContourTypeOf(const AContour& contour) {
    // The vertex count is asked first, so a single vertex is a point whatever IsClosed says.
    if (contour.VertexCount() == 1) return kPoint;
    return contour.IsClosed() ? kClosed : kOpen;
}

// When the test is on, type and choice must agree: an open contour (1) against contourType 1
// passes with isContour 1 and fails with isContour 0.
bool ASearchContoursCommand::PassesContourType(const AContour& contour) const {
    const ASearchRequest& request = GetRequest();
    if (request.contour == 0) return true;
    return (ContourTypeOf(contour) == request.contourType) == (request.isContour != 0);
}

std::int32_t ASearchContoursCommand::Search() {
    const std::int16_t mode = GetRequest().selectionMode;
    AEvaluateContext context(fContourLayer->GetEvaluateContext());
    fFamily->BindOverrides(context);
    const int count = fFamily->ContourCount();
    std::vector<AGraphicContour*> found;
    const auto walk = [&](XProgress* progress) {
        for (int i = 0; i < count; ++i) {
            if (BreakRequested(progress)) break;
            if (progress != nullptr) progress->SetValue(i, 0);
            AGraphicContour* contour = fFamily->GraphicContourAt(i);
            if (!PassesName(contour->GetName()) || !PassesIcon([&] { return fFamily->GetContourIcon(contour); })) {
                continue;
            }
            ARealPoint first;
            // The context is moved to the contour before PassesCriteria: its place is vertex 0 and
            // its key is the contour's own, for the overrides bound before the walk.
            contour->GetVertex(first, 0);
            context.fX = first.x;
            context.fY = first.y;
            context.fKey0 = 0;
            context.fKey1 = contourkeys::KeyOf(contour);
            if (PassesCriteria(context) && PassesContourType(*contour)) found.push_back(contour);
        }
        return found.size();
    };
    const auto apply = [&] {
        // Mode 0 clears the selection before the matches are selected, so without a match nothing
        // stays selected. Mode 1 adds to what is selected already, and mode 2 deselects the
        // matches.
        if (mode == 0) fFamily->DeselectAll(fContourLayer, 0);
        for (AGraphicContour* contour : found) {
            if (mode == 2) {
                contour->Deselect(fContourLayer);
            } else {
                contour->Select(fContourLayer);
            }
        }
    };
    return RunSearch(0, count - 1, walk, apply);
}
