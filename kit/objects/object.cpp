/*
 * Runs the kit's object tree: it counts live objects, delivers notifications, looks widgets up,
 * tracks which window areas wait for repainting, and builds widgets by class name. Notify prefers
 * a handler for the code, then the object's procedure; the default procedure leads to the virtual
 * DefaultNotify, and from there to drawing, input or closing. Parents own their children, and the
 * lookups climb the bare parent pointers. Events and painting are plugged in as function pointers,
 * and the events must be installed before the first widget is destroyed. The shared state sits in
 * globals without locks, so it belongs to one thread.
 */
#include "kit/objects/object.h"

#include "kit/core/keys.h"
#include "kit/objects/internal.h"
#include "kit/objects/win.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace kit {
namespace {

std::size_t gLiveObjects = 0;
std::vector<NotifyRecord> gRecords;
int gNotifyDepth = 0;

const NotifyRecord& EmptyRecord() {
    static const NotifyRecord empty;
    return empty;
}

// Keeps the notification depth and the record stack right when a
// notification ends by an exception.
struct NotifyScope {
    // A null record still counts as a delivery but pushes nothing, so CurrentNotify keeps
    // answering the record of the enclosing notification.
    explicit NotifyScope(const NotifyRecord* record) : pushed(record != nullptr) {
        ++gNotifyDepth;
        if (pushed) gRecords.push_back(*record);
    }
    ~NotifyScope() {
        --gNotifyDepth;
        if (pushed) gRecords.pop_back();
    }
    bool pushed;
};

}  // namespace

namespace detail {

int NotifyDepth() { return gNotifyDepth; }

namespace {
WindowEvents gEvents{};
WindowPainter gPainter = nullptr;
}  // namespace

void InstallWindowEvents(const WindowEvents& events) { gEvents = events; }

const WindowEvents& Events() {
    // Widget's destructor comes through here too, so tearing widgets down also needs the events
    // installed.
    assert(gEvents.queueUpdate && "the event room installs the window events");
    return gEvents;
}

void InstallWindowPainter(WindowPainter painter) { gPainter = painter; }

}  // namespace detail

// The left and top edges belong to the rectangle, the right and bottom ones do not: x 5 with w 10
// holds 5 to 14. The sums are made in int, so they do not wrap at 16 bits.
bool Rect::Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }

// Works on edges, not sizes: {0,0,10,10} and {20,5,10,10} have their far edges at 30 and 15, which
// gives {0,0,30,15}. The result is cut back to 16 bits, so the joined extent has to fit.
Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0), static_cast<std::int16_t>(x1 - x0),
            static_cast<std::int16_t>(y1 - y0)};
}

std::intptr_t DefaultNotifyProc(Object* object, int code) { return object->DefaultNotify(code); }

// "Save && &Quit" gives the text "Save & Quit" with the mark at 7, the place of the Q. Only the
// first marked letter counts; later single marks are dropped from the text without moving it, so
// "&A&B" gives "AB" and 0.
MarkedLabel ParseMarkedLabel(const std::string& label) {
    MarkedLabel marked;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            if (label[i] != '&' && marked.mark == std::string::npos) marked.mark = marked.text.size();
        }
        marked.text += label[i];
    }
    return marked;
}

// The reference points into the record stack, which a nested delivery with a record may
// reallocate. Copy what is needed before sending another notification.
const NotifyRecord& CurrentNotify() { return gRecords.empty() ? EmptyRecord() : gRecords.back(); }

Object::Object(std::string className) : proc(&DefaultNotifyProc), className_(std::move(className)) {
    ++gLiveObjects;
}

Object::~Object() { --gLiveObjects; }

std::intptr_t Object::Notify(int code) {
    NotifyScope scope(nullptr);
    // An entry with a null handler counts as none. Nothing here reads the object once the handler
    // has returned, and the scope touches only globals, so the handler may destroy the object.
    if (auto it = codeHandlers.find(code); it != codeHandlers.end() && it->second) return it->second(this, code);
    return proc ? proc(this, code) : DefaultNotify(code);
}

std::intptr_t Object::Notify(int code, const NotifyRecord& record) {
    NotifyScope scope(&record);
    if (auto it = codeHandlers.find(code); it != codeHandlers.end() && it->second) return it->second(this, code);
    return proc ? proc(this, code) : DefaultNotify(code);
}

std::intptr_t Object::DefaultNotify(int) { return 0; }

Widget::Widget(std::string className) : Object(std::move(className)) {}

// Subclasses that override this pass on the codes they do not take, as Window does, or drawing and
// input stop reaching Draw and HandleInput.
std::intptr_t Widget::DefaultNotify(int code) {
    if (code == kNfyDraw) {
        Draw();
        return 0;
    }
    if (IsInputNotify(code)) return HandleInput(code);
    return Object::DefaultNotify(code);
}

std::intptr_t Widget::HandleInput(int) { return 0; }

