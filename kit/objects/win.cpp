// Windows: loading, the list of open windows in stacking order, the active
// window, frames, labels, child windows and closing.
#include "kit/objects/win.h"

#include "kit/objects/Backend.h"
#include "kit/objects/WorkArea.h"
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/wgt.h"

#include <algorithm>

namespace kit::detail {
namespace {

// A window belongs either to `windows` or to `disposed`; `open` and `active` only borrow pointers.
// WIN_SelfTerminate takes a window out of `open` before it moves the object to `disposed`.
struct WindowState {
    std::vector<std::unique_ptr<Window>> windows;   // every window not yet closed
    std::vector<std::unique_ptr<Window>> disposed;  // closed, freed by FlushDisposed
    std::vector<Window*> open;                      // stacking order, last = topmost
    Window* active = nullptr;
    bool updatingActive = false;
    bool activeAgain = false;
    void (*aboutProc)() = nullptr;
    std::uint64_t openSerial = 0;
};

// Never destroyed: a window left at exit must not outlive the event state.
WindowState& WS() {
    static auto* state = new WindowState;
    return *state;
}

// Compares addresses without following `w`, so it can be asked about a window that has been closed
// meanwhile. A window waiting in `disposed` counts as not live.
bool IsLive(Window* w) {
    for (const auto& p : WS().windows)
        if (p.get() == w) return true;
    return false;
}

// Minimised and pop-up windows are passed over: with A, a minimised B and a pop-up P open in that
// order, the answer is A. Opening a pop-up therefore leaves the active window as it is.
Window* Topmost() {
    const auto& open = WS().open;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (!(*it)->minimized && !(*it)->popUp) return *it;
    return nullptr;
}

// Tells the windows about a change of the active window: 117 to the new one,
// 193 to the old one (when it is still open), then 118 to the new one.
void UpdateActive() {
    WindowState& ws = WS();
    // A notification sent below may show, raise or close windows and come back here. The inner
    // call only leaves a mark, and the outer loop then makes another pass, so one change is told
    // to the end before the next begins.
    if (ws.updatingActive) {
        ws.activeAgain = true;
        return;
    }
    ws.updatingActive = true;
    // Clears the flag even when a notification procedure throws; if it stayed set, every later
    // change of the active window would be ignored.
    struct Reset {
        ~Reset() { WS().updatingActive = false; }
    } reset;
    do {
        ws.activeAgain = false;
        Window* top = Topmost();
        if (top == ws.active) break;
        Window* old = ws.active;
        ws.active = top;
        if (top) top->Notify(kNfyActivated);
        // The 117 handler may have closed the old window, so IsLive comes before any access to it.
        if (old && IsLive(old) && old->open) old->Notify(kNfyNotCurrent);
        // `active` no longer equals `top` when a handler closed the new window, as
        // WIN_SelfTerminate clears it; 118 is then left out.
        if (top && ws.active == top && IsLive(top)) top->Notify(kNfyCurrent);
    } while (ws.activeAgain);
}

// Changes the order only. The callers run UpdateActive afterwards to tell the windows.
void Raise(Window* w) {
    auto& open = WS().open;
    auto it = std::find(open.begin(), open.end(), w);
    if (it == open.end()) return;
    open.erase(it);
    open.push_back(w);
    CurrentBackend().RaiseWindow(*w);
}

}  // namespace

// Puts the window last in the stacking order without calling the backend's RaiseWindow, unlike
// Raise. A window that is closed, minimised, a pop-up or barred from input is left where it is.
void ActivatedByDisplay(Window* window) {
    auto& open = WS().open;
    if (!window || !IsLive(window) || !window->open || window->minimized || window->popUp ||
        !Events().inputAllowed(window))
        return;
    if (!open.empty() && open.back() == window) return;
    std::erase(open, window);
    open.push_back(window);
    UpdateActive();
}

// A menu bar without menus takes no height, so the frame and the client area are then the same.
int MenuBarHeight(const Window* window) {
    return window && window->menuBar && !window->menuBar->menus.empty() ? kMenuBarHeight : 0;
}

// The new box is stored before the backend and the widgets hear of it, so handlers already read
// the new geometry. An equal box ends the call without notifications, and a plain move does not
// invalidate the contents.
void SetClientBox(Window* window, const Rect& box) {
    const Rect old = window->box;
    window->box = box;
    if (old == window->box) return;
    CurrentBackend().MoveResizeWindow(*window);
    GeometryChanged(window, old);
    if (old.w != box.w || old.h != box.h) WGT_Inval(window, nullptr);
}

// Takes the size of the whole frame and keeps the client part: a frame lower than the menu bar
// gives height 0. The backend is not called back, and the position stays as it was.
void ResizedByDisplay(Window* window, int frameWidth, int frameHeight) {
    if (!window || !IsLive(window)) return;
    const Rect old = window->box;
    const int top = MenuBarHeight(window);
    window->box.w = static_cast<std::int16_t>(std::clamp(frameWidth, 0, 32767));
    window->box.h = static_cast<std::int16_t>(std::clamp(frameHeight - top, 0, 32767));
    if (old == window->box) return;
    GeometryChanged(window, old);
    WGT_Inval(window, nullptr);
}

namespace {

std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// One direction of a child's box after its parent grew by `grow`: both
// edges anchored stretch it, only the far edge moves it.
void FollowEdges(std::int16_t& pos, std::int16_t& size, int grow, bool nearEdge, bool farEdge) {
    // A child without the far anchor keeps its place and size. For a child at 10 with size 50 and
    // a parent that grew by 30, both anchors give size 80, and the far one alone gives position
    // 40. A shrinking parent takes the size down to 0 at the least.
    if (!farEdge || grow == 0) return;
    if (nearEdge) {
        size = Clamp16(std::max(0, size + grow));
    } else {
        pos = Clamp16(pos + grow);
    }
}

// The children of a panel that changed size follow the edges they are
// anchored to.
void LayOutChildren(Panel* panel, const Rect& old) {
    const int dw = panel->box.w - old.w;
    const int dh = panel->box.h - old.h;
    for (const auto& child : panel->children) {
        const std::uint8_t a = child->anchors;
        Rect box = child->box;
        FollowEdges(box.x, box.w, dw, (a & kAnchorLeft) != 0, (a & kAnchorRight) != 0);
        FollowEdges(box.y, box.h, dh, (a & kAnchorTop) != 0, (a & kAnchorBottom) != 0);
        if (!(box == child->box)) WGT_SetBox(child.get(), box);
    }
}

}  // namespace

// `w->box` must already hold the new box. Children are laid out before the widget's own
// notifications, so a handler for the new size finds them in their new places. A move alone leaves
// the child boxes untouched.
void GeometryChanged(Widget* w, const Rect& old) {
    const bool resized = old.w != w->box.w || old.h != w->box.h;
    if (resized)
        if (Panel* panel = w->AsPanel()) LayOutChildren(panel, old);
    if (old.x != w->box.x || old.y != w->box.y) w->Notify(kNfyMoved);
    if (resized) w->Notify(kNfyResized);
}

// Takes ownership and makes the window live. The returned pointer stays good when the list grows,
// because only the owning pointers move, not the window.
Window* AdoptWindow(std::unique_ptr<Window> window) {
    WS().windows.push_back(std::move(window));
    return WS().windows.back().get();
}

// This is the list itself, not a copy: showing, raising or closing a window changes it, so a loop
// that can cause this needs its own copy.
const std::vector<Window*>& OpenWindows() { return WS().open; }

std::uint64_t LastOpenSerial() { return WS().openSerial; }

// `fn` runs before the children of its object are collected, while pointers to other objects are
// already waiting in `pending`; it must not destroy objects of the tree.
void ForEachObject(Object* root, const std::function<void(Object*)>& fn) {
    // Depth first, parents before children and children in order, with the
    // objects still to visit in a list (panels nest as deep as a file says).
    std::vector<Object*> pending{root};
    std::vector<Object*> held;
    while (!pending.empty()) {
        Object* object = pending.back();
        pending.pop_back();
        if (!object) continue;
        fn(object);
        held.clear();
        if (auto* w = object->AsWidget()) {
            if (Panel* p = w->AsPanel())
                for (auto& child : p->children) held.push_back(child.get());
            if (Window* win = w->AsWindow()) held.push_back(win->menuBar.get());
            if (auto* bar = dynamic_cast<MenuBar*>(w))
                for (auto& menu : bar->menus) held.push_back(menu.get());
            if (auto* menu = dynamic_cast<Menu*>(w))
                for (auto& item : menu->items) held.push_back(item.get());
        } else if (auto* item = dynamic_cast<MenuItem*>(object)) {
            held.push_back(item->submenu.get());
        }
        // Pushed in reverse, so the first child is popped next: for children A and B the list ends
        // in B, A, and everything below A is visited before B. Null entries, such as an absent
        // menu bar or submenu, are skipped when popped.
        pending.insert(pending.end(), held.rbegin(), held.rend());
    }
}

// Closed windows are searched too, since they exist until FlushDisposed frees them.
void ForgetFocus(Widget* w) {
    for (auto* list : {&WS().windows, &WS().disposed})
        for (const std::unique_ptr<Window>& window : *list)
            if (window && window->focus == w) window->focus = nullptr;
}

// Waits while a notification, a modal run or mouse tracking is under way, because the code running
// there may still use a window that was closed in the meantime.
void FlushDisposed() {
    if (NotifyDepth() > 0 || Events().modalDepth() > 0 || Events().tracking()) return;
    // Freeing may close nothing further, but take the list first all the same.
    auto disposed = std::move(WS().disposed);
    WS().disposed.clear();
    disposed.clear();
}

// Closes the windows from the newest back, each call moving at least one out of `windows`. Unlike
// FlushDisposed it frees them without waiting, so no notification or modal run may still be using
// a window.
void DisposeAll() {
    WindowState& ws = WS();
    while (!ws.windows.empty()) WIN_SelfTerminate(ws.windows.back().get());
    ws.active = nullptr;
    ws.aboutProc = nullptr;
    auto disposed = std::move(ws.disposed);
    ws.disposed.clear();
    disposed.clear();
}

}  // namespace kit::detail

