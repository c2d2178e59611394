#include "document/project/ASetCurrentTimeCommand.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/ATimeManager.h"
#include "document/project/XTimeSelectList.h"
#include "framework/ADialogBox.h"

XTimeSelectList::~XTimeSelectList() = default;

ASetCurrentTimeCommand::ASetCurrentTimeCommand(std::int32_t number, ALayer* layer)
    : ADocumentDialogCommand(number, dynamic_cast<AMeshDocument*>(layer->GetDocument())) {}

void ASetCurrentTimeCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    if (document == nullptr) return;
    WithDialog("DialogMod", "dCurTimeDBox", [&](ADialogBox& dialog) {
        auto* list = dynamic_cast<XTimeSelectList*>(dialog.FindChild(kList));
        if (list != nullptr) list->Attach(document);
        if (RunDialog(dialog) != 1 || list == nullptr) return;
        const std::int32_t chosen = list->CurrentStep();
        if (chosen >= 0) document->GetTimeManager()->SetCurrentSelection(chosen);
    });
}