// Lets the event side drop its references to this widget. The derived parts are already gone at
// this point, so the pointer serves only as an identity.
Widget::~Widget() { detail::Events().forgetObject(this); }

// Objects that are not widgets are stepped over rather than ending the climb, unlike in AbsOrigin
// and IsShown.
Window* Widget::GetWindow() {
    for (Object* o = this; o; o = o->parent) {
        Widget* w = o->AsWidget();
        if (w && w->AsWindow()) return w->AsWindow();
    }
    return nullptr;
}

// Sums the boxes up to and including the window, whose box is already in screen coordinates. A
// button at (5,5) in a panel at (10,20) of a window at (100,50) gives (115,75).
Point Widget::AbsOrigin() {
    int x = 0, y = 0;
    for (Object* o = this; o; o = o->parent) {
        Widget* w = o->AsWidget();
        if (!w) break;
        x += w->box.x;
        y += w->box.y;
        if (w->AsWindow()) break;
    }
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

// The climb must reach a window to answer true, so a widget that is not yet in one is not shown.
bool Widget::IsShown() {
    for (Object* o = this; o; o = o->parent) {
        Widget* w = o->AsWidget();
        if (!w) return false;
        if (!w->visible) return false;
        if (Window* win = w->AsWindow()) return win->open && !win->minimized;
    }
    return false;
}

bool Widget::IsEffectivelyEnabled() {
    for (Object* o = this; o; o = o->parent) {
        Widget* w = o->AsWidget();
        if (!w) break;
        if (!w->enabled) return false;
        if (w->AsWindow()) break;
    }
    return true;
}

Panel::Panel(std::string className) : Widget(std::move(className)) {}

// The child must not be null. The returned pointer stays owned by the panel and is good for as
// long as the child is in it.
Widget* Panel::Add(std::unique_ptr<Widget> child) {
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

Panel::~Panel() {
    // Down the last child of each level to a panel without children, which
    // then goes; its parent keeps its place until its own last child is
    // gone.  Every child is freed while its parents are whole, as the plain
    // recursive destruction would, but with the path in a list.
    std::vector<Panel*> path{this};
    while (!path.empty()) {
        Panel* panel = path.back();
        if (panel->children.empty()) {
            path.pop_back();
            // This frees the emptied panel. Its own destructor then finds no children and ends at
            // once, so destructors do not pile up with the depth of the tree.
            if (!path.empty()) path.back()->children.pop_back();
            continue;
        }
        Panel* inner = panel->children.back()->AsPanel();
        if (inner && !inner->children.empty()) {
            path.push_back(inner);
        } else {
            panel->children.pop_back();
        }
    }
}

Widget* Panel::FindDescendant(const std::string& name) {
    // Depth first in child order, with the panels still to search in a list.
    std::vector<std::pair<Panel*, std::size_t>> path{{this, 0}};
    while (!path.empty()) {
        auto& [panel, next] = path.back();
        if (next == panel->children.size()) {
            path.pop_back();
            continue;
        }
        // The step to the next child has to come before emplace_back, which may move the list and
        // leave both references dangling.
        Widget* child = panel->children[next++].get();
        if (child->resName == name) return child;
        if (Panel* inner = child->AsPanel()) path.emplace_back(inner, 0);
    }
    return nullptr;
}

// Later children lie on top, hence the reverse order. For a child at (10,20) the point (15,30)
// becomes (5,10) inside it. A panel with nothing under the point answers itself; disabled widgets
// are found as well.
Widget* Panel::WidgetAt(Point pos) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Widget* child = it->get();
        if (!child->visible || !child->box.Contains(pos)) continue;
        if (Panel* inner = child->AsPanel()) {
            const Point local{static_cast<std::int16_t>(pos.x - child->box.x),
                              static_cast<std::int16_t>(pos.y - child->box.y)};
            if (Widget* found = inner->WidgetAt(local)) return found;
        }
        return child;
    }
    return nullptr;
}

Window::Window() : Panel(kClassWindow) {}

namespace {

// Rectangles that only share an edge do not overlap, so neighbours stay separate parts.
bool Overlap(const Rect& a, const Rect& b) {
    return !a.Empty() && !b.Empty() && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

std::unordered_map<const Window*, std::vector<Rect>>& InvalidTable() {
    static std::unordered_map<const Window*, std::vector<Rect>> table;
    return table;
}

// The window's rectangles, made to agree with its bounding box: one set
// directly stands alone.
std::vector<Rect>& PartsOf(Window* window) {
    // Creates an empty entry for a window not seen before. The reference holds until that window's
    // entry is erased.
    std::vector<Rect>& parts = InvalidTable()[window];
    Rect bounds;
    for (const Rect& part : parts) bounds = Union(bounds, part);
    if (!(bounds == window->invalid)) parts.assign(window->invalid.Empty() ? 0 : 1, window->invalid);
    return parts;
}

}  // namespace

namespace detail {

// Keeps the parts free of overlaps, so no pixel is listed twice.
void AddInvalid(Window* window, const Rect& r) {
    if (r.Empty()) return;
    std::vector<Rect>& parts = PartsOf(window);
    Rect grown = r;
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (!Overlap(*it, grown)) continue;
            grown = Union(grown, *it);
            parts.erase(it);
            merged = true;
            // Start over, since the grown rectangle may now reach parts that were passed before.
            // With {0,20,10,10} and {20,0,10,30}, adding {5,0,20,10} meets only the second; their
            // union {5,0,25,30} then meets the first, and {0,0,30,30} remains.
            break;
        }
    }
    parts.push_back(grown);
    window->invalid = Union(window->invalid, r);
    // Too many small parts collapse into their bounding box, which bounds the list at the price of
    // repainting more.
    if (parts.size() > kMaxInvalidParts) parts.assign(1, window->invalid);
}