using kit::Window;
using namespace kit::detail;

Window* WIN_Load(const std::string& module, const std::string& name) {
    const kit::res::Resource* r = kit::res::Find(module, name);
    if (!r) return nullptr;
    const std::string& kind = r->node.kind;
    if (kind != "window" && kind != "dialog" && kind != "alert") return nullptr;
    return AdoptWindow(BuildWindow(*r));
}

void WIN_Init(Window* window) {
    if (!window || (window->flags & kit::kFlagReady)) return;
    std::vector<kit::Object*> objects;
    // The objects are listed before the first notification, so those that a handler adds during
    // the loop are not told here.
    ForEachObject(window, [&](kit::Object* o) { objects.push_back(o); });
    for (kit::Object* o : objects) {
        // The window comes first in the list and is marked before its handler runs, so a WIN_Show
        // from that handler does not start the preparation again. Menu items get the flag but no
        // notification.
        o->flags |= kit::kFlagReady;
        if (dynamic_cast<kit::MenuItem*>(o)) continue;
        o->Notify(kit::kNfyCreated);
    }
}

void WIN_Show(Window* window) {
    if (!window || !IsLive(window)) return;
    WIN_Init(window);
    kit::Backend& backend = kit::CurrentBackend();
    if (!window->open) {
        window->open = true;
        window->minimized = false;
        // Counts openings only; showing a minimised window again keeps its number.
        window->openSerial = ++WS().openSerial;
        WS().open.push_back(window);
        backend.OpenWindow(*window);
    } else {
        if (window->minimized) {
            window->minimized = false;
            backend.ShowWindow(*window, true);
        }
        Raise(window);
    }
    window->flags |= kit::kFlagShown;
    // Works on a copy, because handlers run by the inner call may change the list. Only children
    // that WIN_Minimize hid together with the parent come back. They are raised after it and so
    // end up above it.
    for (Window* child : std::vector<Window*>(window->childWindows)) {
        if (child->hiddenByParent) {
            child->hiddenByParent = false;
            WIN_Show(child);
        }
    }
    WGT_Inval(window, nullptr);
    UpdateActive();
}

