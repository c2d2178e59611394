#include "document/project/AShowLayersWindowCommand.h"

#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"

void AShowLayersWindowCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    if (AWindow* open = document->GetLayersWindow()) {
        open->Show();
        open->BringToFront();
        return;
    }
    const std::string title = kTitlePrefix + document->GetName();
    AWindow* window = XDialogServices::MakeLayersWindow(document, document->GetMainWindow());
    document->AddWindow(window);
    const AWindowFrame& frame = document->GetLayersWindowFrame();
    window->SetFrame(frame.x, frame.y, frame.width, frame.height);
    document->SetLayersWindow(window);
    window->OpenWindow();
    window->SetTitle(title, title);
    window->AddDependent(document);
    window->Show();
    window->RunModal();
    document->SetLayersWindow(window);
    if (AWindow* main = document->GetMainWindow()) main->Show();
}
