/*
 * Gives small dialog commands one way to open a modal dialog, run it and close it, and to move
 * numbers between its fields and doubles. WithDialog and RunAndClose both go through
 * WithOpenDialog, which hands over to the framework function of that name. The number helpers are
 * static and keep no state.
 */
#include "document/project/ADocumentDialogCommand.h"

#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/AScroller.h"
#include "framework/DialogFrame.h"

#include <cassert>
#include <cmath>

ADocumentDialogCommand::ADocumentDialogCommand(std::int32_t number, AMeshDocument* document, bool changesDocument)
    : fDocument(document) {
    InitCommand(number, document, false, changesDocument, document);
}

int ADocumentDialogCommand::RunDialog(ADialogBox& dialog) { return dialog.RunModal(); }

bool ADocumentDialogCommand::ReadNumbers(ADialogBox& dialog, std::initializer_list<const char*> names,
                                         std::vector<double>& values) {
    // One entry is stored per name even after a bad field, so the caller can index values by
    // field: three fields with a bad second one give three entries and false.
    values.clear();
    bool valid = true;
    for (const char* name : names) {
        double value = 0.0;
        // "inf" and "nan" begin with what a number parser takes, but no
        // extent or origin can be made of them.
        if (dialog.GetFieldReal(name, value) == 0 || !std::isfinite(value)) valid = false;
        values.push_back(value);
    }
    return valid;
}

void ADocumentDialogCommand::ShowNumbers(ADialogBox& dialog, std::initializer_list<const char*> names,
                                         std::initializer_list<double> values) {
    // The loop below takes one value per name, so a shorter value list would be read past its end.
    assert(names.size() == values.size());
    auto value = values.begin();
    for (const char* name : names) dialog.SetFieldReal(name, *value++);
}

void ADocumentDialogCommand::WithDialog(const std::string& module, const std::string& name,
                                        const std::function<void(ADialogBox&)>& body) {
    // Without a next handler its children, and so its OK and Cancel
    // buttons, are its own, not the project's.
    WithOpenDialog(*new ADialogBox(nullptr, 0, module, name), body);
}

// The leading :: is needed: without it the call would find this member again and recurse without
// end.
void ADocumentDialogCommand::WithOpenDialog(ADialogBox& dialog, const std::function<void(ADialogBox&)>& body) {
    ::WithOpenDialog(dialog, body);
}

void ADocumentDialogCommand::RunAndClose(ADialogBox& dialog) {
    WithOpenDialog(dialog, [this](ADialogBox& open) { RunDialog(open); });
}

void ADocumentDialogCommand::ShowNewDrawingSize() {
    if (AScroller* view = fDocument->GetDrawingScroller()) {
        view->SetScrollArea(nullptr, 1);
        view->InvalidateContent();
    }
}