// Does not open a closed window, unlike WIN_Show. A minimised one goes through WIN_Show so that
// its child windows return too.
void WIN_PopToFront(Window* window) {
    if (!window || !window->open) return;
    if (window->minimized) {
        WIN_Show(window);
        return;
    }
    Raise(window);
    UpdateActive();
}

void WIN_Minimize(Window* window) {
    if (!window || !window->open || window->minimized) return;
    window->minimized = true;
    kit::CurrentBackend().ShowWindow(*window, false);
    for (Window* child : std::vector<Window*>(window->childWindows)) {
        if (child->open && !child->minimized) {
            WIN_Minimize(child);
            // Marked only here, so a child that was already minimised by itself stays so when the
            // parent is shown again.
            child->hiddenByParent = true;
        }
    }
    UpdateActive();
}

bool WIN_IsMinimized(Window* window) { return window && window->minimized; }
bool WIN_IsOpen(Window* window) { return window && window->open; }

Window* WIN_GetActiveWin() { return WS().active; }

int WIN_GetNumOpen() { return static_cast<int>(WS().open.size()); }

// Minimised and pop-up windows count as well, so the last index need not be the active window.
Window* WIN_GetNthOpen(int index) {
    const auto& open = WS().open;
    if (index < 0 || index >= static_cast<int>(open.size())) return nullptr;
    return open[static_cast<std::size_t>(index)];
}

