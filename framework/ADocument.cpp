/*
 * Keeps one document's windows, change count and tool bars, and turns menu commands into work on
 * them. Changes arrive through Changed, which moves the count; Close reads that count to decide
 * whether to ask about saving, and SetUpMenus reads it to enable Save. Saving and reverting are
 * posted as command objects that call back into the document when they run. Windows, tool bars and
 * named children are held as plain pointers, so an entry has to be taken out before its object
 * goes.
 */
#include "framework/ADocument.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "framework/AApplication.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ArgumentText.h"
#include "framework/AMenuManager.h"
#include "framework/AOIToolbar.h"
#include "framework/Alerts.h"
#include "framework/Commands.h"
#include "framework/AWindow.h"
#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/dialogs/print.h"
#include "kit/objects/object.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"

namespace {

// The looks chosen with Control and "0" to "5".
constexpr std::int32_t kLookCommands[] = {301, 303, 304, 302, 305, 306};
// The modifier bit that DoKeyCommand requires before it looks at the character.
constexpr int kControl = 0x10;

// The two display commands flip a flag in DoMenuCommand and show it as a check mark in SetUpMenus.
constexpr std::int32_t kFirstDisplayToggle = cmd::kPageBreaks;
constexpr std::int32_t kSecondDisplayToggle = cmd::kDrawingOptions;

// Shared by every document of the program.
std::int16_t gUntitledCount = 0;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

ADocument::~ADocument() {
    // Windows still open must not outlive the document they point to.
    while (fWindows.Count() > 0) {
        // The window leaves the list before it is closed, so the loop ends whatever the closing
        // does, and a RemoveWindow for it meanwhile finds nothing to remove.
        AWindow* window = fWindows[fWindows.Count() - 1];
        fWindows.RemoveAt(fWindows.Count() - 1);
        if (window == nullptr) continue;
        kit::QuietFrame([window] { window->Close(0); });
    }
    if (fOwner != nullptr) fOwner->RemoveDocument(this);
}

void ADocument::SetOwner(AApplication* owner) {
    fOwner = owner;
    if (owner != nullptr) owner->AddDocument(this);
}

int ADocument::IsForFile(AFile*) { return 0; }

void ADocument::SetUpNewDocument(int) {}

// Passes the value through unchanged; on 0 it also brings the windows already shown to the front,
// and hidden ones stay hidden.
int ADocument::ShowWindowsUnless(int value) {
    if (value == 0) ShowWindows(0);
    return value;
}

void ADocument::BringToFront() {
    if (fWindows.Count() > 0 && fWindows[0] != nullptr) fWindows[0]->Show();
}

// Without changes this answers kDoNotSave and shows no alert, so a caller can treat the answer
// alike in both cases.
int ADocument::ConfirmClose() {
    if (GetChangeCount() == 0) return kDoNotSave;
    const bool quitting = fOwner != nullptr && fOwner->IsQuitting();
    return ConfirmAlert("Do you want to save " + GetName() + " before " +
                        (quitting ? "quiting" : "closing") + "?");
}

void ADocument::Open(int) {}

// Goes from the last window to the first, popping each to the front, so the first in the list ends
// on top. With all at 0, hidden windows are passed over; otherwise they are shown too.
void ADocument::ShowWindows(int all) {
    for (int i = fWindows.Count() - 1; i >= 0; --i) {
        AWindow* window = fWindows[i];
        kit::Window* kitWindow = window != nullptr ? window->GetKitWindow() : nullptr;
        if (kitWindow == nullptr) continue;
        if (all == 0 && (WGT_GetFlags(kitWindow) & kit::kFlagShown) == 0) continue;
        WIN_Show(kitWindow);
        WIN_PopToFront(kitWindow);
    }
}

void ADocument::MinimizeOtherWindows(AWindow* window) {
    for (AWindow* other : fWindows) {
        if (other != nullptr && other != window && other->GetKitWindow() != nullptr) {
            WIN_Minimize(other->GetKitWindow());
        }
    }
}

// The counter gives "untitled", then "untitled1", then "untitled2", across all documents. Setting
// fMustSave lets Save be enabled although nothing has been changed yet.
std::string ADocument::MakeDefaultName() {
    std::string name = IsWin32s() ? "noname" : "untitled";
    if (gUntitledCount > 0) name += std::to_string(gUntitledCount);
    gUntitledCount = static_cast<std::int16_t>(gUntitledCount + 1);
    fMustSave = 1;
    return name;
}

std::int16_t ADocument::UntitledCount() { return gUntitledCount; }

void ADocument::SetUntitledCount(std::int16_t count) { gUntitledCount = count; }

int ADocument::Print() { return 0; }

int ADocument::PrintPreview() { return 0; }

// A count of 0 also drops the must-save mark; another count leaves the mark as it is.
void ADocument::SetChangeCount(std::int32_t count) {
    fChangeCount = count;
    if (count == 0) fMustSave = 0;
}

void ADocument::SaveAs(std::int32_t) {}

// Asks before touching anything. Cancelling must leave through Raise: going on would close the
// windows, and CloseAndDelete would then delete a document the user wants to keep.
void ADocument::Close(AWindow* window, int argument) {
    const bool changed = GetChangeCount() > 0;
    int answer = kDoNotSave;
    if (changed) {
        answer = ConfirmClose();
        if (answer == kCancelClose) AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
    }
    // Commits the pending command of the document; the document's own
    // change count is not touched by this.
    ACommandHandler::Changed(kClosingChange);
    if (changed) {
        if (answer == kSaveFirst) {
            SaveAs(kSaveOnClose);
        } else if (answer == kDoNotSave) {
            DoNotSave();
        }
    }
    // Works on a copy because closing a window may take it out of fWindows during the loop. The
    // window that was asked to close receives the argument; the others get 0.
    const std::vector<AWindow*> windows(fWindows.begin(), fWindows.end());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // A window may have gone with an earlier one.
        if (*it == nullptr || fWindows.IndexOf(*it) < 0) continue;
        (*it)->Close(*it == window ? argument : 0);
    }
}

