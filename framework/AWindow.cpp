/*
 * Wraps a kit window from loading to deletion: the constructor loads it and attaches its children,
 * OpenWindow places it, Notify steers keys, activation and menu choices, and Close detaches it
 * from document and menu manager before deleting the wrapper. Whether GetDocument finds a document
 * decides where child names are recorded and who carries out a close request. A child's
 * notification enters at ChildNotify, which walks the chain built by SetChildHandler.
 * gCurrentWindow and the menu manager are shared between windows, so the destructor removes its
 * own window from both. Handlers and closing may delete the window in mid-call; copies of fLife
 * reveal that.
 */
#include "framework/AWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/AApplication.h"
#include "framework/ADocument.h"
#include "framework/AMenuManager.h"
#include "framework/AKitResources.h"
#include "kit/backend/dsply.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/WorkArea.h"
#include "kit/objects/win.h"
#include "kit/widgets/tarea.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"

// Set on kNfyCurrent, and cleared on kNfyNotCurrent and in the destructor, so that it does not
// outlive the wrapper it points to. It owns nothing.
AWindow* gCurrentWindow = nullptr;

namespace {

constexpr const char* kPlaceholders[4] = {"@1", "@2", "@3", "@4"};

// Ctrl-C: the control character itself, or the letter with Control held.
bool IsBreakKey(int character, int modifiers) {
    // The modifier test covers both forms: character 3 without the Control flag is no break key,
    // and neither is a capital 'C'.
    return (modifiers & kit::kModControl) != 0 && (character == 3 || character == 'c');
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// ---- placeholders

std::string ReplacePlaceholders(std::string text, const std::string (&values)[4]) {
    // The order of the placeholders shows in the result: with "@1-@2" and the values "@2" and "x",
    // the first pass gives "@2-@2" and the second "x-x". The match is on two characters, so "@12"
    // is read as "@1" followed by a 2.
    for (int i = 0; i < 4; ++i) {
        const std::string placeholder = kPlaceholders[i];
        // Each search goes on after the text just inserted, so a value that
        // holds its own placeholder is inserted once.
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(placeholder, from)) != std::string::npos;) {
            text.replace(at, placeholder.size(), values[i]);
            // Skips the inserted value: "@1" replaced by "a@1" goes on at position 3, after the
            // inserted text, where a search from 0 would find the same placeholder for ever.
            from = at + values[i].size();
        }
    }
    return text;
}

void SubstitutePlaceholdersIn(const std::string& name, AOIWidget* child, const std::string (&values)[4],
                              bool fields) {
    if (child == nullptr) return;
    kit::Widget* widget = child->GetKitWidget();
    // The kind of a child is told by a part of its name, not by its widget. A name that holds both
    // parts is treated as a text area.
    if (Contains(name, "*TArea") || Contains(name, "*TButton")) {
        AWindow* window = child->GetWindow();
        const std::string first = window != nullptr ? window->FirstTextOf(child) : std::string();
        const std::string text = ReplacePlaceholders(first, values);
        if (Contains(name, "*TArea")) {
            TAREA_SetLabel(widget, text);
        } else {
            TBUT_SetLabel(widget, text);
        }
    } else if (fields && Contains(name, "*TField")) {
        // A field starts from its present text, which the user may have edited. Once its
        // placeholders are replaced they are gone, so a second call with other values does not
        // change them, unlike in areas and buttons.
        SetTextFieldText(widget, ReplacePlaceholders(TED_GetStr(widget), values));
    }
}

void SetTextFieldText(kit::Widget* field, const std::string& text) {
    if (field == nullptr) return;
    if ((WGT_GetFlags(field) & kit::kFlagReady) != 0) {
        TED_SetStr(field, text);
    } else {
        TED_SetInitialText(field, text);
    }
}

// ---- construction

AWindow::AWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t, const std::string& module,
                 const std::string& resourceName)
    : fModuleName(module), fResourceName(resourceName) {
    kit::Window* window = WIN_Load(module, resourceName);
    AttachChildren(nextHandler, nullptr, window);
    fCloseEnabled = 1;
    // The flag follows the parent argument even when the kit windows are not linked below.
    // GetParentWindow can therefore answer none for a child window, and its callers test for that.
    fChildWindow = parent != nullptr ? 1 : 0;
    fClosesDocument = 0;
    // A width of 0 marks that no frame is saved; OpenWindow then works out a place itself.
    fSavedFrame.width = 0;
    fSavedFrame.height = 0;
    if (parent != nullptr && window != nullptr && parent->GetKitWindow() != nullptr) {
        WIN_AddChildWin(parent->GetKitWindow(), window, 1);
    }
}

