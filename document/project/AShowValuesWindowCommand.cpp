#include "document/project/AShowValuesWindowCommand.h"

#include "document/layers/ALayer.h"
#include "framework/ADocument.h"
#include "document/project/ADataValuesWindow.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "kit/objects/wgt.h"

AShowValuesWindowCommand::AShowValuesWindowCommand(std::int32_t number, ALayer* layer, std::int32_t causesChange,
                                                   const ADataValuesWindowInformationRecord* settings)
    : fLayer(layer) {
    if (settings != nullptr) {
        fSettings = std::make_unique<ADataValuesWindowInformationRecord>();
        fSettings->CopyFrom(*settings);
    }
    ADocument* document = layer != nullptr ? layer->GetDocument() : nullptr;
    InitCommand(number, document, false, causesChange != 0, document);
}

AShowValuesWindowCommand::~AShowValuesWindowCommand() = default;

void AShowValuesWindowCommand::DoIt() {
    if (fLayer == nullptr || !HasTable()) return;
    if (AWindow* open = OpenWindow()) {
        open->Show();
        open->BringToFront();
        return;
    }
    ADocument* document = fLayer->GetDocument();
    if (kit::Widget* port = fLayer->GetPort()) WGT_UseWaitCursor(port);
    const Table table = DescribeTable();
    const std::string title =
        (document != nullptr ? document->GetName() : std::string()) + ": " + fLayer->GetName() + table.titleSuffix;
    auto* window = new ADataValuesWindow(document, nullptr, fLayer, table.rows, table.columns, table.cellKind);
    KeepWindow(window);
    if (document != nullptr) document->AddWindow(window);
    const AShortRect frame = SavedFrame();
    if (frame.extent.x > 0 && frame.extent.y > 0)
        window->SetFrame(frame.origin.x, frame.origin.y, frame.extent.x, frame.extent.y);
    window->SetUp(table.kindName, title);
    window->AddDependent(fLayer);
    if (fSettings) window->RestoreSettings(*fSettings);
    window->Show();
}
