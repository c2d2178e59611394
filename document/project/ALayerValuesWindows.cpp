// The layer base's part of the values windows: each window the kind's record
// names is opened again after a project is read, follows the layer's
// changes and is forgotten when it closes.  The kind's values-table role
// says what its tables are and keeps each window's state.
#include "document/layers/ALayer.h"

#include "document/layers/LayerRoles.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XValuesTable.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "document/project/AShowValuesWindowCommand.h"
#include "document/project/AValuesWindowState.h"

namespace {

// Each values window the layer's kind names, with its state.
template <class Visit>
void ForEachValuesWindow(ALayer& layer, Visit visit) {
    XValuesTable* table = ValuesTableOf(&layer);
    if (table == nullptr) return;
    for (const AValuesWindowCommand& entry : layer.GetLayerInfoConst().Kind().valuesWindows) {
        if (!visit(entry, table->ValuesWindowState(entry.word))) return;
    }
}

}  // namespace

void ALayer::FollowValuesWindows(bool cellsChanged) {
    ForEachValuesWindow(*this, [cellsChanged](const AValuesWindowCommand&, AValuesWindowState& state) {
        if (auto* window = dynamic_cast<ADataValuesWindow*>(state.window)) window->FollowSource(cellsChanged);
        return true;
    });
}

void ALayer::ReopenValuesWindows() {
    ForEachValuesWindow(*this, [this](const AValuesWindowCommand& entry, AValuesWindowState& state) {
        if (state.window != nullptr) return true;
        // The show command runs once the document runs its commands, with
        // a copy of the settings; it sets the flag again when it opens.
        if (state.open != 0) {
            PostCommand(new AShowValuesWindowCommand(entry.command, this, entry.word, 0, state.record.get()));
        }
        state.open = 0;
        state.record.reset();
        return true;
    });
}

void ALayer::ValuesWindowClosing(AObject* sender, AChangeData packedFrame) {
    ForEachValuesWindow(*this, [&](const AValuesWindowCommand&, AValuesWindowState& state) {
        return !state.WindowClosing(sender, packedFrame);
    });
}
