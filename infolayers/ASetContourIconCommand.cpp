/*
 * Gives one icon to the contours selected when the command is carried out and can put the former
 * icons back. The constructor decides whether there is anything to do; DoIt then walks the family,
 * recording each selected contour's index and old icon before changing it. UndoIt and RedoIt work
 * from those two parallel lists and do not look at the selection again.
 */
#include "infolayers/ASetContourIconCommand.h"

#include "framework/Alerts.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

constexpr const char* kNothingSelected = "No contour is selected: select the contours whose icon is to change.";

bool AnyContourSelected(AContourLayer* layer) {
    AGraphicContourFamily* family = layer != nullptr ? layer->FindContourFamily() : nullptr;
    if (family == nullptr) return false;
    for (int i = 0; i < family->ContourCount(); ++i) {
        if (family->GraphicContourAt(i)->IsSelected() != 0) return true;
    }
    return false;
}

}  // namespace

ASetContourIconCommand::ASetContourIconCommand(AContourLayer* layer, XSelectionHandler* handler,
                                               std::int32_t icon)
    : ASelectionCommand(layer, handler), layer_(layer), icon_(icon) {
    // With no contour selected nothing changes: the command commits
    // nothing, leaves Undo as it is and says why.
    const bool work = AnyContourSelected(layer);
    SetCanUndo(work);
    SetCausesChange(work);
}

// Looks the contour up by index on each call, so a recorded index names the right contour only
// while the family keeps its order. An index that yields no AGraphicContour is skipped. The layer
// and its family are used unchecked and must exist.
void ASetContourIconCommand::SetIcon(int index, std::int32_t icon) {
    AGraphicContourFamily* family = layer_->FindContourFamily();
    auto* contour = dynamic_cast<AGraphicContour*>(family->GetContour(index));
    if (contour == nullptr) return;
    contour->InvalidateBounds(layer_);
    family->SetContourIcon(contour, icon);
    contour->InvalidateBounds(layer_);
}

void ASetContourIconCommand::DoIt() {
    if (!CanUndo()) {
        InfoAlert(kNothingSelected);
        return;
    }
    ASelectionCommand::DoIt();
    AGraphicContourFamily* family = layer_ != nullptr ? layer_->FindContourFamily() : nullptr;
    if (family == nullptr) return;
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        if (contour->IsSelected() == 0) continue;
        // The old icon has to be read before SetIcon replaces it. Both lists grow together: if
        // contours 1 and 4 are selected with icons 7 and 0, indices_ becomes {1, 4} and oldIcons_
        // {7, 0}.
        oldIcons_.push_back(family->GetContourIcon(contour));
        indices_.push_back(i);
        SetIcon(i, icon_);
    }
}

void ASetContourIconCommand::UndoIt() {
    ASelectionCommand::UndoIt();
    for (std::size_t i = 0; i < indices_.size(); ++i) SetIcon(indices_[i], oldIcons_[i]);
}

void ASetContourIconCommand::RedoIt() {
    ASelectionCommand::RedoIt();
    for (int index : indices_) SetIcon(index, icon_);
}

void ASetContourIconCommand::GetName(std::string& name, bool) const { name = "Contour Icon Change"; }
