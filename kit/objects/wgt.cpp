// WGT_ and PANEL_ functions of the object model (the event-related ones live
// with the events).
#include "kit/objects/wgt.h"

#include "kit/core/keys.h"
#include "kit/objects/internal.h"
#include "kit/objects/win.h"

namespace {

// Getters that return a reference need a string that outlives the call when the handle is null.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// Values beyond 16 bits wrap instead of being clamped: 40000 becomes -25536.
std::int16_t Cut(int v) { return static_cast<std::int16_t>(v); }

}  // namespace

using kit::Object;
using kit::Widget;

// As in the rest of these functions, a null handle gets a neutral answer instead of a crash. The
// reference is to the object's own field and ends with the object.
const std::string& WGT_GetClassName(Object* object) { return object ? object->ClassName() : Empty(); }
const std::string& WGT_GetResName(Object* object) { return object ? object->resName : Empty(); }
std::string WGT_GetResPath(Object* object) { return object ? object->resPath : std::string(); }
const std::string& WGT_GetLibName(Object* object) { return object ? object->library : Empty(); }
void* WGT_GetClientData(Object* object) { return object ? object->client : nullptr; }
void WGT_SetClientData(Object* object, void* data) {
    if (object) object->client = data;
}
kit::NotifyProc WGT_GetNfyProc(Object* object) { return object ? object->proc : nullptr; }
// A null procedure puts the kit's default back, so the object goes on handling its notifications.
void WGT_SetNfyProc(Object* object, kit::NotifyProc proc) {
    if (object) object->proc = proc ? proc : &kit::DefaultNotifyProc;
}
std::intptr_t WGT_Notify(Object* object, int code) { return object ? object->Notify(code) : 0; }
// Goes straight to the procedure, past the handlers installed for single codes. Such a handler can
// pass its code on this way, whereas Notify would enter it again. No record is pushed, so
// CurrentNotify still answers the one being delivered.
std::intptr_t WGT_CallNfyProc(Object* object, int code) {
    if (!object) return 0;
    return object->proc ? object->proc(object, code) : object->DefaultNotify(code);
}
// Skips both the code handlers and the procedure. A program's own procedure can end here without
// calling itself.
std::intptr_t WGT_DefNfy(Object* object, int code) { return object ? object->DefaultNotify(code) : 0; }
std::uint32_t WGT_GetFlags(Object* object) { return object ? object->flags : 0; }
void WGT_SetFlags(Object* object, std::uint32_t flags) {
    if (object) object->flags = flags;
}
Object* WGT_GetParent(Object* object) { return object ? object->parent : nullptr; }

// The caller owns the widget until PANEL_AddWgt takes it. It starts hidden and already carries the
// ready flag, so adding it to a panel sends no created notification.
Widget* WGT_Create() {
    auto* w = new Widget(kit::kClassWidget);
    w->visible = false;
    w->flags |= kit::kFlagReady;
    return w;
}

void WGT_Terminate(Widget* w) {
    // A widget with a parent is owned by that parent, and deleting it here would free it twice;
    // the call then does nothing.
    if (w && !w->parent) delete w;
}

kit::Rect WGT_GetBox(Widget* w) { return w ? w->box : kit::Rect{}; }

void WGT_SetBox(Widget* w, const kit::Rect& box) {
    if (!w) return;
    if (kit::Window* win = w->AsWindow()) {
        kit::detail::SetClientBox(win, box);  // a window's box is its client area
        return;
    }
    const kit::Rect old = w->box;
    if (old == box) return;
    const kit::Rect whole{0, 0, old.w, old.h};
    // Has to come before the new box is stored, because WGT_Inval works out the place from the
    // current one. A 20 by 20 button moved from (10,10) to (50,10) in its window thus marks both
    // places.
    WGT_Inval(w, &whole);  // where it was
    w->box = box;
    WGT_Inval(w, nullptr);
    // Told last, with the old box, when the widget already has its new one.
    kit::detail::GeometryChanged(w, old);
}

kit::Rect WGT_GetResBox(Widget* w) { return w ? w->resBox : kit::Rect{}; }

// Moves the widget and keeps its size; the repainting and the special case of windows come from
// WGT_SetBox.
void WGT_Configure(Widget* w, int x, int y) {
    if (!w) return;
    kit::Rect box = w->box;
    box.x = Cut(x);
    box.y = Cut(y);
    WGT_SetBox(w, box);
}

kit::Window* WGT_GetWindow(Widget* w) { return w ? w->GetWindow() : nullptr; }

// A null widget leaves the point as it is, which makes its coordinates count as screen
// coordinates.
void WGT_ConvertWgtToAbs(Widget* w, kit::Point& point) {
    if (!w) return;
    const kit::Point o = w->AbsOrigin();
    point.x = Cut(point.x + o.x);
    point.y = Cut(point.y + o.y);
}

