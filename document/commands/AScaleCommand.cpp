/*
 * Scales and rotates objects about a reference point, with settings that come from a dialog or are
 * filled in by a caller. Ask reads the dialog and ends in Prepare, which turns the settings into
 * bounds, a reference point and a matrix, and refuses a result that reaches too far.
 * TransformPrepared then moves the objects and keeps one record per layer visited. Undo and redo
 * pair those records with the layers by position and build their matrices again from the settings,
 * so settings, records and layer order must still match the transform that was done.
 */
#include "document/commands/AScaleCommand.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ATransformRecord.h"
#include "document/layers/XLayerDocument.h"
#include "framework/Alerts.h"
#include "geometry/AXformMatrix.h"
#include "geometry/Predicates.h"
#include "kit/backend/dsply.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Factors are typed in percent: 150 becomes 1.5.
constexpr double kPercent = 0.01;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// A button's position in these two arrays is the value stored in the settings, so the order must
// follow the AScaleInfo constants: "BotLeft" at index 3 is kBottomLeft.
const char* const kScopeButtons[] = {"Selected", "CurrentLayer", "EntireDoc"};
const char* const kReferenceButtons[] = {"TopLeft", "TopRight", "Center", "BotLeft", "BotRight", "XYRef"};

}  // namespace

AScaleDialog::AScaleDialog(ACommandHandler* nextHandler)
    : ADialogBox(nextHandler, 0, "DialogMod", "dScaleObjectsDBox") {}

int AScaleDialog::ValidateValues() {
    // A factor of 0 or less would collapse every object; one that is no
    // number or infinite ("nan", "1e999") would put every object nowhere.
    double x = 0.0;
    double y = 1.0;
    // With uniform scaling the Y panel is hidden, so ScaleY is not read and a bad value left in it
    // cannot block the dialog.
    const bool uniform = IsButtonSelected("Uniform") != 0;
    // The comparison alone turns down zero, negatives and "nan"; isfinite is needed for infinity,
    // which is greater than 0.
    auto positive = [](double v) { return v > 0.0 && std::isfinite(v); };
    const bool factors = GetFieldReal("ScaleX", x) != 0 && positive(x) &&
                         (uniform || (GetFieldReal("ScaleY", y) != 0 && positive(y)));
    if (!factors) {
        InfoAlert("Please type a positive number");
        return 0;
    }
    // So would an angle or a reference point of that kind (a field left
    // empty stands for 0).
    for (const char* field : {"Rotate", "RefX", "RefY"}) {
        double value = 0.0;
        if (GetFieldReal(field, value) != 0 && !std::isfinite(value)) {
            InfoAlert("Please type a valid number");
            return 0;
        }
    }
    return 1;
}

AScaleCommand::AScaleCommand(std::int32_t number, ALayer* layer) : fLayer(layer) {
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(number, next, true, true, next);
}

AScaleCommand::~AScaleCommand() { DeleteRecords(); }

// An entry may be null, which delete accepts. The list is emptied as well, so no deleted record
// stays within reach.
void AScaleCommand::DeleteRecords() {
    for (AObject* record : fRecords) delete record;
    fRecords.clear();
}

bool AScaleCommand::OffersSelection(ALayer& layer) {
    return layer.GetLayerManager() != nullptr && layer.GetLayerInfoConst().Kind().scalable;
}

// Builds the matrix from the settings alone, so the same settings give the same result for do,
// undo and redo. The reference point must already be resolved by Prepare, and the factors must not
// be 0, since the inverse divides by them.
AXformMatrix AScaleCommand::MakeTransform(const AScaleInfo& info, bool inverse) {
    const double sx = info.scaleX * kPercent;
    // The uniform flag wins over whatever scaleY holds.
    const double sy = (info.uniform != 0 ? info.scaleX : info.scaleY) * kPercent;
    const AHomogeneousPoint centre(info.referenceX, info.referenceY, 0.0, 1.0);
    AXformMatrix scaling;
    AXformMatrix to;
    AXformMatrix rotation;
    AXformMatrix back;
    to.SetTranslationTo(info.referenceX, info.referenceY, 0.0);
    back.SetTranslationTo(-info.referenceX, -info.referenceY, 0.0);
    if (!inverse) {
        scaling.SetScalingAbout(AHomogeneousPoint(sx, sy, 1.0, 1.0), centre);
        rotation.SetRotationZ(info.rotation * kRadiansPerDegree);
        // The translations on either side of the rotation make it turn about the reference point
        // instead of the origin. Whether scaling or rotation comes first matters only when the two
        // factors differ, because a uniform scaling about the same point commutes with the
        // rotation.
        return scaling.Multiply(to).Multiply(rotation).Multiply(back);
    }
    scaling.SetScalingAbout(AHomogeneousPoint(1.0 / sx, 1.0 / sy, 1.0, 1.0), centre);
    rotation.SetRotationZ(-info.rotation * kRadiansPerDegree);
    // An inverse takes the inverted factors in reverse order. The two translations undo each other
    // and so swap places, which leaves the rotation part looking the same but with a negated
    // angle. Scaling moves from the front to the end with reciprocal factors: 50 percent is 0.5
    // forward and 2 here.
    return to.Multiply(rotation).Multiply(back).Multiply(scaling);
}