AWindow::~AWindow() {
    // The map holds just the newest record of each name, so each chain is followed to its end. The
    // link is read before the record that holds it is deleted.
    for (AMapIter<std::string, HandlerRecord*> it(fChildHandlers); it.Next();) {
        for (HandlerRecord* record = it.Value(); record != nullptr;) {
            HandlerRecord* previous = record->previous;
            delete record;
            record = previous;
        }
    }
    if (gCurrentWindow == this) gCurrentWindow = nullptr;
    if (gMenuManager != nullptr) gMenuManager->ForgetWindow(this);
    // The document keeps the names of all its windows' children: the names
    // of this window's children must not outlive their wrappers.
    if (ADocument* document = GetDocument()) ForgetNamesInDocument(this, document);
    // The records are already deleted, and the child wrappers go with the base part, which runs
    // after this body. That order also lets the walk over the subviews above still find them
    // alive.
    fChildHandlers.RemoveAll();
    fChildren.RemoveAll();
    fVisibilityLinks.RemoveAll();
    fFirstTexts.RemoveAll();
}

// Goes down the whole tree. A view that is no widget wrapper has no name to forget but may have
// named wrappers below it, so the descent does not depend on the cast.
void AWindow::ForgetNamesInDocument(AView* view, ADocument* document) {
    for (std::int32_t i = 0; i < view->CountSubViews(); ++i) {
        AView* sub = view->GetSubView(i);
        if (auto* wrapper = dynamic_cast<AOIWidget*>(sub)) document->ForgetNamedWindow(wrapper->GetName(), wrapper);
        ForgetNamesInDocument(sub, document);
    }
}

// A next handler of another type, or none, means a window without a document, which then keeps its
// children's names in its own map.
ADocument* AWindow::GetDocument() const { return dynamic_cast<ADocument*>(fNextHandler); }

kit::Window* AWindow::GetKitWindow() { return WIN_AsWindow(fKitWidget); }

// Asks the kit for the parent at each call instead of storing it. The answer is none when there is
// no kit parent or when its wrapper is not an AWindow.
AWindow* AWindow::GetParentWindow() {
    kit::Window* window = GetKitWindow();
    kit::Window* parent = WIN_GetParentWin(window);
    return parent != nullptr ? dynamic_cast<AWindow*>(WrapperOf(parent)) : nullptr;
}

// ---- notifications

void AWindow::TakeMenuBar() {
    if (gMenuManager == nullptr) return;
    AWindow* owner = this;
    if (IsChildWindow() != 0) {
        owner = GetParentWindow();
        if (owner == nullptr) return;
    }
    // The bar, the next handler and the window all come from the same owner, so commands chosen in
    // a child window's session go to the parent's handler and not to a mix of both.
    gMenuManager->SetMenuBar(WIN_GetMenuBar(owner->GetKitWindow()), owner->GetNextHandler(), owner);
}

