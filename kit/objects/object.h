// The kit's object model.
//
// Every kit object has a class name, a resource name ("Ok*TButton"), a flags
// word (bit 0: ready), a pointer-sized client field, a notification
// procedure and a parent.  Widgets add a box in the parent, the box from the
// resource file, visibility, enabling, a label, a text and a value; panels
// add an ordered list of children; windows are panels with a frame on the
// screen, a mode, a status line and a menu bar.  Menus are widgets that hold
// items; a menu bar holds menus.
//
// A notification is delivered through the object's notification procedure.
// Every object starts with the kit's default procedure, which runs the
// class's own default handling (Object::DefaultNotify).  A program that
// installs its own procedure keeps the previous one and calls it for the
// default handling.
//
// The C-style functions of wgt.h, win.h and menu.h are the kit's interface
// for the program, which holds objects as handles and never reaches their
// fields; the classes are declared here so that the kit's other rooms
// (drawing, widgets, backends) can extend them.
#pragma once

#include "kit/res/res.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t w = 0;
    std::int16_t h = 0;
    bool operator==(const Rect&) const = default;
    bool Contains(Point p) const;
    bool Empty() const { return w <= 0 || h <= 0; }
};
// The smallest rectangle holding both (an empty one counts as nothing).
Rect Union(const Rect& a, const Rect& b);

// A list cell: column and row, both counted from 1 (row 0 is the title
// row).  Rows are 32-bit: a list may hold millions of them.
struct Cell {
    std::int32_t col = 0;
    std::int32_t row = 0;
    bool operator==(const Cell&) const = default;
};

class Object;
class Widget;
class Panel;
class Window;
class Menu;
class MenuBar;
class MenuItem;
// Drawing resources; kit/draw defines them.  Objects only keep pointers.
class Color;
class Font;
class Pen;
class Pattern;
class Cursor;
class Icon;

// A window's drawing surface; the drawing module derives its own.
struct Surface {
    virtual ~Surface() = default;
};

using NotifyProc = std::intptr_t (*)(Object* object, int code);

// Bits of the flags word.
inline constexpr std::uint32_t kFlagReady = 0x1;     // created and initialised
inline constexpr std::uint32_t kFlagShown = 0x2;     // window: has been shown since it was opened
inline constexpr std::uint32_t kFlagUnlisted = 0x4;  // window: left out of the program's window list
// window: a tool window of the program (the layers window): a window of its
// own to the window manager, which minimises it alone.
inline constexpr std::uint32_t kFlagToolWindow = 0x8;

// The edges of its parent a widget follows when the parent changes size.
// With both edges of a direction the widget stretches; with only the right
// (bottom) one it moves along; with the left (top) one, or neither, it stays.
inline constexpr std::uint8_t kAnchorLeft = 0x1;
inline constexpr std::uint8_t kAnchorTop = 0x2;
inline constexpr std::uint8_t kAnchorRight = 0x4;
inline constexpr std::uint8_t kAnchorBottom = 0x8;

// Class names of the kit's objects.
inline constexpr const char* kClassWindow = "window";
inline constexpr const char* kClassPanel = "panel";
inline constexpr const char* kClassWidget = "widget";
inline constexpr const char* kClassMenu = "menu";
inline constexpr const char* kClassMenuBar = "menubar";
inline constexpr const char* kClassMenuItem = "MItem";

// The data carried by the notification being delivered.  Widgets that send
// notifications with data fill the fields that their codes use.
struct NotifyRecord {
    int index = -1;              // element or item index
    std::string* text = nullptr;  // text slot to fill (combo text request)
    int* size = nullptr;          // size slot to fill
    int kind = 0;                 // creation-data kind
    std::int16_t series = 0;      // chart request
    std::int16_t point = 0;
    double* value = nullptr;
    Rect rect;                    // element rectangle
    Cell cell;                    // list cell
    int part = 0;                 // scroll-area part
    int alarmId = 0;              // widget alarm (119)
    Object* object = nullptr;     // the part or item being created (152)
};

class Object {
public:
    explicit Object(std::string className);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& ClassName() const { return className_; }

    // Delivers a notification: a handler installed for the code (see
    // WIN_SetWgtNfyHandler) runs instead of the procedure; otherwise the
    // procedure runs.
    std::intptr_t Notify(int code);
    std::intptr_t Notify(int code, const NotifyRecord& record);
    // The class's own default handling of a notification.
    virtual std::intptr_t DefaultNotify(int code);

