// Copy and paste of layers in the layers dialog: the copies as layer
// description text on the clipboard, and every "Layer:" block of the
// clipboard's text as a new layer under a name no other layer has.
#include "dialogs/ALayersDialog.h"

#include "dialogs/LayerCopyText.h"
#include "dialogs/LayerNumbering.h"
#include "document/layers/ALayerDescParser.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/XGridLayerFlags.h"
#include "framework/SystemServices.h"
#include "framework/base/AResourceParser.h"
#include "framework/base/AScopeGuard.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

void ALayersDialog::DoCopyLayer(AOIWidget*, std::intptr_t) {
    const bool every = (EVENT_KbUserGetMods() & kit::kModShift) != 0;
    const std::int32_t first = every ? 1 : fLayerRow;
    const std::int32_t last = every ? CountRows() : fLayerRow;
    std::string text;
    for (std::int32_t row = first; row <= last; ++row) {
        if (kit::Window* window = GetKitWindow()) WGT_UseWaitCursor(window);
        if (row != first) text += "\r\n\r\n";
        text += LayerCopyText(Row(row));
    }
    PutClipboardText(text);
}

void ALayersDialog::DoPasteLayer(AOIWidget*, std::intptr_t) {
    // The clipboard may hold anything: without a layer on it the button
    // beeps rather than doing nothing.
    const std::string text = GetClipboardText();
    if (text.empty()) {
        DSPLY_Beep();
        return;
    }
    ALayersDialogLayerDescParser parser(fManager);
    {
        AResourceParser reader(parser);
        reader.ParseText(text, fManager);
    }
    std::vector<std::unique_ptr<ALayerInfo>>& entries = parser.Entries();
    if (entries.empty()) {
        DSPLY_Beep();
        return;
    }
    // Every block becomes a row first and the rows are applied together:
    // applying after each block made a paste of n layers take n² and more.
    EndCellEdits();
    std::set<std::string> taken;
    for (std::int32_t row = 1; row <= CountRows(); ++row) taken.insert(UpperCaseKeyword(Row(row).GetName()));
    std::vector<std::pair<std::int32_t, std::size_t>> gridRows;
    gridRows.reserve(entries.size());
    fCopies.reserve(fCopies.size() + entries.size());
    // The pasted rows follow the layer row; until they are applied a paste
    // that fails (memory that runs out) takes them back, and the project
    // keeps the layers it had.
    const std::int32_t rowBefore = fLayerRow;
    bool applying = false;
    try {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool grid = entries[i]->Kind().gridFlags;
            AddLayerWithUniqueName(std::move(entries[i]), taken);
            if (grid && i < parser.GridSwitches().size()) gridRows.emplace_back(fLayerRow, i);
        }
        applying = true;
        ApplyAndReload(0);
    } catch (...) {
        TakeBackPastedRows(rowBefore, fLayerRow - rowBefore, applying);
        throw;
    }
    AfterRowsChanged();
    SelectLayerRow(fLayerRow);
    for (const auto& [row, i] : gridRows) {
        const AExtraLayerParseInfo& switches = parser.GridSwitches()[i];
        if (auto* layer = dynamic_cast<XGridLayerFlags*>(Row(row).GetOwner()))
            layer->SetGridFlags(switches.reverseX, switches.reverseY, switches.blockCentered);
    }
    std::int32_t current = 1;
    fManager->FillLayerInfoList(fCopies, current);
}

void ALayersDialog::TakeBackPastedRows(std::int32_t rowBefore, std::int32_t count, bool applied) {
    const auto first = fCopies.begin() + rowBefore;
    for (auto row = first; row != first + count; ++row) {
        // A row whose layer was made gave its parameters' formulas to the
        // layer, which goes with them; the others still hold theirs.
        if ((*row)->GetOwner() == nullptr) (*row)->DeleteParameterExpressions();
    }
    fCopies.erase(first, first + count);
    fLayerRow = rowBefore;
    // The layers again as the rows have them: the layers made for the
    // pasted rows go, and the others are put back in their order.
    if (applied) fManager->ApplyLayerInfoList(fCopies, 0, 0);
}

void ALayersDialog::AddLayerWithUniqueName(std::unique_ptr<ALayerInfo> record, std::set<std::string>& taken) {
    // Until the record is a row its parameters' formulas are its own.
    bool listed = false;
    const AScopeGuard freeUnlisted([&] {
        if (!listed) record->DeleteParameterExpressions();
    });
    std::string name = record->GetName();
    if (taken.contains(UpperCaseKeyword(name))) {
        name = NumberedName(name, [&](const std::string& candidate) { return taken.contains(UpperCaseKeyword(candidate)); });
    }
    taken.insert(UpperCaseKeyword(name));
    record->SetName(name);
    record->SetFunctionContext(this);
    fCopies.insert(fCopies.begin() + fLayerRow, std::move(record));
    listed = true;
    ++fLayerRow;
}