std::intptr_t AWindow::Notify(int code) {
    kit::Window* window = GetKitWindow();
    switch (code) {
        case kit::kNfyNavKey:
        case kit::kNfyKey: {
            // A key already marked as handled is dropped here, so it does not reach the document a
            // second time.
            if (window == nullptr || WGT_IsKeyHandled(window)) return 0;
            const int character = EVENT_KbUserGetAsciiChar();
            const int keyCode = EVENT_KbUserGetCode();
            const int modifiers = EVENT_KbUserGetMods();
            if (gBreakAllowed != 0 && IsBreakKey(character, modifiers)) {
                // Ctrl-C breaks the running command, and is nobody's key
                // even when no command runs.
                if (gCommandRunning != 0) gAbortRequested = 1;
                WGT_KeyHandled(window);
                return 0;
            }
            // The panel gets the key first, and the document is asked only if the panel left it
            // unhandled; a key typed into a widget thus does not also start a document command.
            const std::intptr_t answer = AOIPanel::Notify(code);
            if (!WGT_IsKeyHandled(window)) {
                if (ADocument* document = GetDocument()) {
                    if (document->DoKeyCommand(character, keyCode, modifiers) != 0) WGT_KeyHandled(window);
                }
            }
            // The parent is told whether or not the key was handled here; its own Notify tests the
            // handled flag of its own kit window.
            if (IsChildWindow() != 0) {
                if (AWindow* parent = GetParentWindow()) parent->Notify(code);
            }
            return answer;
        }
        case kit::kNfyActivated: {
            const std::intptr_t answer = AOIPanel::Notify(code);
            // The tool windows of another document's window go; those of a
            // window of the same document (its values windows beside its
            // main window) stay.
            const bool sameDocument = GetDocument() != nullptr && gCurrentWindow != nullptr &&
                                      gCurrentWindow->GetDocument() == GetDocument();
            // Mode 0 is modeless, so a dialog or child window that is activated leaves the other
            // window's tool windows as they are. gCurrentWindow is still the earlier window here
            // unless kNfyCurrent has already arrived, which the comparison with this covers.
            if (window != nullptr && WIN_GetMode(window) == 0 && IsChildWindow() == 0 && gCurrentWindow != nullptr &&
                gCurrentWindow != this && !sameDocument) {
                if (kit::Window* current = gCurrentWindow->GetKitWindow()) {
                    const std::vector<kit::Window*> children = WIN_GetChildWins(current);
                    for (auto child = children.rbegin(); child != children.rend(); ++child) WIN_Minimize(*child);
                }
            }
            TakeMenuBar();
            return answer;
        }
        case kit::kNfyCurrent:
            // Modal and child windows do not become the current window; while one of them is in
            // use, this test leaves the variable alone.
            if (window != nullptr && WIN_GetMode(window) == 0 && IsChildWindow() == 0) gCurrentWindow = this;
            return AOIPanel::Notify(code);
        case kit::kNfyMenuBarActive: {
            const std::intptr_t answer = AOIPanel::Notify(code);
            if (IsChildWindow() == 0) TakeMenuBar();
            return answer;
        }
        case kit::kNfyClose:
            // The request may delete this window, so nothing of it is touched afterwards and the
            // panel is not called.
            CloseRequest(1);
            return 0;
        case kit::kNfyNotCurrent:
            if (gCurrentWindow == this) gCurrentWindow = nullptr;
            return AOIPanel::Notify(code);
        case kit::kNfyMenuChosen: {
            const std::intptr_t answer = AOIPanel::Notify(code);
            // The choice was made in this window's bar, whether or not the
            // window has been activated (without a window manager none is).
            if (IsChildWindow() == 0) TakeMenuBar();
            // The bar is taken before the dispatch so that the choice is carried out for this
            // window's handler. The answer is already in a local variable, since the command may
            // do away with the window.
            if (gMenuManager != nullptr) gMenuManager->DispatchMenuBarChoice();
            return answer;
        }
        default:
            return AOIPanel::Notify(code);
    }
}

void AWindow::DoMenuCommand(std::int32_t number) {
    // Just the low 16 bits are compared: 67086 (65536 + 1550) also closes the window, while the
    // panel receives other numbers uncut.
    if ((number & 0xFFFF) == kCloseCommand) {
        // Closing is posted rather than done here, because CloseRequest can delete the window
        // while its own menu handling is still on the stack.
        PostCommand(new ACloseWindowCommand(kCloseCommand, this));
        return;
    }
    AOIPanel::DoMenuCommand(number);
}

void AWindow::SetUpMenus() {
    AOIPanel::SetUpMenus();
    EnableMenuCommand(kCloseCommand, fCloseEnabled != 0);
    if (IsChildWindow() != 0) {
        // The parent comes last, so its own fCloseEnabled is the last one passed on for the close
        // command.
        if (AWindow* parent = GetParentWindow()) parent->SetUpMenus();
    }
}

int AWindow::ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value, int kindMask) {
    HandlerRecord* const* chain = fChildHandlers.Get(childName);
    if (chain == nullptr) return 0;
    // The second press of a double click with button 1 replaces the mask instead of adding to it:
    // handlers without the double-click bit are passed over for that press.
    if (EVENT_GetType() == kit::kEvPress && EVENT_MouseUserIsClickDouble() && EVENT_MouseUserGetButton() == 1) {
        kindMask = AOIWidget::kChildDoubleClick;
    }
    // A handler may close the window; the loop stops when it is gone.
    const std::weak_ptr<void> life = fLife;
    int called = 0;
    // Runs from the newest handler to the oldest. A handler added by an action goes in front of
    // the chain and is not reached in this round.
    for (HandlerRecord* record = *chain; record != nullptr; record = record->previous) {
        if ((record->kindMask & kindMask) == 0) continue;
        called = 1;
        if (record->action) record->action(child, value);
        // Must stand before the loop step: the destructor deletes the records, so reading
        // record->previous after the window is gone would touch freed memory.
        if (life.expired()) break;
    }
    return called;
}