// Only the origin is converted; nothing is scaled, so width and height stay.
void WGT_ConvertWgtToAbs(Widget* w, kit::Rect& rect) {
    kit::Point p{rect.x, rect.y};
    WGT_ConvertWgtToAbs(w, p);
    rect.x = p.x;
    rect.y = p.y;
}

void WGT_ConvertAbsToWgt(Widget* w, kit::Point& point) {
    if (!w) return;
    const kit::Point o = w->AbsOrigin();
    point.x = Cut(point.x - o.x);
    point.y = Cut(point.y - o.y);
}

void WGT_ConvertAbsToWgt(Widget* w, kit::Rect& rect) {
    kit::Point p{rect.x, rect.y};
    WGT_ConvertAbsToWgt(w, p);
    rect.x = p.x;
    rect.y = p.y;
}

bool WGT_IsEnabled(Widget* w) { return w && w->enabled; }
void WGT_Enable(Widget* w) { WGT_SetEnabled(w, true); }
void WGT_Disable(Widget* w) { WGT_SetEnabled(w, false); }
void WGT_SetEnabled(Widget* w, bool enabled) {
    // Setting the state it already has costs no repaint. The setters for label, text and value
    // follow the same rule.
    if (!w || w->enabled == enabled) return;
    w->enabled = enabled;
    WGT_Inval(w, nullptr);
}

bool WGT_IsVisible(Widget* w) { return w && w->visible; }

void WGT_SetVisible(Widget* w) {
    if (!w || w->visible) return;
    w->visible = true;
    WGT_Inval(w, nullptr);
}

void WGT_SetInvisible(Widget* w) {
    if (!w || !w->visible) return;
    WGT_Inval(w, nullptr);  // the area it covered
    w->visible = false;
    // Climbs from the focused widget, so hiding a panel also takes the focus from a widget deep
    // inside it. No notification is sent for the loss.
    if (kit::Window* win = w->GetWindow()) {
        // The focus does not stay on a hidden widget.
        for (kit::Object* o = win->focus; o; o = o->parent)
            if (o == w) win->focus = nullptr;
    }
}

bool WGT_IsShown(Widget* w) { return w && w->IsShown(); }

std::string WGT_GetLabel(Widget* w) { return w ? w->label : std::string(); }
void WGT_SetLabel(Widget* w, const std::string& label) {
    if (!w || w->label == label) return;
    w->label = label;
    WGT_Inval(w, nullptr);
}
std::string WGT_GetText(Widget* w) { return w ? w->text : std::string(); }
void WGT_SetText(Widget* w, const std::string& text) {
    if (!w || w->text == text) return;
    w->text = text;
    WGT_Inval(w, nullptr);
}
std::int32_t WGT_GetValue(Widget* w) { return w ? w->value : 0; }
void WGT_SetValue(Widget* w, std::int32_t value) {
    if (!w || w->value == value) return;
    w->value = value;
    WGT_Inval(w, nullptr);
}
std::uint32_t WGT_GetStyle(Widget* w) { return w ? w->style : 0; }

// The widget keeps a bare pointer and does not own the resource. This setter and those for
// background, font and pen mark nothing for repainting; call WGT_Inval where the change should
// show.
void WGT_SetFgColor(Widget* w, kit::Color* color) {
    if (w) w->fgColor = color;
}
void WGT_SetBgColor(Widget* w, kit::Color* color) {
    if (w) w->bgColor = color;
}
void WGT_SetFont(Widget* w, kit::Font* font) {
    if (w) w->font = font;
}
void WGT_SetPen(Widget* w, kit::Pen* pen) {
    if (w) w->pen = pen;
}
kit::Color* WGT_GetFgColor(Widget* w) { return w ? w->fgColor : nullptr; }
kit::Color* WGT_GetBgColor(Widget* w) { return w ? w->bgColor : nullptr; }
kit::Font* WGT_GetFont(Widget* w) { return w ? w->font : nullptr; }
kit::Pen* WGT_GetPen(Widget* w) { return w ? w->pen : nullptr; }

// The layout comes first, so the area marked afterwards has the size the widget ends up with.
void WGT_ProcessRecal(Widget* w) {
    if (!w) return;
    w->Recalc();
    WGT_Inval(w, nullptr);
}

// Marks an area in the widget's own coordinates for repainting, or the whole widget when rect is
// null. It only records the area and queues an update; nothing is drawn during the call. Without
// an open window it does nothing.
void WGT_Inval(Widget* w, const kit::Rect* rect) {
    if (!w) return;
    kit::Window* win = w->GetWindow();
    if (!win || !win->open) return;
    kit::Rect area = rect ? *rect : kit::Rect{0, 0, w->box.w, w->box.h};
    // The way to window coordinates leads over the screen. In a window at (100,50), a rectangle at
    // (2,3) in a button at (10,20) is at (112,73) on the screen and (12,23) in the window. A
    // window's own area needs no conversion.
    if (w != win) {
        kit::Point o{area.x, area.y};
        WGT_ConvertWgtToAbs(w, o);
        WGT_ConvertAbsToWgt(win, o);
        area.x = o.x;
        area.y = o.y;
    }
    kit::detail::AddInvalid(win, area);
    kit::detail::Events().queueUpdate(win);
}

