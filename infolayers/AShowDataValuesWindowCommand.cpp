#include "infolayers/AShowDataValuesWindowCommand.h"

#include "framework/ADocument.h"
#include "framework/Alerts.h"
#include "infolayers/ADataContainer.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/ADataValuesWindow.h"
#include "infolayers/ADataValuesWindowInformationRecord.h"
#include "kit/objects/wgt.h"

AShowDataValuesWindowCommand::AShowDataValuesWindowCommand(std::int32_t number, ADataLayer* layer,
                                                           std::int32_t causesChange,
                                                           const ADataValuesWindowInformationRecord* settings)
    : fLayer(layer) {
    if (settings != nullptr) {
        fSettings = std::make_unique<ADataValuesWindowInformationRecord>();
        fSettings->CopyFrom(*settings);
    }
    ADocument* document = layer != nullptr ? layer->GetDocument() : nullptr;
    InitCommand(number, document, false, causesChange != 0, document);
}

AShowDataValuesWindowCommand::~AShowDataValuesWindowCommand() = default;

void AShowDataValuesWindowCommand::DoIt() {
    // A layer without data has nothing to show.
    if (fLayer == nullptr || fLayer->GetContainer() == nullptr) return;
    if (AWindow* open = fLayer->GetValuesWindow()) {
        open->Show();
        open->BringToFront();
        return;
    }
    ADocument* document = fLayer->GetDocument();
    if (kit::Widget* port = fLayer->GetPort()) WGT_UseWaitCursor(port);
    const std::string title = (document != nullptr ? document->GetName() : std::string()) + ": " + fLayer->GetName() + " Layer";
    const ADataContainer& data = *fLayer->GetContainer();
    if (data.CountPoints() > ADataValuesWindow::kMaxCount)
        InfoOkAlert("Only the first " + std::to_string(ADataValuesWindow::kMaxCount) + " data points will be displayed.");
    auto* window = new ADataValuesWindow(document, nullptr, fLayer, data.CountPoints(), data.CountParameters() + 2, 0);
    fLayer->SetValuesWindow(window);
    if (document != nullptr) document->AddWindow(window);
    const AShortRect& frame = fLayer->GetValuesWindowFrame();
    if (frame.extent.x > 0 && frame.extent.y > 0) window->SetFrame(frame.origin.x, frame.origin.y, frame.extent.x, frame.extent.y);
    window->SetUp("Data", title);
    window->AddDependent(fLayer);
    if (fSettings) window->RestoreSettings(*fSettings);
    window->Show();
}