int WIN_TerminateGetStatus(Window* window) {
    if (!window || !IsLive(window)) return 1;
    kit::CatchFrame([window] { window->Notify(kit::kNfyClose); });
    // The answer depends on whether the window is still live, not on what the handler returned. A
    // null or already closed window counts as closed.
    return IsLive(window) ? 0 : 1;
}

void WIN_SelfTerminate(Window* window) {
    WindowState& ws = WS();
    if (!window || !IsLive(window)) return;
    // A copy is needed, since each child removes itself from the parent's list while it closes.
    for (Window* child : std::vector<Window*>(window->childWindows)) WIN_SelfTerminate(child);
    if (Window* parent = window->parentWindow) {
        std::erase(parent->childWindows, window);
        window->parentWindow = nullptr;
    }
    if (window->open) {
        std::erase(ws.open, window);
        window->open = false;
        kit::CurrentBackend().CloseWindow(*window);
    }
    window->flags &= ~kit::kFlagShown;
    Events().endModalOf(window);
    // The event state drops its pointers to every object of the window while the whole tree still
    // exists.
    ForEachObject(window, [](kit::Object* o) { Events().forgetObject(o); });
    auto it = std::find_if(ws.windows.begin(), ws.windows.end(),
                           [&](const std::unique_ptr<Window>& p) { return p.get() == window; });
    // Only ownership moves; the object itself stays in place until FlushDisposed, so callers
    // further up the stack can still reach it.
    ws.disposed.push_back(std::move(*it));
    ws.windows.erase(it);
    // With `active` cleared, UpdateActive sees no old window and sends no 193 to the closed one.
    if (ws.active == window) ws.active = nullptr;
    UpdateActive();
}

// The qualified call runs the window class's own handling even when a derived class overrides it.
std::intptr_t WIN_DefNfy(Window* window, int code) { return window ? window->Window::DefaultNotify(code) : 0; }

void WIN_SetAboutProc(void (*proc)()) { WS().aboutProc = proc; }
void (*WIN_GetAboutProc())() { return WS().aboutProc; }

Window* WIN_GetParentWin(Window* window) { return window ? window->parentWindow : nullptr; }

void* MSW_WgtGetWWindow(Window* window) { return window ? window->native : nullptr; }

std::vector<Window*> WIN_GetChildWins(Window* window) { return window ? window->childWindows : std::vector<Window*>{}; }

Window* WIN_AsWindow(kit::Widget* widget) { return widget ? widget->AsWindow() : nullptr; }

// The child leaves its former parent first, so it is in one list at a time; adding it again to the
// same parent moves it to the end. The links must not form a ring, because showing, minimising and
// closing recurse through them.
void WIN_AddChildWin(Window* parent, Window* child, int) {
    if (!parent || !child || parent == child) return;
    if (Window* old = child->parentWindow) std::erase(old->childWindows, child);
    child->parentWindow = parent;
    parent->childWindows.push_back(child);
}

