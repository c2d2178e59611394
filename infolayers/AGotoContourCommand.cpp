/*
 * Joins a modal dialog, a name search and a selection change into one command. DoIt collects the
 * typed text and, for answer 1 and a non-null layer, passes it to FindByName; a hit goes on to
 * GoTo, a miss becomes an alert. Both helpers are static and take the layer as an argument, so
 * they also work without the dialog.
 */
#include "infolayers/AGotoContourCommand.h"

#include "framework/ADialogBox.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

constexpr const char* kModule = "Contour";

// Changes the letters a to z and leaves other bytes alone, so accented letters must match exactly.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

AGotoContourCommand::AGotoContourCommand(AContourLayer* layer, XSelectionHandler* handler)
    : ASelectionCommand(layer, handler), layer_(layer) {}

AGraphicContour* AGotoContourCommand::FindByName(AContourLayer& layer, const std::string& text) {
    AGraphicContourFamily* family = layer.FindContourFamily();
    if (family == nullptr) return nullptr;
    const std::string wanted = UpperAscii(text);
    for (int i = 0; i < family->ContourCount(); ++i) {
        // Cutting the name to the typed length makes this a prefix test: "la" finds "Lake", while
        // a name shorter than the text cannot match.
        AGraphicContour* contour = family->GraphicContourAt(i);
        if (UpperAscii(contour->GetName().substr(0, wanted.size())) == wanted) return contour;
    }
    return nullptr;
}

// The layer must have a contour family; a hit from FindByName ensures that.
void AGotoContourCommand::GoTo(AContourLayer& layer, AGraphicContour& contour) {
    AGraphicContourFamily* family = layer.FindContourFamily();
    family->DeselectAll(&layer, 0);
    family->DeselectAll(&layer, 0);
    contour.Select(&layer);
    ARealPoint first;
    contour.GetVertex(first, 0);
    layer.ShowPosition(first, 1);
}

void AGotoContourCommand::DoIt() {
    ASelectionCommand::DoIt();
    int answer = 0;
    std::string text;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, "dGotoDBox"), [&](ADialogBox& dialog) {
        answer = dialog.RunModal();
        // Read while the dialog is still open, whatever the answer was.
        dialog.GetFieldText("Name", text);
    });
    if (answer != 1 || layer_ == nullptr) return;
    if (AGraphicContour* contour = FindByName(*layer_, text)) {
        GoTo(*layer_, *contour);
    } else {
        InfoAlert("The contour '" + text + " ' was not found!");
    }
}