// Deletes the document, so it must have been made with new, and the caller must not use it
// afterwards. When Close is cancelled, the delete is not reached.
void ADocument::CloseAndDelete(AWindow* window, int argument) {
    // A close box clicked while the document is written or read reaches it
    // from inside that work: the document must outlive it.
    if (IsTransferring()) {
        // Without a window there is nothing to post a close command for, so the request ends as
        // cancelled.
        if (window == nullptr) AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
        PostCommand(new ACloseWindowCommand(AWindow::kCloseCommand, window));
        return;
    }
    Close(window, argument);
    delete this;
}

void ADocument::Rename(const std::string& name) {
    fName = name;
    for (AWindow* window : fWindows) {
        if (window != nullptr) window->DocumentRenamed(name);
    }
}

int ADocument::DoKeyCommand(int character, int, int modifiers) {
    if ((modifiers & kControl) == 0) return 0;
    if (character == '-') {
        for (AWindow* window : fWindows) {
            if (window != nullptr) window->Invalidate(nullptr);
        }
        return 1;
    }
    // The digit is the index into the table: "3" sends kLookCommands[3], which is 302. The key
    // counts as used even when there is no owner to receive the command.
    if (character >= '0' && character <= '5') {
        if (fOwner != nullptr) fOwner->DoMenuCommand(kLookCommands[character - '0']);
        return 1;
    }
    return 0;
}

void ADocument::AddWindow(AWindow* window) { fWindows.InsertAt(window, -1); }

void ADocument::RemoveWindow(AWindow* window) {
    const int index = fWindows.IndexOf(window);
    if (index >= 0) fWindows.RemoveAt(index);
}

// Closing the last window takes the document with it, so the caller must not use the document
// afterwards. A window that is not in the list is ignored.
void ADocument::CloseWindow(AWindow* window, int argument) {
    if (window == nullptr || fWindows.IndexOf(window) < 0) return;
    if (fWindows.Count() > 1) {
        window->Close(argument);
    } else {
        CloseAndDelete(window, argument);
    }
}

void ADocument::RegisterNamedWindow(const std::string& name, AOIWidget* wrapper) {
    fNamedWindows.Lookup(name) = wrapper;
}