void AWindow::Show() {
    kit::Window* window = GetKitWindow();
    WIN_Show(window);
    WIN_PopToFront(window);
}

void AWindow::Hide() { WIN_Minimize(GetKitWindow()); }

// ---- opening, frames and modal runs

void AWindow::OpenWindow() {
    kit::Window* window = GetKitWindow();
    if (window == nullptr) return;
    if (ADocument* document = GetDocument()) {
        const std::string name = document->GetName();
        // An unnamed document leaves the title that the window already has.
        if (!name.empty()) SetTitle(name, name);
    }
    WIN_Init(window);
    const kit::Point screen = DSPLY_QueryExt();
    const int screenWidth = screen.x;
    const int screenHeight = screen.y;
    if (fSavedFrame.width != 0) {
        // Keep the saved frame on the screen: no larger than the screen, and
        // moved back in where it lies outside.
        int x = fSavedFrame.x, y = fSavedFrame.y;
        // On a screen 1280 wide, a frame of width 400 saved at x = 1200 moves to 880, and one at x
        // = -500 moves to 0. One at x = -100 stays, as part of it is still in sight.
        int width = std::min<int>(fSavedFrame.width, screenWidth);
        int height = std::min<int>(fSavedFrame.height, screenHeight);
        if (x + width < 0) x = 0;
        if (y + height < 0) y = 0;
        if (x + width > screenWidth) x = screenWidth - width;
        if (y + height > screenHeight) y = screenHeight - height;
        // The corrected frame is kept, so SavedFrame reports the place asked for here and not the
        // one stored earlier.
        fSavedFrame = AWindowFrame{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                   static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        WIN_ConfigureAbsFrame(window, x, y, width, height);
    } else {
        const kit::Rect frame = WIN_QueryAbsFrame(window);
        int x = 0, y = 0;
        AWindow* parent = IsChildWindow() != 0 ? GetParentWindow() : nullptr;
        if (parent != nullptr && parent->GetKitWindow() != nullptr) {
            // Right of the parent, centred on it vertically; left of it
            // where there is room only there; else over its right part.
            const kit::Rect parentFrame = WIN_QueryAbsFrame(parent->GetKitWindow());
            const int right = parentFrame.x + parentFrame.w;
            const int left = parentFrame.x - frame.w;
            // Example for a screen 1280 wide and a frame 400 wide: a parent at x 200, width 600,
            // gives right = 800, which fits. At x 500, width 600, right = 1100 does not fit, so
            // left = 100 is taken. At x 200, width 900, neither fits and x becomes 880.
            x = right + frame.w <= screenWidth ? right : left >= 0 ? left : screenWidth - frame.w;
            // Capped so that the bottom edge stays on the screen; a frame higher than the screen
            // would get a negative y, which the next line turns into 0, keeping the top in view.
            y = std::min(parentFrame.y + (parentFrame.h - frame.h) / 2, screenHeight - frame.h);
            if (y <= 0) y = 0;
        } else {
            x = (screenWidth - frame.w) / 2;
            y = (screenHeight - frame.h) / 2;
        }
        // Applies to computed places only; a saved frame is used where it was, even over another
        // window of the same resource.
        StepClearOfTwins(window, x, y);
        WIN_ConfigureAbsFrame(window, x, y, frame.w, frame.h);
    }
    if (IsChildWindow() != 0) {
        const AFont font("CommonResources", "fStdTitleFont");
        WGT_SetFont(window, font.Get());
    }
}

void AWindow::StepClearOfTwins(kit::Window* window, int& x, int& y) {
    // The title bar of the one below stays in sight.
    constexpr int kStep = 24;
    // The limit is needed because the work area can hold the fitted place at its edge, where a
    // twin may stand: covered would then stay true however far x and y go. At most 32 * 24 = 768
    // is added to each.
    constexpr int kMostSteps = 32;
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    const auto covered = [&] {
        // Where the window would really go: inside the work area.
        const kit::Rect place = kit::FitIntoArea(
            kit::Rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), frame.w, frame.h}, kit::WorkArea());
        for (int i = 0; i < WIN_GetNumOpen(); ++i) {
            kit::Window* other = WIN_GetNthOpen(i);
            if (other == nullptr || other == window || other->resName != window->resName) continue;
            const kit::Rect r = WIN_QueryAbsFrame(other);
            // Both distances must be below the step. A twin at (100, 100) covers (100, 100), but
            // after one step to (124, 124) the difference is 24 and the place counts as free.
            if (std::abs(r.x - place.x) < kStep && std::abs(r.y - place.y) < kStep) return true;
        }
        return false;
    };
    for (int step = 0; step < kMostSteps && covered(); ++step) {
        x += kStep;
        y += kStep;
    }
}