void AScaleCommand::UniformChanged(AOIWidget*, std::intptr_t) {
    if (fDialog == nullptr) return;
    if (fDialog->IsButtonSelected("Uniform") != 0) {
        fDialog->HideChild("Y*Panel");
    } else {
        fDialog->ShowChild("Y*Panel");
    }
}

// A click in either coordinate field selects the typed point. With another reference button
// selected, Prepare would replace the typed numbers by a corner or the centre.
void AScaleCommand::ReferenceEdited(AOIWidget*, std::intptr_t) {
    if (fDialog != nullptr) fDialog->SetButtonSelected("XYRef", 1);
}

bool AScaleCommand::Ask() {
    if (fLayer == nullptr) return false;
    // Each run starts from the defaults, not from the settings of an earlier one.
    fInfo = AScaleInfo();
    const bool selection = OffersSelection(*fLayer);
    // Closing the dialog frees it.
    fDialog = new AScaleDialog(nullptr);
    AScaleDialog& dialog = *fDialog;
    dialog.OpenWindow();
    dialog.SetChildHandler("Uniform*TButton", this, &AScaleCommand::UniformChanged, AOIWidget::kChildClick);
    dialog.SetChildHandler("RefX*TField", this, &AScaleCommand::ReferenceEdited, AOIWidget::kChildClick);
    dialog.SetChildHandler("RefY*TField", this, &AScaleCommand::ReferenceEdited, AOIWidget::kChildClick);
    dialog.SetButtonSelected("Uniform", 1);
    // The panel is hidden directly to match the button set above; UniformChanged keeps the two in
    // step on later clicks.
    dialog.HideChild("Y*Panel");
    dialog.SetFieldReal("ScaleX", fInfo.scaleX);
    dialog.SetFieldReal("ScaleY", fInfo.scaleY);
    if (!selection) {
        dialog.DisableChild("Selected*TButton");
        // The default scope is the selection, so it has to move to the current layer here, or the
        // disabled button would be the one selected.
        if (fInfo.scope == AScaleInfo::kSelected) fInfo.scope = AScaleInfo::kCurrentLayer;
    }
    for (int i = 0; i < 3; ++i) dialog.SetButtonSelected(kScopeButtons[i], fInfo.scope == i ? 1 : 0);
    for (int i = 0; i < 6; ++i) dialog.SetButtonSelected(kReferenceButtons[i], fInfo.referenceKind == i ? 1 : 0);
    dialog.SetButtonSelected("DocRelative", fInfo.documentRelative);
    dialog.SetFieldReal("RefX", fInfo.referenceX);
    dialog.SetFieldReal("RefY", fInfo.referenceY);
    dialog.SetFieldReal("Rotate", fInfo.rotation);
    const int answer = dialog.RunModal();
    if (answer == 0) {
        dialog.Close(0);
        // The child handlers test this pointer, so it must not outlast the dialog.
        fDialog = nullptr;
        return false;
    }
    // All settings are read back before Close, since closing frees the dialog.
    fInfo.uniform = dialog.IsButtonSelected("Uniform");
    dialog.GetFieldReal("ScaleX", fInfo.scaleX);
    // This is read even when its panel is hidden; for uniform scaling Prepare overwrites it with
    // scaleX.
    dialog.GetFieldReal("ScaleY", fInfo.scaleY);
    for (int i = 0; i < 3; ++i) {
        if (dialog.IsButtonSelected(kScopeButtons[i]) != 0) fInfo.scope = i;
    }
    for (int i = 0; i < 6; ++i) {
        if (dialog.IsButtonSelected(kReferenceButtons[i]) != 0) fInfo.referenceKind = i;
    }
    fInfo.documentRelative = dialog.IsButtonSelected("DocRelative");
    // The typed point survives only with "XYRef"; for the other reference kinds Prepare computes
    // these two values anew.
    dialog.GetFieldReal("RefX", fInfo.referenceX);
    dialog.GetFieldReal("RefY", fInfo.referenceY);
    dialog.GetFieldReal("Rotate", fInfo.rotation);
    dialog.Close(0);
    fDialog = nullptr;
    // A transform refused is refused here, before the pending command is
    // committed.
    return Prepare();
}