AOIWidget* ADocument::FindNamedWindow(const std::string& name) {
    AOIWidget* const* wrapper = fNamedWindows.Get(name);
    return wrapper != nullptr ? *wrapper : nullptr;
}

int ADocument::HasNamedWindow(const std::string& name) { return fNamedWindows.Contains(name) ? 1 : 0; }

// Removes the name only while it still stands for this wrapper. If a second wrapper has been
// registered under the same name, forgetting the first leaves the second in place.
void ADocument::ForgetNamedWindow(const std::string& name, AOIWidget* wrapper) {
    AOIWidget* const* present = fNamedWindows.Get(name);
    if (present != nullptr && *present == wrapper) fNamedWindows.Remove(name);
}

void ADocument::ReplaceTextArguments(const std::string& a1, const std::string& a2, const std::string& a3,
                                     const std::string& a4) {
    const std::string values[4] = {a1, a2, a3, a4};
    for (AMapIter<std::string, AOIWidget*> it(fNamedWindows); it.Next();) {
        const std::string& name = it.Key();
        AOIWidget* child = it.Value();
        const bool area = Contains(name, "*TArea");
        if (child == nullptr || (!area && !Contains(name, "*TButton"))) continue;
        AWindow* window = child->GetWindow();
        if (window == nullptr) continue;
        // Always from the first text, so that the operation can be repeated
        // with new values.
        const std::string text = ReplaceArguments(window->FirstTextOf(child), values);
        if (area) {
            TAREA_SetLabel(child->GetKitWidget(), text);
        } else {
            TBUT_SetLabel(child->GetKitWidget(), text);
        }
    }
}

ADocument::PageInformation& ADocument::PageInfo() {
    if (!fPageInfo) fPageInfo = std::make_unique<PageInformation>();
    return *fPageInfo;
}

void ADocument::PageSetUp() {
    kit::PrintDoc* doc = PRINT_DocNew();
    // Disposes of the print document on each way out, including a cancelled dialog.
    struct Dispose {
        kit::PrintDoc* doc;
        ~Dispose() { PRINT_DocDispose(doc); }
    } dispose{doc};
    if (fPageInfo) PRINT_DocSetPageInfo(doc, *fPageInfo);
    // A cancelled dialog leaves the stored page information as it was, or still absent.
    if (PRINT_DocDialog(doc) == 0) return;
    // PageInfo creates the record on the first confirmed dialog, which is why fPageInfo can be
    // dereferenced on the next line.
    PRINT_DocQueryPageInfo(doc, PageInfo());
    PRINT_DefSetPageInfo(*fPageInfo);
}

void ADocument::Changed(std::int32_t what, AChangeData data) {
    if (what == kMustSaveChange) {
        fMustSave = 1;
    } else if (what == kUndoChange) {
        // An undo right after a save leaves the document unlike its file:
        // that is a change too, never a negative count.
        fChangeCount = fChangeCount > 0 ? fChangeCount - 1 : 1;
    } else {
        // Adds in unsigned arithmetic to avoid signed overflow: 2147483647 becomes a negative
        // number, which the maximum raises to 1, so the document still counts as changed.
        fChangeCount = std::max<std::int32_t>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(fChangeCount) + 1u), 1);
    }
    ACommandHandler::Changed(what, data);
    MarkMenusDirty();
}

AWindow* ADocument::ActiveMenuBarWindow() {
    for (AWindow* window : fWindows) {
        if (window != nullptr && window->OwnsActiveMenuBar() != 0) return window;
    }
    return nullptr;
}

void ADocument::DoMenuCommand(std::int32_t number) {
    // The window with the active menu bar sees the full number first; the document then handles
    // the command as well, whatever the window did.
    if (AWindow* window = ActiveMenuBarWindow()) window->DoMenuCommandAgain(number);
    // The low 16 bits choose the case, so 0x10005 is handled as 5; the default case passes the
    // full number on.
    switch (number & 0xFFFF) {
        case kFirstDisplayToggle:
            fFirstDisplayFlag = fFirstDisplayFlag != 0 ? 0 : 1;
            DisplayFlagsChanged();
            break;
        case cmd::kPageSetup:
        case cmd::kPrintSetup:
            PageSetUp();
            break;
        case cmd::kPrintPreview:
            PrintPreview();
            break;
        case cmd::kPrint:
            Print();
            break;
        case kSecondDisplayToggle:
            fSecondDisplayFlag = fSecondDisplayFlag != 0 ? 0 : 1;
            DisplayFlagsChanged();
            break;
        case kSave:
        case kSaveAs:
        case kSaveCopy:
            PostCommand(new ASaveDocumentCommand(number & 0xFFFF, this));
            break;
        case kRevert:
            PostCommand(new ARevertDocumentCommand(kRevert, this));
            break;
        default:
            ACommandHandler::DoMenuCommand(number);
            break;
    }
}