void WGT_GainFocus(Widget* w) {
    if (!w) return;
    kit::Window* win = w->GetWindow();
    if (!win || win->focus == w) return;
    // Both widgets look different with and without the focus.
    if (win->focus) WGT_Inval(win->focus, nullptr);
    // Set before the notification, so a handler that asks for the focus already sees the new
    // widget. The widget that loses it is repainted but not notified.
    win->focus = w;
    WGT_Inval(w, nullptr);
    w->Notify(kit::kNfyFocus);
}

// Moves the focus silently: unlike WGT_GainFocus it repaints neither widget and sends no
// notification.
void WGT_StealFocus(Widget* w) {
    if (!w) return;
    if (kit::Window* win = w->GetWindow()) win->focus = w;
}

// Each window remembers its own focus. Flag 0 asks only whether w is the one in its window;
// another value also requires that window to be the active one.
bool WGT_HasFocus(Widget* w, int flag) {
    if (!w) return false;
    kit::Window* win = w->GetWindow();
    if (!win || win->focus != w) return false;
    return flag == 0 || WIN_GetActiveWin() == win;
}

Widget* WGT_GetFocus(kit::Window* window) { return window ? window->focus : nullptr; }

// With a null widget the location comes back unconverted.
kit::Point WGT_QueryUserEventLoc(Widget* w) {
    kit::Point p = kit::detail::Events().pointerLocation();
    WGT_ConvertAbsToWgt(w, p);
    return p;
}

// The wait cursor is a flag on the window beside its ordinary cursor, so that one is kept and
// WGT_GetCursor still answers it. WGT_UseCursor ends the waiting, even when given null.
void WGT_UseWaitCursor(Widget* w) {
    if (kit::Window* win = w ? w->GetWindow() : nullptr) win->waitCursor = true;
}

void WGT_UseCursor(Widget* w, kit::Cursor* cursor) {
    if (kit::Window* win = w ? w->GetWindow() : nullptr) {
        win->cursor = cursor;
        win->waitCursor = false;
    }
}

kit::Cursor* WGT_GetCursor(Widget* w) {
    kit::Window* win = w ? w->GetWindow() : nullptr;
    return win ? win->cursor : nullptr;
}

bool WGT_IsWaitCursor(Widget* w) {
    kit::Window* win = w ? w->GetWindow() : nullptr;
    return win && win->waitCursor;
}

// On success the panel takes ownership of w. A null or non-panel target, a widget that already has
// a parent, the panel itself and windows are refused without notice, and w then still belongs to
// the caller.
void PANEL_AddWgt(Widget* panel, Widget* w) {
    kit::Panel* p = panel ? panel->AsPanel() : nullptr;
    if (!p || !w || w->parent || w == panel || w->AsWindow()) return;
    p->Add(std::unique_ptr<Widget>(w));
    // A widget without a module of its own takes module and library from the panel, so both
    // describe the same origin.
    if (w->module.empty()) {
        w->module = panel->module;
        w->library = panel->library;
    }
    kit::Window* win = w->GetWindow();
    // Only a widget that joins a ready window and is not ready itself is announced here.
    if (win && (win->flags & kit::kFlagReady) && !(w->flags & kit::kFlagReady)) {
        std::vector<Object*> objects;
        // Gathered before the first notification, because a handler may add widgets and so change
        // the tree during the walk.
        kit::detail::ForEachObject(w, [&](Object* o) { objects.push_back(o); });
        for (Object* o : objects) {
            // Set before the notification, so the handler already finds the object ready.
            o->flags |= kit::kFlagReady;
            o->Notify(kit::kNfyCreated);
        }
    }
    WGT_Inval(w, nullptr);
}

void PANEL_SetBox(Widget* panel, const kit::Rect& box) { WGT_SetBox(panel, box); }

// Counts direct children only; a target that is not a panel has none.
int PANEL_GetNumChildren(Widget* panel) {
    kit::Panel* p = panel ? panel->AsPanel() : nullptr;
    return p ? static_cast<int>(p->children.size()) : 0;
}

Widget* PANEL_GetNthChild(Widget* panel, int index) {
    kit::Panel* p = panel ? panel->AsPanel() : nullptr;
    if (!p || index < 0 || index >= static_cast<int>(p->children.size())) return nullptr;
    return p->children[static_cast<std::size_t>(index)].get();
}

// Searches the whole tree below the panel, not just its direct children, and does not test the
// panel itself.
Widget* PANEL_FindChild(Widget* panel, const std::string& resName) {
    kit::Panel* p = panel ? panel->AsPanel() : nullptr;
    return p ? p->FindDescendant(resName) : nullptr;
}