// Uses the matrix that Prepare left at the end of Ask and does not compute it again. A caller that
// fills in the settings through GetInfo goes through Apply instead.
void AScaleCommand::DoIt() {
    if (fLayer == nullptr) return;
    if (!Confirmed()) return;
    TransformPrepared();
}

void AScaleCommand::Apply() {
    if (Prepare()) TransformPrepared();
}

// Resolves the settings in place: bounds, reference point and scaleY are written back to fInfo,
// where undo and redo find them. It moves no object. The layer must not be null.
bool AScaleCommand::Prepare() {
    AScaleManager* scale = fLayer->GetScaleManager();
    ALayerManager* manager = fLayer->GetLayerManager();
    // A negative width marks a rectangle that nothing has filled yet; a width of 0 is a real
    // extent, such as that of a single point.
    ARealRect bounds(0.0, 0.0, -1.0, -1.0);
    // This choice comes before the scope: the reference point then refers to the drawing area,
    // even when only selected objects are transformed.
    if (fInfo.documentRelative != 0 && scale != nullptr) {
        bounds = scale->GetDrawingArea();
    } else if (fInfo.scope == AScaleInfo::kEntireDocument && manager != nullptr) {
        bool first = true;
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
            ARealRect one(0.0, 0.0, -1.0, -1.0);
            manager->GetLayer(i)->GetObjectBounds(one, 0);
            // A layer without bounds is skipped, since joining its placeholder would pull the
            // union towards the origin.
            if (one.width < 0.0) continue;
            if (first) {
                bounds = one;
            } else {
                bounds.IncludeRect(one);
            }
            first = false;
        }
    } else {
        fLayer->GetObjectBounds(bounds, fInfo.scope == AScaleInfo::kSelected ? 1 : 0);
    }
    fInfo.bounds = bounds;
    // The scale manager decides which edge counts as left or top. Without one, y grows upwards: x
    // 10, y 20, width 100 and height 50 give a top right corner of (110, 70) and a centre of (60,
    // 45).
    const double left = scale != nullptr ? scale->GetLeft(bounds) : bounds.x;
    const double right = scale != nullptr ? scale->GetRight(bounds) : bounds.x + bounds.width;
    const double top = scale != nullptr ? scale->GetTop(bounds) : bounds.y + bounds.height;
    const double bottom = scale != nullptr ? scale->GetBottom(bounds) : bounds.y;
    switch (fInfo.referenceKind) {
        case AScaleInfo::kTopLeft: fInfo.referenceX = left; fInfo.referenceY = top; break;
        case AScaleInfo::kTopRight: fInfo.referenceX = right; fInfo.referenceY = top; break;
        case AScaleInfo::kBottomLeft: fInfo.referenceX = left; fInfo.referenceY = bottom; break;
        case AScaleInfo::kBottomRight: fInfo.referenceX = right; fInfo.referenceY = bottom; break;
        case AScaleInfo::kCentre:
            fInfo.referenceX = bounds.x + bounds.width * 0.5;
            fInfo.referenceY = bounds.y + bounds.height * 0.5;
            break;
        // A typed point stays as it was entered.
        default: break;
    }
    if (fInfo.uniform != 0) fInfo.scaleY = fInfo.scaleX;
    fTransform = MakeTransform(fInfo, false);
    // Objects carried beyond the coordinates a project keeps could never be
    // saved: such a transform is refused before anything moves.  Each layer
    // tells what its objects would hold, the lengths and angles its kinds
    // derive included.
    const ARealRect reach = TransformedReach(fTransform);
    if (!reach.IsStorable()) {
        DSPLY_Beep();
        WarningOkAlert("Couldn't rotate or scale the objects: the result " + FarOutText(reach.FarCorner()) + ".");
        SetCanUndo(false);
        SetCausesChange(false);
        return false;
    }
    return true;
}