// A part that r covers only partly stays whole. The bounding box is rebuilt from what is left,
// because PartsOf discards a list that disagrees with it.
void RemoveInvalid(Window* window, const Rect& r) {
    std::vector<Rect>& parts = PartsOf(window);
    std::erase_if(parts, [&](const Rect& part) { return Inside(part, r); });
    window->invalid = Rect{};
    for (const Rect& part : parts) window->invalid = Union(window->invalid, part);
}

std::vector<Rect> InvalidParts(Window* window) { return PartsOf(window); }

std::vector<Rect> TakeInvalid(Window* window) {
    // Has to run before the box is cleared: with an empty box PartsOf would empty the list, and
    // the update would be lost.
    std::vector<Rect> parts = std::move(PartsOf(window));
    InvalidTable().erase(window);
    window->invalid = Rect{};
    return parts;
}

}  // namespace detail

void Window::Draw() {
    if (detail::gPainter) detail::gPainter(this);
}

Window::~Window() {
    // Children and the menu bar go first, while the window is still whole.
    children.clear();
    menuBar.reset();
    InvalidTable().erase(this);
}

std::intptr_t Window::DefaultNotify(int code) {
    if (code == kNfyClose) {
        // The window may be gone after this call, so no member is touched below it.
        WIN_SelfTerminate(this);
        return 1;
    }
    return Panel::DefaultNotify(code);
}

MenuItem::MenuItem() : Object(kClassMenuItem) {}
// Defined here because freeing the submenu needs the complete Menu, which the header declares only
// after MenuItem.
MenuItem::~MenuItem() = default;

Menu::Menu() : Widget(kClassMenu) {}
Menu::~Menu() { items.clear(); }

MenuItem* Menu::Current() {
    // The index is checked at each use, as items can be removed without current being adjusted.
    if (current < 0 || current >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(current)].get();
}

MenuItem* Menu::Insert(int index, std::unique_ptr<MenuItem> item) {
    // In a menu of three items 9 becomes 3 and appends, and a negative index becomes 0 and goes to
    // the front.
    index = std::clamp(index, 0, static_cast<int>(items.size()));
    item->parent = this;
    items.insert(items.begin() + index, std::move(item));
    current = index;
    return items[static_cast<std::size_t>(index)].get();
}

MenuBar::MenuBar() : Widget(kClassMenuBar) {}
MenuBar::~MenuBar() { menus.clear(); }

namespace {

struct WidgetClass {
    WidgetFactory factory = nullptr;
    bool standIn = false;
};

// A local static, because registrars in other files run during static initialisation in no fixed
// order and the map must exist for whichever comes first.
std::map<std::string, WidgetClass>& WidgetClasses() {
    static std::map<std::string, WidgetClass> classes;
    return classes;
}

bool Register(const std::string& className, WidgetFactory factory, bool standIn) {
    assert(factory);
    WidgetClass& entry = WidgetClasses()[className];
    if (!entry.factory || (entry.standIn && !standIn)) {
        entry = {factory, standIn};
        return true;
    }
    // Two modules that own one class are a fault of the build.
    assert(standIn && "a widget class is registered twice");
    return false;
}

std::unique_ptr<Widget> MakePanel(const std::string& className) { return std::make_unique<Panel>(className); }

[[maybe_unused]] const bool gPanelRegistered = RegisterWidgetClass(kClassPanel, &MakePanel);

}  // namespace

bool RegisterWidgetClass(const std::string& className, WidgetFactory factory) {
    return Register(className, factory, false);
}

bool RegisterStandInClass(const std::string& className, WidgetFactory factory) {
    return Register(className, factory, true);
}

std::unique_ptr<Widget> MakeWidget(const std::string& kitClass) {
    const auto& classes = WidgetClasses();
    if (auto it = classes.find(kitClass); it != classes.end()) {
        std::unique_ptr<Widget> widget = it->second.factory(kitClass);
        // A factory has to build an object that carries the name it was registered under.
        assert(widget && widget->ClassName() == kitClass);
        return widget;
    }
    return std::make_unique<Widget>(kitClass);
}

std::size_t LiveObjectCount() { return gLiveObjects; }

}  // namespace kit
