// The document as the application sees it: the operations that the
// application's document list, new, open and close-all rely on.  The
// document classes fill them in.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ABlock.h"
#include "framework/ACommandHandler.h"
#include "framework/AMap.h"

class AApplication;
class AFile;
class AOIWidget;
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

    // The name shown in the titles of the document's windows.
    virtual std::string GetName() { return fName; }
    // A key that reached a window of the document and nobody handled: with
    // Control, "-" redraws every window and "0" to "5" choose a look.
    // Answers 1 when the key was handled.
    virtual int DoKeyCommand(int character, int keyCode, int modifiers);

    // The document's windows, in the order in which they were added.
    virtual void AddWindow(AWindow* window);
    virtual void RemoveWindow(AWindow* window);
    // Closes a window of the document; the last one closes the document.
    virtual void CloseWindow(AWindow* window, int argument);
    int CountWindows() const { return fWindows.Count(); }
    AWindow* GetWindowAt(int index) const { return fWindows[index]; }

    // The wrappers of the children of the document's windows, by resource
    // name: all windows of a document share one set of names.
    virtual void RegisterNamedWindow(const std::string& name, AOIWidget* wrapper);
    virtual AOIWidget* FindNamedWindow(const std::string& name);
    virtual int HasNamedWindow(const std::string& name);
    // Drops the name while it still names that wrapper (a wrapper that is
    // being deleted).
    virtual void ForgetNamedWindow(const std::string& name, AOIWidget* wrapper);
    // Replaces "@1" to "@4" in the texts of the named text areas and
    // buttons, each starting again from its first text.
    virtual void ReplaceTextArguments(const std::string& a1, const std::string& a2, const std::string& a3,
                                      const std::string& a4);

protected:
    AApplication* fOwner = nullptr;
    std::string fName;
    ABlock<AWindow*> fWindows;
    ANameMap<AOIWidget*> fNamedWindows;
};
