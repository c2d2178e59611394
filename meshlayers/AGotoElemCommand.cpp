/*
 * Runs one go-to sequence for elements and nodes alike: DoIt finds the range of numbers, asks for
 * one, looks up its index, then selects and shows the object there. The node command replaces the
 * word, the count, the number lookup and the selecting, and inherits the rest. An index is a
 * position in the mesh, a number is what the user types; NumberAt leads from the first to the
 * second and FindAtLeast back.
 */
#include "meshlayers/AGotoElemCommand.h"

#include <algorithm>
#include <memory>

#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "meshlayers/AGotoElemNodeDialog.h"
#include "meshlayers/AMeshLayer.h"

// A null layer gives a null mesh here, and DoIt then returns before it calls Count, which would
// use the layer.
AGotoElemCommand::AGotoElemCommand(AMeshLayer* layer)
    : ASelectionCommand(layer, layer != nullptr ? &layer->GetGraphicMesh() : nullptr), layer_(layer) {}

std::int32_t AGotoElemCommand::Count() const { return layer_->GetGraphicMesh().ElementCount(); }

std::int32_t AGotoElemCommand::NumberAt(std::int32_t index) const {
    return layer_->GetGraphicMesh().GetElement(index)->GetNumber();
}

void AGotoElemCommand::SelectAndShow(std::int32_t index) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    AGraphicElement* handle = mesh.GetElementHandle(index);
    mesh.DeselectAll(layer_, 0);
    handle->Select(layer_);
    ARealPoint inside;
    handle->GetElement()->InteriorPoint(inside);
    layer_->ShowPosition(inside, 1);
}

std::int32_t AGotoNodeCommand::Count() const { return layer_->GetGraphicMesh().NodeCount(); }

std::int32_t AGotoNodeCommand::NumberAt(std::int32_t index) const {
    return layer_->GetGraphicMesh().GetNode(index)->GetNumber();
}

void AGotoNodeCommand::SelectAndShow(std::int32_t index) {
    AGraphicMesh& mesh = layer_->GetGraphicMesh();
    AGraphicNode* node = mesh.GetGraphicNode(index);
    mesh.DeselectAll(layer_, 0);
    node->Select(layer_);
    layer_->ShowPosition(node->Position(), 1);
}

// Index order decides, not closeness: with the numbers 3, 9, 5 a search for 4 stops at index 1,
// the number 9.
std::int32_t AGotoElemCommand::FindAtLeast(std::int32_t number) const {
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (NumberAt(i) >= number) return i;
    }
    return -1;
}

std::string AGotoElemCommand::MissingText(std::int32_t typed, std::int32_t shown) const {
    const std::string word = Word();
    return "Sorry, " + word + " number " + std::to_string(typed) + " does not exsist!\nThe next numbered " + word +
           " (" + std::to_string(shown) + ") will be shown. ";
}

void AGotoElemCommand::GoTo(std::int32_t index) { SelectAndShow(index); }

void AGotoElemCommand::DoIt() {
    if (layer_ == nullptr || Count() == 0) return;
    // Numbers need not rise with the index, so the range takes a full pass: 7, 3, 9 give 3 and 9.
    std::int32_t minimum = NumberAt(0);
    std::int32_t maximum = minimum;
    for (std::int32_t i = 1; i < Count(); ++i) {
        minimum = std::min(minimum, NumberAt(i));
        maximum = std::max(maximum, NumberAt(i));
    }
    auto* dialog = new AGotoElemNodeDialog(std::string("Goto which ") + Word() + ":", minimum, maximum);
    int answer = 0;
    std::int32_t typed = 0;
    WithOpenDialog(*dialog, [&](ADialogBox&) {
        answer = dialog->RunModal();
        typed = dialog->GetNumber();
    });
    if (answer != 1) return;
    const std::int32_t index = FindAtLeast(typed);
    if (index < 0) return;
    if (NumberAt(index) != typed) InfoAlert(MissingText(typed, NumberAt(index)));
    GoTo(index);
}
