// The one application object: the command queue, the main loop, the list of
// open documents, the menu manager, error reports and the application-wide
// menu commands.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/ACommand.h"
#include "framework/ACommandHandler.h"
#include "framework/AMenuManager.h"
#include "framework/AView.h"
#include "framework/base/AQueue.h"
#include "kit/objects/object.h"

class ADocument;
class ATracker;
class AFile;

class AApplication : public ACommandHandler {
public:
    AApplication();
    ~AApplication() override;

    // Only DoEvent: the application releases no event here.
    void HandleEvent(std::int32_t number, std::int32_t value, AEvent* event) override;
    // Passes the event to every open document, in list order.
    void DoEvent(std::int32_t number, std::int32_t value, AEvent* event) override;
    // Appends the command to the queue; null is ignored.
    void PostCommand(ACommand* command) override;
    void DoMenuCommand(std::int32_t number) override;
    void SetUpMenus() override;

    // Appends any event to the queue; null is ignored.
    void PostEvent(AEvent* event);

    virtual void OpenResources(const std::string& libraryName, const std::string& fileName);
    // Posts the first command (open VELMO_FILE_NAME, or a new document) and
    // runs the main loop until it ends.
    virtual void Run();
    virtual void MainLoop();
    virtual void StopMainLoop() { fRunning = 0; }
    // 1 on success, 0 after an error that ended here.
    virtual int ProcessEvent(AEvent* event);
    virtual int RunNextEvent();
    virtual bool QueueIsEmpty() const { return fQueue.IsEmpty(); }
    virtual AEvent* NextEvent() { return fQueue.Dequeue(); }
    // Marks the menus dirty when the event asks for it, then deletes it when
    // it is free on completion.
    virtual void ReleaseEventObject(AEvent* event);
    // Runs a mouse gesture for the tracker: its three phases over the kit's
    // track passes.  Answers the tracker that finished (none when the
    // gesture ended with none); every tracker superseded on the way has been
    // deleted once.  A failure deletes the tracker in hand and passes on.
    virtual ATracker* TrackMouse(ALocalPoint startPoint, ALocalPoint hysteresis, ATracker* tracker);
    virtual void About() {}
    // Refreshes the menus when they are dirty.
    virtual void Idle();
    // Sets the label of the undo item: "Cant Undo" for number -100, else
    // "Undo " or "Redo " and the name.
    virtual void SetUndoMenuText(bool done, std::int32_t number, const std::string& name);
    // Asks every window to close, then closes and deletes every document.  A
    // window that refuses raises the silent cancel (severity 0, code -998).
    virtual void CloseAllWindows();
    virtual void Beep();
    // Shows the message of an error in an alert; severity 0 shows nothing.
    virtual void ReportError(std::int32_t severity, std::int32_t code, std::int32_t messageId);
    virtual ADocument* FindDocument(AFile* file);
    // Lets the user choose a file; 0 (and no file) on cancel.
    virtual int ChooseFileToOpen(std::int32_t kind, AFile*& file);
    virtual std::int32_t DocumentKindFor(std::int32_t kind, AFile*) { return kind; }
    // The document of a kind; none in the base.
    virtual ADocument* NewDocument(std::int32_t kind, AFile* file);
    // The file object of the application's file kind: a plain file in the
    // base.
    virtual AFile* NewFile(std::int32_t kind);
    virtual void NewDocumentOfKind(std::int32_t kind);
    virtual void OpenDocument(std::int32_t kind, AFile* file);
    // Documents enter the list through ADocument::SetOwner and leave it when
    // they are destroyed; when the last one leaves, the program ends.
    virtual void AddDocument(ADocument* document);
    virtual void RemoveDocument(ADocument* document);
    // The next handler of the window whose menu bar is active, or none.
    virtual ACommandHandler* FrontWindowHandler() const;
    virtual bool IsQuitting() const { return fRunning == 0; }
    virtual void SetQuitting(bool quitting) { fRunning = quitting ? 0 : 1; }
    // The wrapper of the kit's active window, or none.
    virtual AEventHandler* ActiveWindow() const;
    virtual const std::string& GetName() const { return fName; }
    virtual void SetName(const std::string& name) { fName = name; }

    // The clipboard's plain text (carriage returns dropped) and putting text
    // on it; the system services do the work.
    std::string GetClipboardText() const;
    bool PutClipboardText(const std::string& text);

    // What the plug-in host adds: the names of the document types that
    // plug-ins offer (items 4200 + i), and the plug-in list dialog (400).
    virtual std::vector<std::string> PlugInDocumentTypes() const { return {}; }
    virtual void ShowPlugInList() {}

    const std::list<ADocument*>& Documents() const { return fDocuments; }
    const AQueue& Queue() const { return fQueue; }
    AMenuManager& MenuManager() { return fMenuManager; }
    const std::string& ResourceLibraryName() const { return fLibraryName; }
    const std::string& ResourceFileName() const { return fFileName; }
    std::int32_t NestingDepth() const { return fDepth; }

protected:
    // The label last set on the undo item, so that it is set only on change.
    std::int32_t fUndoDone = 0;
    std::int32_t fUndoNumber = 0;
    std::string fUndoLabel;
    bool fUndoLabelSet = false;

    std::string fName = "Appl";
    std::list<ADocument*> fDocuments;  // newest first; not owned
    AQueue fQueue;
    std::int32_t fRunning = 0;
    std::int32_t fDepth = 0;
    // While a project that failed to open goes: its going is no closing of
    // the last project, which would end the program.
    bool fDroppingFailedOpen = false;
    std::string fLibraryName;
    std::string fFileName;
    AMenuManager fMenuManager;
};

extern AApplication* gApplication;

// Opens a new document of the command's kind.
class ANewDocumentCommand : public ACommand {
public:
    explicit ANewDocumentCommand(std::int32_t number);
    void DoIt() override;
};

// Opens the document of a file, or brings it to the front when it is open.
// The file passes to OpenDocument when the command runs.
class AOpenDocCommand : public ACommand {
public:
    AOpenDocCommand(std::int32_t number, AFile* file);
    // A command that never ran still holds its file.
    ~AOpenDocCommand() override;
    void DoIt() override;
    AFile* GetFile() const { return fFile; }

private:
    AFile* fFile;
};

// Ends the program: closes every window and document.  When one refuses,
// the program goes on and the refusal is reported.
class AQuitCommand : public ACommand {
public:
    AQuitCommand();
    void DoIt() override;

protected:
    explicit AQuitCommand(std::int32_t number);
};

// Posted when the last document has gone; quits like AQuitCommand.
class ALastDocumentCommand : public AQuitCommand {
public:
    ALastDocumentCommand();
};
