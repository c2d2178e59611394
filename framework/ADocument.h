// A document: what the user opens, edits, saves and closes.  It has a name,
// a list of windows and the wrappers of their children by name; it counts
// changes, asks whether to save on close, handles the document's menu
// commands (save, save as, save a copy, revert, page set-up, two display
// toggles) and a few shortcut keys.  The file-based document
// (AFileBasedDocument) adds the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/base/ABlock.h"
#include "framework/ACommand.h"
#include "framework/ACommandHandler.h"
#include "framework/Commands.h"
#include "framework/base/AMap.h"
#include "framework/base/XSaveable.h"

class ALayerBase;
class AScaleManagerBase;
class AApplication;
class AFile;
class AOIWidget;
class AScroller;
class AWindow;

class AOIToolbar;

class ADocument : public ACommandHandler, public XSaveable {
public:
    // Menu commands of a document.
    static constexpr std::int32_t kSave = cmd::kSave;
    static constexpr std::int32_t kSaveAs = cmd::kSaveAs;
    static constexpr std::int32_t kSaveOnClose = cmd::kClose;
    static constexpr std::int32_t kSaveCopy = cmd::kSaveCopy;
    static constexpr std::int32_t kRevert = cmd::kRevert;
    // Change codes a document reacts to.
    static constexpr std::int32_t kMustSaveChange = 15;
    static constexpr std::int32_t kUndoChange = 100;
    static constexpr std::int32_t kClosingChange = 11;
    // The answers of the close prompt.
    static constexpr int kDoNotSave = 1;
    static constexpr int kSaveFirst = 2;
    static constexpr int kCancelClose = 3;

    // The kit's page-setting record for printing.
    using PageInformation = std::array<std::uint8_t, 128>;

    ADocument() = default;
    // Closes the windows still open and takes the document out of its
    // owner's list.
    ~ADocument() override;

    // Records the application as owner and next handler and adds the
    // document to its list.
    virtual void SetOwner(AApplication* owner);
    virtual AApplication* GetOwner() const { return fOwner; }
    // Whether the document belongs to the same file; 0 here.
    virtual int IsForFile(AFile* file);
    // Builds what a new (or freshly read) document needs; nothing here.
    virtual void SetUpNewDocument(int argument);
    // ShowWindows (0) when the value is 0; answers the value.
    virtual int ShowWindowsUnless(int value);
    // Shows the document's first window.
    virtual void BringToFront();
    // 1 (do not save) without changes; otherwise asks the user: 2 save,
    // 1 do not save, 3 cancel.
    virtual int ConfirmClose();
    // Reads the document from its file; nothing here.
    virtual void Open(int argument);
    // Shows the windows, last to first: all of them, or only those that
    // have been shown before.
    virtual void ShowWindows(int all);
    // Hides every other window of the document: the kit's minimise takes a
    // window off the screen (no icon is left) and keeps it open, so that
    // ShowWindows brings it back.
    virtual void MinimizeOtherWindows(AWindow* window);
    // "untitled", then "untitled1", "untitled2" ...; the document must then
    // be saved even without changes.
    virtual std::string MakeDefaultName();
    // Prints the document; 0 here.
    virtual int Print();
    // Shows what Print would print, without asking for a file; 0 here.
    virtual int PrintPreview();
    virtual std::int32_t GetChangeCount() { return fChangeCount; }
    // Setting 0 also clears the must-save flag.
    virtual void SetChangeCount(std::int32_t count);
    // Saves for the commands 1530, 1540, 1550 and 1560; nothing here.
    virtual void SaveAs(std::int32_t number);
    // Asks to save when there are changes (cancel raises the silent
    // cancellation and the document stays open), saves or not, and closes
    // every window.  The argument goes to the given window only.
    virtual void Close(AWindow* window, int argument);
    // Close, then deletes the document.  While the document is being
    // written or read the request waits in the queue until the running
    // command is over (posted as the closing of the window; without a window
    // it is refused with the silent cancellation).
    virtual void CloseAndDelete(AWindow* window, int argument);
    // The two steps of a revert the user confirmed, and what a document does
    // when the user chose not to save it; nothing here.
    virtual void PrepareRevert() {}
    virtual void Revert() {}
    virtual void DoNotSave() {}
    // Whether there is a saved state to revert to; 0 here.
    virtual int CanRevert() { return 0; }
    // The name shown in the titles of the document's windows.
    virtual std::string GetName() { return fName; }
    // Sets the name and the titles of every window.
    virtual void Rename(const std::string& name);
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
    // buttons, each starting again from its first text.  Every placeholder
    // of that text is replaced once; the values inserted are never searched
    // for placeholders.
    virtual void ReplaceTextArguments(const std::string& a1, const std::string& a2, const std::string& a3,
                                      const std::string& a4);