int WIN_GetMode(Window* window) { return window ? window->mode : 0; }
void WIN_SetMode(Window* window, int mode) {
    if (window) window->mode = mode ? 1 : 0;
}

WIN_CustomFrameInfo WIN_QueryCustomFrameInfo(Window* window) {
    WIN_CustomFrameInfo info;
    if (window) info.hasStatus = window->hasStatus;
    return info;
}

// The text is kept even for a window without a status line; only one that has it is redrawn.
void WIN_SetStatusStr(Window* window, const std::string& text) {
    if (!window || window->statusText == text) return;
    window->statusText = text;
    if (window->hasStatus) WGT_Inval(window, nullptr);
}

std::string WIN_GetStatusStr(Window* window) { return window ? window->statusText : std::string(); }

void WIN_SetLabel(Window* window, const std::string& label) {
    if (!window) return;
    window->label = label;
    kit::CurrentBackend().SetWindowTitle(*window);
}

std::string WIN_GetLabel(Window* window) { return window ? window->label : std::string(); }

void WIN_SetIconLabel(Window* window, const std::string& label) {
    if (window) window->iconLabel = label;
}

std::string WIN_GetIconLabel(Window* window) { return window ? window->iconLabel : std::string(); }

void WIN_ConfigureAbsFrame(Window* window, int x, int y, int width, int height) {
    if (!window) return;
    // The frame holds the menu bar above the client area.
    const int top = MenuBarHeight(window);
    const kit::Rect area = kit::WorkArea();
    if (window->resizable) {
        // The least size is applied first and the work area last: a width of 500 with a minimum of
        // 800 in an area 640 wide becomes 800, then 640. An area without size sets no limit.
        width = std::max<int>(width, window->minSize.x);
        height = std::max<int>(height, window->minSize.y);
        // A window that a person may resize is never made larger than the
        // work area (a big one on a small or scaled screen): its smallest
        // size gives way to the screen.
        if (area.w > 0) width = std::min<int>(width, area.w);
        if (area.h > 0) height = std::min<int>(height, area.h);
    }
    // Every frame given here is one the program chose (a person's moves and
    // resizes come from the display): it lies wholly in the work area.
    const kit::Rect placed = kit::FitIntoArea(
        kit::Rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(width),
                  static_cast<std::int16_t>(height)},
        area);
    x = placed.x;
    y = placed.y;
    // With a bar 20 high, a frame at y 100 with height 300 gives a client box at y 120 with height
    // 280. WIN_QueryAbsFrame reverses this.
    SetClientBox(window, {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top),
                          static_cast<std::int16_t>(std::max(width, 0)),
                          static_cast<std::int16_t>(std::max(height - top, 0))});
}

kit::Rect WIN_QueryAbsFrame(Window* window) {
    if (!window) return {};
    const int top = MenuBarHeight(window);
    const kit::Rect& box = window->box;
    return {box.x, static_cast<std::int16_t>(box.y - top), box.w, static_cast<std::int16_t>(box.h + top)};
}

bool WIN_IsMaximized(Window* window) { return window && window->maximized; }
void WIN_SetMaximized(Window* window, bool maximized) {
    if (window) window->maximized = maximized;
}

// The origin is taken as that of the frame, so under a menu bar the client area starts lower than
// `box.y`. The size in `box` is not used.
void WIN_SetBox(Window* window, const kit::Rect& box) { WIN_Configure(window, box.x, box.y); }

void WIN_Configure(Window* window, int x, int y) {
    if (!window) return;
    const kit::Rect frame = WIN_QueryAbsFrame(window);
    WIN_ConfigureAbsFrame(window, x, y, frame.w, frame.h);
}

kit::MenuBar* WIN_GetMenuBar(Window* window) { return window ? window->menuBar.get() : nullptr; }

void WIN_SetWgtNfyHandler(kit::Object* object, int code, kit::NotifyProc handler) {
    if (!object) return;
    if (handler) {
        object->codeHandlers[code] = handler;
    } else {
        object->codeHandlers.erase(code);
    }
}

// Minimised and pop-up windows are found too. When several share the name, the one highest in the
// stacking order wins.
Window* WIN_FindOpen(const std::string& name) {
    const auto& open = WS().open;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->resName == name) return *it;
    return nullptr;
}
