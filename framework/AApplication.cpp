#include "framework/AApplication.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "framework/ADocument.h"
#include "framework/ATracker.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ArgumentText.h"
#include "framework/AFile.h"
#include "framework/Commands.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "kit/backend/dsply.h"
#include "kit/core/args.h"
#include "kit/core/env.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/files/fmgr.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"

AApplication* gApplication = nullptr;

namespace {

void MainLoopExitProc() {
    if (gApplication != nullptr) gApplication->StopMainLoop();
}

void AboutProc() {
    if (gApplication != nullptr) gApplication->About();
}

// The command numbers of the six looks and the look each one selects.
struct Look {
    std::int32_t number;
    int look;
};
constexpr Look kLooks[] = {{cmd::kMotifLook, 3},   {cmd::kPresentationManagerLook, 4}, {cmd::kWindowsLook, 1},
                           {cmd::kMacintoshLook, 0}, {cmd::kWindows95Look, 2},           {cmd::kNativeLook, 5}};

std::string Format(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

AApplication::AApplication() = default;

AApplication::~AApplication() {
    if (gApplication == this) gApplication = nullptr;
    // Commands still waiting are never run; those that free themselves on
    // completion are freed here rather than lost.
    while (AEvent* event = fQueue.Dequeue()) {
        if (event->FreeOnCompletion()) delete event;
    }
}

void AApplication::HandleEvent(std::int32_t number, std::int32_t value, AEvent* event) {
    DoEvent(number, value, event);
}

void AApplication::DoEvent(std::int32_t number, std::int32_t value, AEvent* event) {
    const std::list<ADocument*> documents = fDocuments;
    for (ADocument* document : documents) document->DoEvent(number, value, event);
}

void AApplication::PostCommand(ACommand* command) { PostEvent(command); }

void AApplication::PostEvent(AEvent* event) {
    if (event == nullptr) return;
    fQueue.Enqueue(event);
}

void AApplication::OpenResources(const std::string& libraryName, const std::string& fileName) {
    fLibraryName = libraryName;
    fFileName = fileName;
    kit::res::OpenLibrary(libraryName, fileName);
    fQueue.SetCapacity(1000);
    gApplication = this;
    WIN_SetAboutProc(AboutProc);
}

void AApplication::Run() {
    // The program opens the project VELMO_FILE_NAME names and nothing named
    // on its command line; a user who named one there is told so, not left
    // wondering at an untitled project.
    if (ARGS_GetNum() > 1) {
        std::fputs("velmo: a file named on the command line is not opened; "
                   "VELMO_FILE_NAME=path/to/project.lwb opens one\n",
                   stderr);
    }
    const std::optional<std::string> name = ENV_Translate("VELMO_FILE_NAME");
    if (name && !name->empty() && FMGR_Exists(*name)) {
        AFile* file = NewFile(cmd::kOpen);
        file->SetName(*name);
        PostCommand(new AOpenDocCommand(cmd::kOpen, file));
    } else {
        if (name && !name->empty()) {
            std::fprintf(stderr, "velmo: VELMO_FILE_NAME names no file \"%s\"; a new project is made\n",
                         name->c_str());
        }
        DoMenuCommand(cmd::kNewProject);
    }
    gApplication = this;
    MainLoop();
}

void AApplication::MainLoop() {
    EVENT_SetMainLoopExitProc(MainLoopExitProc);
    fRunning = 1;
    auto report = [this] {
        const kit::ErrorRecord& e = AErrorState::Record();
        ReportError(e.severity, e.code, e.messageId);
        AErrorState::Clear();
        MarkMenusDirty();
    };
    while (fRunning != 0) {
        if (QueueIsEmpty()) {
            // An error that escapes the kit's event handling is reported
            // like a failed command rather than ending the program.
            kit::CatchFrame(
                [this] {
                    // As for a command: an error that an earlier event
                    // ended (a quiet evaluation's) is not this one's, and
                    // left pending it would empty the contours' values.
                    AErrorState::Clear();
                    if (!EVENT_IsPending()) Idle();
                    if (fRunning == 0 || !QueueIsEmpty()) return;
                    EVENT_ProcessNext();
                },
                report);
        } else if (RunNextEvent() == 0) {
            report();
        }
    }
}

int AApplication::RunNextEvent() {
    int answer = 0;
    kit::CatchFrame(
        [this, &answer] {
            AEvent* event = NextEvent();
            answer = event != nullptr ? ProcessEvent(event) : 1;
        },
        [this] { return fDepth == 0 ? kit::FrameEnd::Recover : kit::FrameEnd::Propagate; });
    return answer;
}

int AApplication::ProcessEvent(AEvent* event) {
    // An error that an earlier event ended (a cancelled prompt) is not this
    // one's to report.
    if (fDepth == 0) AErrorState::Clear();
    ++fDepth;
    // The outermost dispatch ends its error here: the main loop reports it.
    const bool ran = kit::CatchFrame([event] { event->Dispatch(); },
                                     [this] {
                                         --fDepth;
                                         return fDepth == 0 ? kit::FrameEnd::Recover : kit::FrameEnd::Propagate;
                                     });
    if (!ran) return 0;
    --fDepth;
    return 1;
}

void AApplication::ReleaseEventObject(AEvent* event) {
    if (event == nullptr) return;
    if (event->ChangesMenus()) MarkMenusDirty();
    if (event->FreeOnCompletion()) delete event;
}

void AApplication::Idle() {
    if (MenusNeedUpdate()) fMenuManager.RefreshMenus();
}

void AApplication::SetUndoMenuText(bool done, std::int32_t number, const std::string& name) {
    std::string label;
    if (number == -100) {
        label = "Cant Undo";
    } else {
        label = (done ? "Undo " : "Redo ") + name;
    }
    // The label is compared as well as the pair, so that another command of
    // the same number never leaves the previous command's name on the item.
    if (fUndoLabelSet && fUndoDone == (done ? 1 : 0) && fUndoNumber == number &&
        fUndoLabel == label) {
        return;
    }
    SetMenuCommandLabel(100, label);
    fUndoDone = done ? 1 : 0;
    fUndoNumber = number;
    fUndoLabel = label;
    fUndoLabelSet = true;
}

void AApplication::CloseAllWindows() {
    std::vector<kit::Window*> windows;
    const int count = WIN_GetNumOpen();
    for (int i = 0; i < count; ++i) windows.push_back(WIN_GetNthOpen(i));
    for (kit::Window* window : windows) {
        if (WIN_TerminateGetStatus(window) == 0) {
            // The user kept the window (cancelled saving): a cancel, which
            // nobody is told of.
            AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
        }
    }
    const std::list<ADocument*> documents = fDocuments;
    for (ADocument* document : documents) {
        // A document may have gone with an earlier one.
        if (std::find(fDocuments.begin(), fDocuments.end(), document) == fDocuments.end()) {
            continue;
        }
        document->CloseAndDelete(nullptr, 0);
    }
}

void AApplication::Beep() { DSPLY_Beep(); }

void AApplication::ReportError(std::int32_t severity, std::int32_t code, std::int32_t messageId) {
    // A failure while reporting ends here.
    kit::CatchFrame([&] {
        if (severity == 0) return;
        const auto code16 = static_cast<std::int16_t>(code);
        const auto id = static_cast<std::uint16_t>(messageId);
        if (id == 0) {
            // No message to show, but an error all the same, titled so.
            CriticalOkAlert(Format("Error %d occured", static_cast<int>(code16)));
            return;
        }
        const unsigned pool = id / 1000u;
        const unsigned entry = id % 1000u;
        const std::string list =
            pool == 0 ? std::string("VelmoMessages") : Format("Pool%dMessages", pool);
        const std::optional<std::string> found = ErrorMessageText(messageId);
        if (!found) {
            CriticalOkAlert(Format("Bad message %d (%d/%d) for error %d, %s", static_cast<int>(id),
                             static_cast<int>(pool), static_cast<int>(entry),
                             static_cast<int>(code16), list.c_str()));
            return;
        }
        const std::string text = ReplaceArguments(*found, AErrorState::Record().args);
        switch (severity) {
            case 1:
                Beep();
                InfoOkAlert(text);
                break;
            case 2:
                Beep();
                WarningOkAlert(text);
                break;
            case 3:
            case 4:
                Beep();
                CriticalOkAlert(text);
                break;
            default:
                break;
        }
    });
}

ADocument* AApplication::FindDocument(AFile* file) {
    for (ADocument* document : fDocuments) {
        if (document->IsForFile(file) != 0) return document;
    }
    return nullptr;
}

int AApplication::ChooseFileToOpen(std::int32_t kind, AFile*& file) {
    file = NewFile(kind);
    int answer = 0;
    kit::CatchFrame([&] { answer = file->ChooseExistingFile("Choose file to open:", ""); },
                    [&] {
                        delete file;
                        file = nullptr;
                        return kit::FrameEnd::Propagate;
                    });
    if (answer == 0) {
        delete file;
        file = nullptr;
    }
    return answer;
}

AFile* AApplication::NewFile(std::int32_t) { return new AFile; }

ADocument* AApplication::NewDocument(std::int32_t, AFile*) { return nullptr; }

void AApplication::NewDocumentOfKind(std::int32_t kind) {
    ADocument* document = nullptr;
    kit::CatchFrame(
        [&] {
            document = NewDocument(DocumentKindFor(kind, nullptr), nullptr);
            if (document == nullptr) return;
            document->SetUpNewDocument(0);
            document->Rename(document->MakeDefaultName());
            document->ShowWindows(1);
        },
        [&] {
            delete document;
            // A silent cancellation ends here; any other failure is reported.
            return AErrorState::IsSilentCancel() ? kit::FrameEnd::Recover : kit::FrameEnd::Propagate;
        });
}

void AApplication::OpenDocument(std::int32_t kind, AFile* file) {
    ADocument* existing = FindDocument(file);
    ADocument* document = nullptr;
    // The program's first project (the one VELMO_FILE_NAME names).
    const bool first = fDocuments.empty();
    std::string fileName;
    kit::CatchFrame(
        [&] {
            if (file != nullptr) fileName = file->GetPath();
            if (existing != nullptr) {
                existing->BringToFront();
                delete file;
                return;
            }
            document = NewDocument(DocumentKindFor(kind, file), file);
            if (document == nullptr) ERR_FailSilent();
            document->Open(0);
            document->SetUpNewDocument(0);
            document->ShowWindows(1);
        },
        [&] {
            if (AErrorState::MessageId() == 0) {
                AErrorState::SetArgument(3, fileName);
                AErrorState::SetMessageId(7);
            }
            // A refused stream says what was wrong with the file, not which
            // file it was.
            if (AErrorState::MessageId() == 7 && AErrorState::Argument(3).empty()) {
                AErrorState::SetArgument(3, fileName);
            }
            fDroppingFailedOpen = true;
            if (document != nullptr) {
                delete document;
            } else {
                delete file;
            }
            fDroppingFailedOpen = false;
            // A first project that cannot be opened (a folder, a named pipe,
            // a damaged file) is told of, and the program goes on with a
            // new one, as when the file is missing.
            if (first && fDocuments.empty()) PostCommand(new ANewDocumentCommand(cmd::kNewProject));
            return kit::FrameEnd::Propagate;
        });
}

void AApplication::AddDocument(ADocument* document) {
    if (document == nullptr) return;
    if (std::find(fDocuments.begin(), fDocuments.end(), document) != fDocuments.end()) return;
    fDocuments.push_front(document);
}

void AApplication::RemoveDocument(ADocument* document) {
    auto it = std::find(fDocuments.begin(), fDocuments.end(), document);
    if (it == fDocuments.end()) return;
    fDocuments.erase(it);
    if (fDocuments.empty() && !fDroppingFailedOpen) PostCommand(new ALastDocumentCommand);
}

std::string AApplication::GetClipboardText() const { return ::GetClipboardText(); }

bool AApplication::PutClipboardText(const std::string& text) { return ::PutClipboardText(text); }

ACommandHandler* AApplication::FrontWindowHandler() const { return fMenuManager.GetOwner(); }

AEventHandler* AApplication::ActiveWindow() const {
    return WrapperOf(WIN_GetActiveWin());
}

void AApplication::DoMenuCommand(std::int32_t number) {
    // The front window's chain sees every number first.
    if (AEventHandler* front = fMenuManager.GetOwner()) {
        front->DoMenuCommandAgain(number);
    } else if (AEventHandler* window = fMenuManager.GetWindow()) {
        window->DoMenuCommandAgain(number);
    }

    const std::int32_t n = number & 0xFFFF;
    for (const Look& look : kLooks) {
        if (look.number != n) continue;
        DSPLY_SetLook(look.look);
        // The check mark follows the look at every set-up of the menus.
        SetMenuCommandChecked(look.number, true);
        MarkMenusDirty();
    }
    if (n == cmd::kPlugIns) {
        ShowPlugInList();
    } else if (n >= cmd::kFirstWindowItem && n <= cmd::kLastWindowItem) {
        // The item's client data is its window.
        kit::Window* window = nullptr;
        kit::Menu* menu = fMenuManager.FindKitMenuOfCommand(static_cast<std::uint16_t>(n));
        if (menu != nullptr && MENU_GoId(menu, n)) {
            window = reinterpret_cast<kit::Window*>(MENU_CurGetClientData(menu));
        }
        // The item may outlive its window until the next refresh.
        const int count = WIN_GetNumOpen();
        for (int i = 0; i < count; ++i) {
            if (window != nullptr && WIN_GetNthOpen(i) == window) {
                WIN_Show(window);
                break;
            }
        }
    } else if (n == cmd::kQuit) {
        PostCommand(new AQuitCommand);
    } else if (n == cmd::kOpen) {
        AFile* file = nullptr;
        if (ChooseFileToOpen(cmd::kOpen, file) != 0 && file != nullptr) {
            PostCommand(new AOpenDocCommand(cmd::kOpen, file));
        }
    } else if (n == cmd::kNewProject || (n >= cmd::kFirstPlugInDocumentType && n <= cmd::kLastPlugInDocumentType)) {
        PostCommand(new ANewDocumentCommand(n));
    }
    ACommandHandler::DoMenuCommand(number);
}

void AApplication::SetUpMenus() {
    SetUndoMenuText(false, -100, "");
    EnableMenuCommand(cmd::kUndo, false);
    for (std::int32_t n : {cmd::kPresentationManagerLook, cmd::kMotifLook, cmd::kWindowsLook, cmd::kMacintoshLook,
                           cmd::kWindows95Look, cmd::kNativeLook, cmd::kQuit, cmd::kNewProject, cmd::kOpen,
                           cmd::kPlugIns}) {
        EnableMenuCommand(n, true);
    }
    // Exactly the item of the look in use carries the check mark.
    const int look = DSPLY_GetLook();
    for (const Look& l : kLooks) SetMenuCommandChecked(l.number, l.look == look);
    if (AEventHandler* owner = fMenuManager.GetOwner()) {
        owner->UpdateMenus();
    } else if (AEventHandler* window = fMenuManager.GetWindow()) {
        window->UpdateMenus();
    }

    const std::vector<std::string> types = PlugInDocumentTypes();
    const bool insert = !HasMenuCommand(cmd::kFirstPlugInDocumentType) && HasMenuCommand(cmd::kNewProject);
    constexpr std::size_t kTypeItems = cmd::kLastPlugInDocumentType - cmd::kFirstPlugInDocumentType + 1;
    for (std::size_t i = 0; i < types.size() && i < kTypeItems; ++i) {
        const auto number = static_cast<std::int32_t>(cmd::kFirstPlugInDocumentType + i);
        if (insert) {
            InsertMenuCommandAfter(number, cmd::kNewProjectAnchor, types[i], true, true, 0, 0, false);
        } else {
            EnableMenuCommand(number, true);
        }
    }
    SetMenuCommandVisible(cmd::kNewProjectAnchor, false);
    SetMenuCommandVisible(cmd::kWindowList, false);

    // The window list: every listed window as an item after 800, numbered by
    // its place among the kit's open windows.
    RemoveMenuCommandRange(cmd::kWindowList, 0, 65535);
    const int count = WIN_GetNumOpen();
    for (int i = 0; i < count; ++i) {
        const std::int32_t number = cmd::kFirstWindowItem + i;
        if (number > cmd::kLastWindowItem) break;
        kit::Window* window = WIN_GetNthOpen(i);
        AEventHandler* wrapper = WrapperOf(window);
        // Unlisted windows, windows without a wrapper, windows labelled
        // "Window" and child windows stay out of the list.
        if (window == nullptr || wrapper == nullptr || (WGT_GetFlags(window) & kit::kFlagUnlisted) != 0 ||
            WIN_GetParentWin(window) != nullptr) {
            continue;
        }
        const std::string label = WIN_GetLabel(window);
        if (label == "Window") continue;
        InsertMenuCommandAfter(number, cmd::kWindowList, label, true, true, reinterpret_cast<std::intptr_t>(window), 1,
                               wrapper == fMenuManager.GetWindow());
    }
}

ANewDocumentCommand::ANewDocumentCommand(std::int32_t number) {
    InitCommand(number, gApplication, false, true, gApplication);
}

void ANewDocumentCommand::DoIt() {
    if (gApplication != nullptr) gApplication->NewDocumentOfKind(GetCommandNumber());
}

AOpenDocCommand::AOpenDocCommand(std::int32_t number, AFile* file) : fFile(file) {
    InitCommand(number, gApplication, false, true, gApplication);
}

AOpenDocCommand::~AOpenDocCommand() { delete fFile; }

void AOpenDocCommand::DoIt() {
    AFile* file = fFile;
    fFile = nullptr;  // OpenDocument takes it over
    if (gApplication != nullptr) {
        gApplication->OpenDocument(GetCommandNumber(), file);
    } else {
        delete file;
    }
}

AQuitCommand::AQuitCommand() : AQuitCommand(cmd::kQuit) {}

AQuitCommand::AQuitCommand(std::int32_t number) {
    InitCommand(number, gApplication, false, true, gApplication);
}

void AQuitCommand::DoIt() {
    if (gApplication == nullptr) return;
    kit::CatchFrame(
        [] {
            gApplication->SetQuitting(true);
            gApplication->CloseAllWindows();
        },
        [] {
            gApplication->SetQuitting(false);
            return kit::FrameEnd::Propagate;
        });
}

ALastDocumentCommand::ALastDocumentCommand() : AQuitCommand(0) {}

// ---- mouse tracking

namespace {

// The kit calls it for each step of a track-down pass in click mode: it
// keeps the button flag and lets idle steps through.
int TrackDownProc() {
    gKeyEventSeen = 0;
    switch (EVENT_GetType()) {
        case kit::kEvIdle: return gStopTracking == 0 ? 1 : 0;
        case kit::kEvPress:
            gButtonUp = 0;
            gKeyHeld = 0;
            return 1;
        case kit::kEvRelease:
            gButtonUp = 1;
            return 1;
        case kit::kEvMove:
        case kit::kEvKeyUp:
            gKeyHeld = 0;
            return 1;
        case kit::kEvKey:
            gKeyHeld = 1;
            gKeyEventSeen = 1;
            return 1;
        default: return 0;
    }
}

}  // namespace

ATracker* AApplication::TrackMouse(ALocalPoint startPoint, ALocalPoint hysteresis, ATracker* tracker) {
    gButtonUp = 1;
    gButtonUpBefore = 1;
    gTrackerInHand = tracker;
    int openPasses = 0;
    ATracker* result = nullptr;
    auto beginPass = [&](kit::Widget* widget, bool down) {
        if (down) EVENT_TrackDownBegin(widget);
        else EVENT_TrackUpBegin(widget);
        ++openPasses;
        EVENT_CxtCurSetTrackDelay(kit::kDefaultTrackDelayMs);
    };
    auto endPass = [&](bool down) {
        if (down) EVENT_TrackDownEnd();
        else EVENT_TrackUpEnd();
        --openPasses;
    };
    auto over = [&] { return gTrackerInHand == nullptr || gTrackerInHand->IsTrackingDone() != 0; };
    // One step per event while the pass lasts and the gesture is not over.
    auto steps = [&](bool down) {
        while (gTrackerInHand != nullptr && !over() && (down ? EVENT_TrackDown() : EVENT_TrackUp())) {
            if (over()) break;
            gTrackerInHand = gTrackerInHand->ContinueTracking();
            gButtonUpBefore = gButtonUp;
        }
    };
    kit::CatchFrame(
        [&] {
            AView* view = tracker->GetTrackView();
            kit::Widget* widget = view != nullptr ? view->GetPort() : nullptr;
            gTrackerInHand = tracker->BeginTracking(startPoint, hysteresis);
            gButtonUpBefore = 1;
            gButtonUp = (EVENT_KbUserGetMods() & kit::kModButtons) == 0 ? 1 : 0;
            if (gTrackerInHand != nullptr && gTrackerInHand->IsClickMode() != 0) {
                while (!over()) {
                    beginPass(widget, true);
                    EVENT_CxtCurSetTrackDownProc(&TrackDownProc);
                    EVENT_CxtCurSetMouseMoveCmprsn(0);
                    gStopTracking = 0;
                    steps(true);
                    endPass(true);
                }
            } else {
                while (!over()) {
                    beginPass(widget, true);
                    steps(true);
                    endPass(true);
                    gButtonUpBefore = gButtonUp;
                    gButtonUp = 1;
                    if (!over()) {
                        // Between presses: the next press clears the flag.
                        beginPass(widget, false);
                        steps(false);
                        endPass(false);
                        gButtonUpBefore = gButtonUp;
                        gButtonUp = 0;
                    }
                }
            }
            if (gTrackerInHand != nullptr) result = gTrackerInHand->EndTracking();
            gTrackerInHand = nullptr;
        },
        [&] {
            while (openPasses > 0) endPass(true);
            if (ATracker* inHand = gTrackerInHand) {
                gTrackerInHand = nullptr;
                inHand->Finish();
                if (inHand->FreeOnCompletion()) {
                    ACommandHandler* context = inHand->GetContext();
                    if (context != nullptr && context->GetLastCommand() == inHand) context->ClearLastCommand();
                    delete inHand;
                }
            }
            return kit::FrameEnd::Propagate;
        });
    return result;
}