    virtual Widget* AsWidget() { return nullptr; }

    std::string resName;   // "Ok*TButton"; empty for objects made by the program
    std::string module;    // resource module the object came from
    std::string library;   // resource library the object came from
    std::string resPath;   // "module.dialog.name"
    std::uint32_t flags = 0;
    void* client = nullptr;
    NotifyProc proc;
    std::map<int, NotifyProc> codeHandlers;
    Object* parent = nullptr;

private:
    std::string className_;
};

// A label with a keyboard mark: "&" marks the letter that the keyboard
// takes it by (drawn underlined); "&&" is an ampersand, and a "&" at the
// end stays as it is.  The text is the label without the marks; the mark
// is the marked letter's place in it (npos: none).
struct MarkedLabel {
    std::string text;
    std::size_t mark = std::string::npos;
    char Mnemonic() const { return mark < text.size() ? text[mark] : '\0'; }
};
MarkedLabel ParseMarkedLabel(const std::string& label);

// The notification procedure every object starts with: the class's default.
std::intptr_t DefaultNotifyProc(Object* object, int code);
// The record of the notification being delivered (an empty record outside
// any delivery).
const NotifyRecord& CurrentNotify();

class Widget : public Object {
public:
    explicit Widget(std::string className = kClassWidget);
    ~Widget() override;
    Widget* AsWidget() override { return this; }
    virtual Panel* AsPanel() { return nullptr; }
    virtual Window* AsWindow() { return nullptr; }

    // The window the widget lies in (itself for a window); none for a widget
    // outside every window.
    Window* GetWindow();
    // Origin of the widget in screen coordinates.
    Point AbsOrigin();
    // Visible itself and in every parent, and its window is open and not
    // minimised.
    bool IsShown();
    // Enabled itself and in every parent.
    bool IsEffectivelyEnabled();
    // Recomputes the layout of a compound widget (WGT_ProcessRecal); a plain
    // widget has none.
    virtual void Recalc() {}

    // The default handling of a widget: "drawn" (109) draws it, pointer and
    // key notifications (100 to 108) go to HandleInput.
    std::intptr_t DefaultNotify(int code) override;
    // Draws the widget's look in its port, within the port's clip.  A plain
    // widget ("widget", user-drawn) and a panel draw nothing: what lies
    // under them shows.
    virtual void Draw() {}
    // The class's own handling of a pointer or key notification; answers
    // what the notification answers (1: handled).
    virtual std::intptr_t HandleInput(int code);
    // Reads what the class keeps of its resource line beyond the common
    // attributes (a tool bar's buttons); the loader calls it once filled.
    virtual void ReadResource(const res::Node&) {}
    // A key with Alt that no widget took: a widget whose label marks that
    // letter acts as if clicked and answers true.
    virtual bool TakeMnemonic(int ch) {
        (void)ch;
        return false;
    }
    // One notch of the wheel over the widget (dx, dy: -1, 0 or 1, dy 1
    // towards the person); true when the widget used it, else its parents
    // are offered it.
    virtual bool Wheel(int dx, int dy) {
        (void)dx;
        (void)dy;
        return false;
    }

    Rect box;      // origin and size in the parent (screen frame for a window)
    Rect resBox;   // the box as written in the resource file
    // The parent's edges the widget keeps its distance to when the parent
    // changes size (kAnchor... bits; left and top unless the resource says).
    std::uint8_t anchors = kAnchorLeft | kAnchorTop;
    bool visible = true;
    bool enabled = true;
    std::string label;
    std::string text;
    std::int32_t value = 0;
    std::uint32_t style = 0;
    Color* fgColor = nullptr;
    Color* bgColor = nullptr;
    Font* font = nullptr;
    Pen* pen = nullptr;
    Pattern* pattern = nullptr;
    // The widget's drawing state and clip stack as a port (kit/draw makes it
    // on first use).
    std::shared_ptr<void> port;
};

class Panel : public Widget {
public:
    explicit Panel(std::string className = kClassPanel);
    // Frees the children deepest first, without recursing per level.
    ~Panel() override;
    Panel* AsPanel() override { return this; }

    // Appends a child; the panel owns it.
    Widget* Add(std::unique_ptr<Widget> child);
    // The first descendant (depth first, in child order) with that resource name.
    Widget* FindDescendant(const std::string& name);
    // The deepest shown descendant under a point of the panel (panel
    // coordinates), the topmost child first; none when no child is there.
    // The group forwards the pointer this way: a compound widget answers
    // the part that takes it.
    virtual Widget* WidgetAt(Point pos);