int AWindow::RunModal() {
    kit::Window* window = GetKitWindow();
    if (window == nullptr || WIN_GetMode(window) != 1) return 0;
    return WIN_ModalProcess(window);
}

void AWindow::BringToFront() { WIN_PopToFront(GetKitWindow()); }

int AWindow::OwnsActiveMenuBar() {
    if (gMenuManager == nullptr) return 0;
    kit::MenuBar* bar = gMenuManager->GetMenuBar();
    // A missing bar answers 0, so a window without a menu bar does not match a manager that has
    // none either.
    return bar != nullptr && bar == WIN_GetMenuBar(GetKitWindow()) ? 1 : 0;
}

void AWindow::SetStatusString(const std::string& text) {
    kit::Window* window = GetKitWindow();
    if (window != nullptr && WIN_QueryCustomFrameInfo(window).hasStatus) WIN_SetStatusStr(window, text);
}

std::string AWindow::GetStatusString() { return WIN_GetStatusStr(GetKitWindow()); }

void AWindow::DocumentRenamed(const std::string& name) { SetTitle(name, name); }

void AWindow::SetTitle(const std::string& label, const std::string& iconLabel) {
    kit::Window* window = GetKitWindow();
    WIN_SetLabel(window, label);
    WIN_SetIconLabel(window, iconLabel);
}

void AWindow::SetFrame(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
    // Only stores the frame; the kit window moves when OpenWindow next runs.
    fSavedFrame = AWindowFrame{x, y, width, height};
}

AWindowFrame AWindow::GetFrame() {
    kit::Window* window = GetKitWindow();
    // Without a kit window the last stored frame is the answer. Otherwise the call overwrites
    // fSavedFrame, so a later OpenWindow uses the frame read here.
    if (window == nullptr) return fSavedFrame;
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    if (WIN_IsMaximized(window)) {
        // Reopened as a window of 7/8 of the screen, offset by 1/16.
        const int w = frame.w, h = frame.h;
        // A maximised frame of 1280 by 1024 gives x = 80, y = 64, width 1120 and height 896, which
        // leaves an equal margin on every side.
        fSavedFrame = AWindowFrame{static_cast<std::int16_t>(w / 16), static_cast<std::int16_t>(h / 16),
                                   static_cast<std::int16_t>(w - w / 8), static_cast<std::int16_t>(h - h / 8)};
    } else {
        fSavedFrame = AWindowFrame{frame.x, frame.y, frame.w, frame.h};
    }
    return fSavedFrame;
}

// ---- closing

void AWindow::Close(int flag) {
    // Dependents are told first, while document, menus and kit window are still in place. The menu
    // bar is looked up and forgotten before the kit window that it is read from is closed.
    Changed(kClosingChange);
    if (ADocument* document = GetDocument()) document->RemoveWindow(this);
    kit::Window* window = GetKitWindow();
    if (gMenuManager != nullptr) {
        gMenuManager->ForgetMenuBar(WIN_GetMenuBar(window));
        gMenuManager->ForgetWindow(this);
    }
    if (window != nullptr) {
        if (flag != 0) {
            WIN_DefNfy(window, kit::kNfyClose);
        } else {
            WIN_SelfTerminate(window);
        }
    }
    // The wrapper must have been made with new, and a caller may not use it after this call. The
    // destructor repeats ForgetWindow for wrappers that are deleted without Close.
    delete this;
}

void AWindow::CloseRequest(int flag) {
    // The token and the kit window are copied to locals because the error function may run after
    // the wrapper is deleted; it then leaves the kit window alone and just passes the error on.
    const std::weak_ptr<void> life = fLife;
    kit::Window* window = GetKitWindow();
    kit::CatchFrame(
        [&] {
            if (ADocument* document = GetDocument()) {
                if (ClosesDocument() != 0) {
                    document->CloseAndDelete(this, flag);
                } else {
                    document->CloseWindow(this, flag);
                }
            } else {
                Close(flag);
            }
        },
        [&] {
            if (!life.expired()) WIN_PopToFront(window);
            return kit::FrameEnd::Propagate;
        });
}

