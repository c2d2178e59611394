/*
 * Turns a finished click path into a contour on the layer and makes that step undoable. The
 * constructor tests the start against the layer's placement rule, and CanAddVertex repeats the
 * test for further vertices while checking is on. DoIt saves the selection, adds the contour and
 * asks for its values; a declined contour is taken out again and the command cannot be undone.
 * RedoIt and UndoIt move the same contour object into and out of the layer, and UndoIt also
 * restores the saved selection.
 */
#include "infolayers/ACreateContour.h"

#include <cassert>

#include "framework/AKitResources.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/backend/dsply.h"
#include "kit/events/event.h"

namespace {

// The icon that a new point contour shows.
constexpr std::int32_t kPointContourIcon = 3;
// The kit's pen of the closing edge's rubber band.
constexpr int kClosingPen = 3;

}  // namespace

ACreateContour::ACreateContour(AContourLayer* layer, ALocalPoint startPoint, bool closed, bool pointContour)
    : AStretchPolygon(layer, startPoint, closed, layer->ChecksNewVertices() != 0, true, true),
      layer_(layer),
      pointContour_(pointContour) {
    APolygon start;
    start.AppendVertex(ScreenToReal(startPoint));
    if (layer->CanPlaceContour(start, closed ? 1 : 0, pointContour ? 1 : 0) == 0) {
        DSPLY_Beep();
        refused_ = true;
    }
}

ACreateContour::~ACreateContour() {
    // While the command is done the layer holds the contour; otherwise this pointer does. After a
    // declined DoIt it is null, so the delete does nothing.
    if (!IsDone()) delete contour_;
    delete savedSelection_;
}

int ACreateContour::IsTrackingDone() {
    if (refused_) return 1;
    if (pointContour_ && fPolygon.VertexCount() >= 1) return 1;
    return AStretchPolygon::IsTrackingDone();
}

ARealPoint ACreateContour::ScreenToReal(ALocalPoint pixel) {
    ARealPoint real;
    layer_->SnapPoint(real, pixel, nullptr);
    return real;
}

int ACreateContour::CanAddVertex(const ARealPoint& real) {
    if (fValidate == 0) return 1;
    // The test runs on a copy, so a refused vertex leaves the path as it was.
    APolygon polygon = fPolygon;
    polygon.AppendVertex(real);
    return layer_->CanPlaceContour(polygon, fClosed, pointContour_ ? 1 : 0);
}

kit::Pen* ACreateContour::GetClosingPen() {
    static const APen pen = APen::APenById(kClosingPen);
    return pen.Get();
}

void ACreateContour::SelectOnlyContour() {
    AGraphicContourFamily* family = layer_->FindContourFamily();
    family->DeselectAll(layer_, 0);
    family->DeselectAll(layer_, 0);
    family->SelectPart(layer_, PartOfObject(contour_), 0);
}

void ACreateContour::DoIt() {
    if (refused_ || fCancelled != 0 || fPolygon.VertexCount() == 0) {
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    AGraphicContourFamily& family = layer_->EnsureContourFamily();
    // Taken before the selection is cleared, or UndoIt would bring back an empty one.
    savedSelection_ = family.TakeSnapshot(nullptr);
    family.DeselectAll(layer_, 0);
    family.DeselectAll(layer_, 0);
    contour_ = layer_->NewContour(fPolygon);
    layer_->AddContour(contour_, true);
    if (pointContour_) family.SetContourIcon(contour_, kPointContourIcon);
    // Zero means the values were not accepted, and the steps after this block take the contour
    // back out.
    if (family.EditContourValues(layer_, contour_, nullptr) != 0) {
        SelectOnlyContour();
        contour_->InvalidateDecorations(layer_, 1);
        EVENT_Update();
        return;
    }
    layer_->RemoveContour(contour_, true);
    delete contour_;
    // Null makes RedoIt and UndoIt return at once and keeps the destructor from deleting the
    // contour a second time.
    contour_ = nullptr;
    family.RestoreSnapshot(layer_, savedSelection_);
    SetCanUndo(false);
    SetCausesChange(false);
}

void ACreateContour::RedoIt() {
    if (contour_ == nullptr) return;
    layer_->AddContour(contour_, true);
    SelectOnlyContour();
    EVENT_Update();
}

void ACreateContour::UndoIt() {
    if (contour_ == nullptr) return;
    layer_->RemoveContour(contour_, true);
    layer_->FindContourFamily()->RestoreSnapshot(layer_, savedSelection_);
    EVENT_Update();
}

void ACreateContour::GetName(std::string& name, bool) const { name = "Create Contour"; }
