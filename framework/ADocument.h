// The document as the application sees it: the operations that the
// application's document list, new, open and close-all rely on.  The
// document classes fill them in.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ACommandHandler.h"

class AApplication;
class AFile;
class AWindow;

class ADocument : public ACommandHandler {
public:
    ADocument() = default;
    // Takes the document out of its owner's list.
    ~ADocument() override;

    // Records the application as owner and adds the document to its list.
    virtual void SetOwner(AApplication* owner);
    virtual AApplication* GetOwner() const { return fOwner; }

    // Whether the document belongs to the same file.
    virtual int IsForFile(AFile* file) = 0;
    // Builds what a new (or freshly read) document needs.
    virtual void SetUpNewDocument(int argument) = 0;
    // Reads the document from its file.
    virtual void Open(int argument) = 0;
    // Shows the document's windows: all of them, or only those marked shown.
    virtual void ShowWindows(int all) = 0;
    // Shows the document's first window.
    virtual void BringToFront() = 0;
    // The name of a new untitled document.
    virtual std::string MakeDefaultName() = 0;
    virtual void Rename(const std::string& name) = 0;
    // Closes (asking to save when needed) and deletes the document.
    virtual void CloseAndDelete(AWindow* window, int argument) = 0;

    // The menu manager tells the document whose window's menu bar is active
    // when an item's visibility, enabled state or check mark changed, and when
    // a refresh is over, so that its tool buttons follow their menu items.
    virtual void MenuItemChanged(std::uint16_t, bool, bool, bool) {}
    virtual void MenuItemsRefreshed() {}

protected:
    AApplication* fOwner = nullptr;
};