// ---- children and their handlers

void AWindow::SetChildHandler(const std::string& childName, AObject* target, AChildAction action, int kindMask) {
    HandlerRecord*& head = fChildHandlers.Lookup(childName);
    // The old head becomes the new record's previous, so ChildNotify meets the newest first.
    // Nothing is replaced: registering the same action twice makes it run twice.
    head = new HandlerRecord{target, std::move(action), kindMask, head};
}

void AWindow::LinkVisibilityToButton(const std::string& childName, const std::string& buttonName) {
    AOIWidget* button = FindChild(buttonName);
    SetChildHandlerSelf(buttonName, &AWindow::ToggleLinkedChild, AOIWidget::kChildClick);
    // The key is the address of the button's wrapper, so the button must be recorded before the
    // link is made. Each button has one entry, and a later link for it replaces the child name.
    fVisibilityLinks.Lookup(reinterpret_cast<std::uintptr_t>(button)) = childName;
}

void AWindow::ToggleLinkedChild(AOIWidget* button, std::intptr_t) {
    const std::string* childName = fVisibilityLinks.Get(reinterpret_cast<std::uintptr_t>(button));
    if (childName == nullptr || button == nullptr) return;
    // The child is looked up at each click, not when linked, so it may be recorded or replaced
    // after the link is made.
    AOIWidget* child = FindChild(*childName);
    if (child == nullptr) return;
    if (TBUT_IsSelected(button->GetKitWidget()) != 0) {
        child->Show();
    } else {
        child->Hide();
    }
}

// A name goes into the document or into fChildren, not into both, and FindChild makes the same
// choice. Both depend on the next handler at the time of the call.
void AWindow::RegisterChild(const std::string& name, AOIWidget* wrapper) {
    if (ADocument* document = GetDocument()) {
        document->RegisterNamedWindow(name, wrapper);
    } else {
        fChildren.Lookup(name) = wrapper;
    }
}

AOIWidget* AWindow::FindChild(const std::string& name) {
    if (ADocument* document = GetDocument()) return document->FindNamedWindow(name);
    AOIWidget* const* wrapper = fChildren.Get(name);
    return wrapper != nullptr ? *wrapper : nullptr;
}

// Does not ask the document: for a window that has recorded its children there this answers 0,
// even for names that FindChild finds.
int AWindow::HasChild(const std::string& name) { return fChildren.Contains(name) ? 1 : 0; }

std::string AWindow::FirstTextOf(AOIWidget* child) {
    if (child == nullptr) return {};
    const auto key = reinterpret_cast<std::uintptr_t>(child);
    // The first call fixes the text, so it must come before the label is changed. With "Save @1?"
    // and the value "a", then "b", the second substitution starts again from "Save @1?" and gives
    // "Save b?".
    if (const std::string* first = fFirstTexts.Get(key)) return *first;
    kit::Widget* widget = child->GetKitWidget();
    // A child that is not a text area is read as a button, so callers must pass one of these two
    // kinds.
    const std::string text = Contains(child->GetName(), "*TArea") ? TAREA_GetLabel(widget) : TBUT_GetLabel(widget);
    fFirstTexts.Lookup(key) = text;
    return text;
}

void AWindow::SubstitutePlaceholders(const std::string& p1, const std::string& p2, const std::string& p3,
                                     const std::string& p4) {
    // With a document the names are recorded there and fChildren is not filled, so the loop below
    // would find nothing to replace.
    if (ADocument* document = GetDocument()) {
        document->ReplaceTextArguments(p1, p2, p3, p4);
        return;
    }
    const std::string values[4] = {p1, p2, p3, p4};
    for (AMapIter<std::string, AOIWidget*> it(fChildren); it.Next();) {
        SubstitutePlaceholdersIn(it.Key(), it.Value(), values, true);
    }
}

// ---- the close command

ACloseWindowCommand::ACloseWindowCommand(std::int32_t number, AWindow* window)
    : fWindow(window), fWindowLife(window != nullptr ? window->LifeToken() : std::weak_ptr<void>()) {
    InitCommand(number, gApplication, false, true, gApplication);
}

void ACloseWindowCommand::DoIt() {
    // The token is tested before the pointer is used, since the window may be deleted between
    // posting and running. A null window has an empty token, which also counts as expired.
    if (fWindow != nullptr && !fWindowLife.expired()) fWindow->CloseRequest(0);
}
