#include "document/project/AShowLayersWindowCommand.h"

#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/project/XDialogServices.h"
#include "kit/objects/win.h"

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
    AWindow* main = document->GetMainWindow();
    if (main == nullptr) return;
    main->Show();
    // A layers window placed beside the main window that the main window
    // would hide whole (a screen with no room beside it, a large scale) comes
    // in front of it; one that shows in part stays where a click brings it.
    const kit::Rect mainFrame = WIN_QueryAbsFrame(main->GetKitWindow());
    const kit::Rect layersFrame = WIN_QueryAbsFrame(window->GetKitWindow());
    if (window->IsChildWindow() != 0 && layersFrame.x >= mainFrame.x && layersFrame.y >= mainFrame.y &&
        layersFrame.x + layersFrame.w <= mainFrame.x + mainFrame.w &&
        layersFrame.y + layersFrame.h <= mainFrame.y + mainFrame.h) {
        window->BringToFront();
    }
}
