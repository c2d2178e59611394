#include "document/project/ASetCurrentTimeCommand.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/ATimeManager.h"
#include "document/project/ATimeSelectList.h"
#include "framework/ADialogBox.h"

ASetCurrentTimeCommand::ASetCurrentTimeCommand(std::int32_t number, ALayer* layer)
    : ADocumentDialogCommand(number, dynamic_cast<AMeshDocument*>(layer->GetDocument())) {}

void ASetCurrentTimeCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    if (document == nullptr) return;
    WithDialog("DialogMod", "dCurTimeDBox", [&](ADialogBox& dialog) {
        auto* list = dynamic_cast<ATimeSelectList*>(dialog.FindChild(kList));
        if (list != nullptr) list->LoadFromDocument(*document);
        if (RunDialog(dialog) != 1 || list == nullptr) return;
        const std::int32_t chosen = list->GetChosenEntry();
        if (chosen >= 0) document->GetTimeManager()->SetCurrentSelection(chosen);
    });
}
