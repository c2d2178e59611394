#include "document/project/AShowValuesWindowCommand.h"

#include "document/layers/ALayer.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XValuesTable.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "document/project/AValuesWindowState.h"
#include "framework/ADocument.h"
#include "kit/objects/wgt.h"

AShowValuesWindowCommand::AShowValuesWindowCommand(std::int32_t number, ALayer* layer, std::intptr_t word,
                                                   std::int32_t causesChange,
                                                   const ADataValuesWindowInformationRecord* settings)
    : fLayer(layer), fWord(word) {
    if (settings != nullptr) {
        fSettings = std::make_unique<ADataValuesWindowInformationRecord>();
        fSettings->CopyFrom(*settings);
    }
    ADocument* document = layer != nullptr ? layer->GetDocument() : nullptr;
    InitCommand(number, document, false, causesChange != 0, document);
}

AShowValuesWindowCommand::~AShowValuesWindowCommand() = default;

void AShowValuesWindowCommand::DoIt() {
    XValuesTable* values = ValuesTableOf(fLayer);
    if (values == nullptr) return;
    AValuesWindowState& state = values->ValuesWindowState(fWord);
    if (AWindow* open = state.window) {
        open->Show();
        open->BringToFront();
        return;
    }
    const AValuesTable table = values->DescribeValuesTable(fWord);
    if (!table.shown) return;
    ADocument* document = fLayer->GetDocument();
    if (kit::Widget* port = fLayer->GetPort()) WGT_UseWaitCursor(port);
    const std::string title =
        (document != nullptr ? document->GetName() : std::string()) + ": " + fLayer->GetName() + table.titleSuffix;
    auto* window = new ADataValuesWindow(document, nullptr, fLayer, table.rows, table.columns,
                                         static_cast<std::int32_t>(fWord), values);
    state.window = window;
    state.open = 1;
    if (document != nullptr) document->AddWindow(window);
    const AShortRect frame = state.frame;
    if (frame.extent.x > 0 && frame.extent.y > 0)
        window->SetFrame(frame.origin.x, frame.origin.y, frame.extent.x, frame.extent.y);
    window->SetUp(table.kindName, title);
    window->AddDependent(fLayer);
    if (fSettings) window->RestoreSettings(*fSettings);
    window->Show();
}