    // The two display flags (commands 622 and 1110) and the page
    // information, made on first use.
    virtual void SetFirstDisplayFlag(std::int32_t flag) { fFirstDisplayFlag = flag; }
    virtual std::int32_t GetFirstDisplayFlag() { return fFirstDisplayFlag; }
    virtual PageInformation& PageInfo();
    // Whether the page information was made (all zeros when new).
    bool HasPageInfo() const { return fPageInfo != nullptr; }
    virtual std::int32_t GetSecondDisplayFlag() { return fSecondDisplayFlag; }
    virtual void SetSecondDisplayFlag(std::int32_t flag) { fSecondDisplayFlag = flag; }
    // Called after a display flag was toggled; nothing here.
    virtual void DisplayFlagsChanged() {}
    // Page set-up (command 1000): the kit's page dialog on the document's
    // page information; when confirmed, the information and the kit's
    // default take the dialog's.
    virtual void PageSetUp();

    // Code 15 means the document must be saved; code 100 (an undo) takes a
    // change back; any other code counts a change.  Then the dependents
    // are told and the menus marked dirty.
    void Changed(std::int32_t what, AChangeData data = 0) override;
    void DoMenuCommand(std::int32_t number) override;
    void SetUpMenus() override;

    // The menu manager tells the document whose window's menu bar is active
    // when an item's visibility, enabled state or check mark changed, and when
    // a refresh is over, so that its tool buttons follow their menu items.
    virtual void MenuItemChanged(std::uint16_t, bool, bool, bool) {}
    // The Undo button of the tool bars follows the Undo item, which no
    // layer reports: it is usable exactly when there is something to undo.
    virtual void MenuItemsRefreshed();

    // What the mouse machinery asks of the project document; a plain
    // document has none of these.  The layers window while it is open.
    virtual AWindow* GetLayersWindow() { return nullptr; }
    // Passes the state of the button whose command number the id names to
    // every tool bar of the document, in the order they entered, and
    // answers the number of tool bars.
    virtual int SetToolbarButtonState(const std::string& id, int visible, int enabled, int selected);
    virtual int UpdateToolbarSeparators();
    // The tool bars of the document's windows enter when they are attached
    // and leave when they are destroyed.
    void AddToolbar(AOIToolbar* toolbar);
    void RemoveToolbar(AOIToolbar* toolbar);
    int CountToolbars() const { return fToolbars.Count(); }
    // The scrolled drawing area of the project window (the layer
    // manager's), or none.
    virtual AScroller* GetDrawingScroller() { return nullptr; }
    // What the zoom field asks: the project's scale manager, and the root
    // and the current layer of its layer manager.
    virtual AScaleManagerBase* GetScaleManager() { return nullptr; }
    virtual ALayerBase* GetRootLayer() { return nullptr; }
    virtual ALayerBase* GetCurrentLayer() { return nullptr; }

    std::int32_t MustSave() const { return fMustSave; }
    // Whether the document is being written to or read from its file.
    bool IsTransferring() const { return fTransfers > 0; }
    // The count behind the names of untitled documents, shared by all.
    static std::int16_t UntitledCount();
    static void SetUntitledCount(std::int16_t count);

protected:
    // The window whose menu bar is active, if it is one of the document's.
    AWindow* ActiveMenuBarWindow();

    std::string fName;
    AApplication* fOwner = nullptr;
    ABlock<AWindow*> fWindows;
    std::int32_t fChangeCount = 0;
    std::int32_t fMustSave = 0;
    ANameMap<AOIWidget*> fNamedWindows;
    std::int32_t fFirstDisplayFlag = 0;
    std::unique_ptr<PageInformation> fPageInfo;
    std::int32_t fSecondDisplayFlag = 1;
    // Loads and saves under way: their progress dialogs let the kit hand
    // over the user's input meanwhile.
    std::int32_t fTransfers = 0;
    ABlock<AOIToolbar*> fToolbars;
};

// Saves the document: its DoIt is the document's SaveAs with the command's
// number.
class ASaveDocumentCommand : public ACommand {
public:
    ASaveDocumentCommand(std::int32_t number, ADocument* document);
    void DoIt() override;

private:
    ADocument* fDocument;
};

// Asks the user, then reads the document again from its file, dropping the
// changes since it was last saved.
class ARevertDocumentCommand : public ACommand {
public:
    ARevertDocumentCommand(std::int32_t number, ADocument* document);
    void DoIt() override;

private:
    ADocument* fDocument;
};