    std::vector<std::unique_ptr<Widget>> children;
};

class Window : public Panel {
public:
    Window();
    ~Window() override;
    Window* AsWindow() override { return this; }
    std::intptr_t DefaultNotify(int code) override;
    // The window's background and status line.
    void Draw() override;

    int mode = 0;            // 0 modeless, 1 modal
    bool open = false;       // in the list of open windows
    bool minimized = false;
    bool maximized = false;
    bool hasStatus = false;  // the frame has a status line
    // The person may resize (and maximise) the window, down to minSize
    // (client area and menu bar).
    bool resizable = false;
    Point minSize;
    // A pop-up (an open menu): shown without a frame above the other
    // windows; it never becomes the active window.
    bool popUp = false;
    std::string statusText;
    std::string iconLabel;
    std::unique_ptr<MenuBar> menuBar;
    Window* parentWindow = nullptr;      // set by WIN_AddChildWin
    std::vector<Window*> childWindows;
    bool hiddenByParent = false;         // minimised because its parent window was
    std::uint64_t openSerial = 0;        // order in which windows were opened
    Widget* focus = nullptr;
    Cursor* cursor = nullptr;
    bool waitCursor = false;
    Rect invalid;              // area waiting for an update, window coordinates
    std::unique_ptr<Surface> surface;
    void* native = nullptr;    // the backend's own window
};

class MenuItem : public Object {
public:
    MenuItem();
    ~MenuItem() override;

    std::uint16_t id = 0;
    std::string label;
    bool visible = true;
    bool enabled = true;
    int checkMode = 0;
    bool checked = false;
    bool separator = false;
    int sepStyle = 0;
    std::intptr_t clientData = 0;
    std::unique_ptr<Menu> submenu;
    Icon* icon = nullptr;
    Icon* uncheckedIcon = nullptr;
    Font* itemFont = nullptr;
    std::optional<res::Key> key;
    char mnemonic = 0;  // the underlined letter of the label ("&Save"); 0: none
};

class Menu : public Widget {
public:
    Menu();
    ~Menu() override;

    MenuItem* Current();
    // Inserts an item at `index` (clamped to the end) and makes it current.
    MenuItem* Insert(int index, std::unique_ptr<MenuItem> item);

    std::vector<std::unique_ptr<MenuItem>> items;
    int current = -1;       // index of the current item; -1 when none
    int chosenId = -1;      // id of the item chosen last; -1 when none
    std::string chosenLabel;
    std::intptr_t chosenData = 0;  // client value of the item chosen last
    int posMode = 0;
    Point origin;           // where the menu opens (screen)
    // The box on the screen that the menu opens from (a combo box): where
    // the menu would leave the screen it flips above or left of it.  Empty:
    // it flips about its origin.
    Rect anchor;
    std::uint16_t headId = 0;  // the number of the menu's head in a menu bar
    char mnemonic = 0;         // the underlined letter of the title ("&File"); 0: none
    bool owned = false;        // made by MENU_Create or MENU_Load: the caller terminates it
};

class MenuBar : public Widget {
public:
    MenuBar();
    ~MenuBar() override;

    std::vector<std::unique_ptr<Menu>> menus;
    int chosenId = -1;
};

// ---- widget classes
//
// Each widget class registers itself under its class name in the resource
// file ("button", "textfield" ...), from a static registrar in its own file:
//     const bool registered = kit::RegisterWidgetClassOf<TextButton>("button");
// A stand-in registration (a class that only shows an empty frame until its
// module is built) gives way to the class's own, whichever comes first.
using WidgetFactory = std::unique_ptr<Widget> (*)(const std::string& className);
bool RegisterWidgetClass(const std::string& className, WidgetFactory factory);
bool RegisterStandInClass(const std::string& className, WidgetFactory factory);
// Registers the class W, built by its default constructor.
template <class W>
bool RegisterWidgetClassOf(const std::string& className) {
    return RegisterWidgetClass(className, [](const std::string&) -> std::unique_ptr<Widget> { return std::make_unique<W>(); });
}

// Builds a widget of a kit class ("button", "listbox" ...) for the resource
// loader: the registered class, or a plain widget of that class name.
std::unique_ptr<Widget> MakeWidget(const std::string& kitClass);

// Every object that is alive, for sanity checks of the tests.
std::size_t LiveObjectCount();

}  // namespace kit