void AScaleCommand::TransformPrepared() {
    AScaleManager* scale = fLayer->GetScaleManager();
    ALayerManager* manager = fLayer->GetLayerManager();
    const AXformMatrix& transform = fTransform;
    std::int32_t success = 1;
    ARealRect changed(0.0, 0.0, -1.0, -1.0);
    // Transforms one layer, stores its record and joins the area it reports into the common one.
    const auto transformLayer = [&](ALayer& layer, std::int32_t selectedOnly) {
        AObject* record = nullptr;
        ARealRect area(0.0, 0.0, -1.0, -1.0);
        success = layer.TransformObjects(record, transform, selectedOnly, area);
        // The record is stored even when it is null, so that an index in fRecords stays the index
        // of the layer for undo and redo.
        fRecords.push_back(record);
        if (area.width >= 0.0) {
            if (changed.width < 0.0) {
                changed = area;
            } else {
                changed.IncludeRect(area);
            }
        }
        layer.Changed(16);
    };
    if (fInfo.scope == AScaleInfo::kEntireDocument && manager != nullptr) {
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) transformLayer(*manager->GetLayer(i), 0);
    } else {
        transformLayer(*fLayer, fInfo.scope == AScaleInfo::kSelected ? 1 : 0);
    }
    if (success == 0) {
        DSPLY_Beep();
        WarningOkAlert("Couldn't rotate or scale the selected objects (probably due to object overlap!)");
        SetCanUndo(false);
        return;
    }
    // No layer reported an area, so there is nothing to fit the drawing to.
    if (changed.width < 0.0) return;
    if (fInfo.scope == AScaleInfo::kEntireDocument && scale != nullptr) {
        scale->ScaleToRect(changed);
    } else if (XLayerDocument* project = fLayer->GetLayerDocument()) {
        project->IncludeInDrawing(changed, 1);
    }
}

// The layers and the selection flag must be chosen as in TransformPrepared; otherwise the range
// check would cover other objects than those that move.
ARealRect AScaleCommand::TransformedReach(const AXformMatrix& transform) const {
    ARealRect reach;
    ALayerManager* manager = fLayer->GetLayerManager();
    if (fInfo.scope == AScaleInfo::kEntireDocument && manager != nullptr) {
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i)
            reach.IncludeReach(manager->GetLayer(i)->TransformedObjectReach(transform, 0));
    } else {
        reach.IncludeReach(fLayer->TransformedObjectReach(transform, fInfo.scope == AScaleInfo::kSelected ? 1 : 0));
    }
    return reach;
}

// Applies the matrix through the records already held and adds none, so their positions stay valid
// for the next undo.
void AScaleCommand::Retransform(bool inverse) {
    if (fLayer == nullptr || fRecords.empty()) return;
    const AXformMatrix transform = MakeTransform(fInfo, inverse);
    ALayerManager* manager = fLayer->GetLayerManager();
    if (fInfo.scope == AScaleInfo::kEntireDocument && manager != nullptr) {
        // The loop ends at the shorter of the two lists: with four layers and three records, only
        // layers 0 to 2 are visited.
        for (std::int32_t i = 0; i < manager->CountLayers() && static_cast<std::size_t>(i) < fRecords.size(); ++i) {
            ALayer* layer = manager->GetLayer(i);
            layer->RetransformObjects(fRecords[static_cast<std::size_t>(i)], transform, 0);
            layer->Changed(16);
        }
        return;
    }
    // The other scopes transform a single layer and therefore have a single record.
    fLayer->RetransformObjects(fRecords[0], transform, fInfo.scope == AScaleInfo::kSelected ? 1 : 0);
    fLayer->Changed(16);
}

void AScaleCommand::UndoIt() {
    if (fLayer == nullptr || fRecords.empty()) return;
    // Each layer puts back what it kept; one that kept nothing takes the
    // inverse transform.
    std::vector<std::pair<ALayer*, AObject*>> undone;
    ALayerManager* manager = fLayer->GetLayerManager();
    if (fInfo.scope == AScaleInfo::kEntireDocument && manager != nullptr) {
        for (std::int32_t i = 0; i < manager->CountLayers() && static_cast<std::size_t>(i) < fRecords.size(); ++i)
            undone.emplace_back(manager->GetLayer(i), fRecords[static_cast<std::size_t>(i)]);
    } else {
        undone.emplace_back(fLayer, fRecords[0]);
    }
    const AXformMatrix inverse = MakeTransform(fInfo, true);
    // The records stay in fRecords after this, because redo hands them to the layers again.
    for (const auto& [layer, record] : undone) {
        if (!ATransformRecord::Restore(record)) {
            layer->RetransformObjects(record, inverse, fInfo.scope == AScaleInfo::kSelected ? 1 : 0);
        }
        layer->Changed(16);
    }
}

void AScaleCommand::RedoIt() { Retransform(false); }

void AScaleCommand::GetName(std::string& name, bool) const { name = "Scale"; }