void ADocument::SetUpMenus() {
    // The must-save mark enables Save for a document with a count of 0, such as one just given a
    // default name.
    EnableMenuCommand(kSave, GetChangeCount() > 0 || fMustSave != 0);
    for (std::int32_t n : {kSaveAs, kSaveCopy, cmd::kPageSetup, cmd::kPrintSetup, cmd::kPrintPreview,
                           cmd::kPrint}) {
        EnableMenuCommand(n, true);
    }
    // Without a saved state there is nothing to revert to.
    EnableMenuCommand(kRevert, CanRevert() != 0);
    SetMenuCommandVisible(kFirstDisplayToggle, false);
    EnableMenuCommand(kFirstDisplayToggle, true);
    SetMenuCommandChecked(kFirstDisplayToggle, fFirstDisplayFlag != 0);
    SetMenuCommandVisible(kSecondDisplayToggle, true);
    EnableMenuCommand(kSecondDisplayToggle, true);
    SetMenuCommandChecked(kSecondDisplayToggle, fSecondDisplayFlag != 0);
    // The window goes last, so its settings are made on top of the document's.
    if (AWindow* window = ActiveMenuBarWindow()) window->UpdateMenus();
}

// ---- commands

ASaveDocumentCommand::ASaveDocumentCommand(std::int32_t number, ADocument* document) : fDocument(document) {
    InitCommand(number, document, false, false, document);
}

void ASaveDocumentCommand::DoIt() {
    if (fDocument != nullptr) fDocument->SaveAs(GetCommandNumber());
}

ARevertDocumentCommand::ARevertDocumentCommand(std::int32_t number, ADocument* document)
    : fDocument(document) {
    InitCommand(number, document, false, false, document);
}

void ARevertDocumentCommand::DoIt() {
    // Asked again here because the command was posted, and the document may have changed since the
    // menu was set up.
    if (fDocument == nullptr || fDocument->CanRevert() == 0) return;
    if (!WarningAlert("Revert will destory the current context of the document")) return;
    fDocument->PrepareRevert();
    fDocument->Revert();
}

// ---- tool bars

void ADocument::AddToolbar(AOIToolbar* toolbar) {
    if (toolbar != nullptr) fToolbars.AddUnique(toolbar);
}

void ADocument::RemoveToolbar(AOIToolbar* toolbar) {
    const int index = fToolbars.IndexOf(toolbar);
    if (index >= 0) fToolbars.RemoveAt(index);
}

int ADocument::SetToolbarButtonState(const std::string& id, int visible, int enabled, int selected) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    // The whole id must be a number: "12" is accepted, while "12a" stops at the "a" and changes no
    // button. The answer is the count of tool bars either way.
    const bool isNumber = error == std::errc() && end == id.data() + id.size() && !id.empty();
    for (int i = 0; i < fToolbars.Count(); ++i)
        if (isNumber) fToolbars[i]->SetButtonState(number, visible, enabled, selected);
    return fToolbars.Count();
}

// Makes the Undo buttons follow the menu item's enabled state; without an Undo command in the
// menus they are left alone.
void ADocument::MenuItemsRefreshed() {
    if (!HasMenuCommand(cmd::kUndo)) return;
    SetToolbarButtonState(std::to_string(cmd::kUndo), 1, IsMenuCommandEnabled(cmd::kUndo) ? 1 : 0, 0);
}

int ADocument::UpdateToolbarSeparators() {
    for (int i = 0; i < fToolbars.Count(); ++i) fToolbars[i]->UpdateSeparators();
    return fToolbars.Count();
}
