// Services of the object room for the other rooms of the kit (not for the
// program).
#pragma once

#include "kit/objects/object.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit::detail {

// ---- windows (objects/win.cpp)

// Takes ownership of a window built by the loader or by the kit's dialogs.
Window* AdoptWindow(std::unique_ptr<Window> window);
// Open windows in stacking order (last = topmost).
const std::vector<Window*>& OpenWindows();
// The serial number of the window opened last.
std::uint64_t LastOpenSerial();
// Frees the windows closed since the last call, when no notification is
// being delivered.
void FlushDisposed();
// Closes and frees every window, menu and widget the kit holds (tests, exit).
void DisposeAll();
// Calls `fn` for the object and everything it holds (children, menu bar,
// menus, items, submenus), parents first.
void ForEachObject(Object* root, const std::function<void(Object*)>& fn);
// The display made the window the person's active window: it becomes the
// topmost of the kit's open windows (no request goes back to the display).
// Ignored for a window that takes no input now (a modal run elsewhere).
void ActivatedByDisplay(Window* window);
// The area of a window waiting for an update: Window::invalid bounds it,
// and it is made of a few rectangles, each drawn alone (a scrolled-in strip
// and a scroll bar far from it are not drawn as the box around both).
// Adds a rectangle; overlapping rectangles merge, and beyond
// kMaxInvalidParts the area becomes its bounding box.
void AddInvalid(Window* window, const Rect& r);
// Takes out the rectangles that lie inside r.
void RemoveInvalid(Window* window, const Rect& r);
// The rectangles; a bounding box set directly is the one there is.
std::vector<Rect> InvalidParts(Window* window);
// Empties the area and answers its rectangles.
std::vector<Rect> TakeInvalid(Window* window);
inline constexpr std::size_t kMaxInvalidParts = 8;
// Height of the menu bar drawn across the top of the window's frame, above
// its client area: kMenuBarHeight for a window with a menu bar of its own
// that holds a menu, 0 otherwise.  The window's box is its client area; its
// frame on the screen (WIN_QueryAbsFrame) adds the bar.
int MenuBarHeight(const Window* window);
// Sets a window's client area (screen coordinates), telling the display and
// the window (110, 111) what changed.
void SetClientBox(Window* window, const Rect& box);
// The person resized the window on the display (its frame, menu bar
// included, is now that size): the kit's box follows, the children follow
// their anchors and the whole window is drawn again.  Nothing goes back to
// the display.
void ResizedByDisplay(Window* window, int frameWidth, int frameHeight);
// Tells a widget 110 and 111 when its box moved or changed size; a panel's
// children first follow the edges they are anchored to.
void GeometryChanged(Widget* w, const Rect& old);
// Depth of notifications being delivered.
int NotifyDepth();
// Clears the focus of the window whose focus the widget is (the widget is
// going); no walk up its parents, which would make disposing deep panels
// quadratic.
void ForgetFocus(Widget* w);

// ---- building from resources (objects/ResLoader.cpp)

std::unique_ptr<Window> BuildWindow(const res::Resource& resource);
std::unique_ptr<Menu> BuildPopUpMenu(const res::Resource& resource);

// ---- what the object room asks of the rooms above it
//
// The event room and the drawing room install these from static
// registrars; the object room calls them when windows and widgets change,
// and so never includes the rooms above it.  (The display backend that
// windows open on is the interface of Backend.h, in this room.)
struct WindowEvents {
    void (*queueUpdate)(Window* window);   // an update event for the window, unless one is queued
    bool (*inputAllowed)(Window* window);  // whether pointer and key input may reach the window now
    void (*endModalOf)(Window* window);    // the window closed: its modal run ends with 0
    void (*forgetObject)(Object* object);  // the object goes: the event loop forgets it
    Point (*pointerLocation)();            // the pointer of the current event, on the screen
    bool (*tracking)();                    // a track pass runs
    int (*modalDepth)();                   // modal runs that are going on
};
void InstallWindowEvents(const WindowEvents& events);
const WindowEvents& Events();
// Draws a window's own look (its background and status line).
using WindowPainter = void (*)(Window* window);
void InstallWindowPainter(WindowPainter painter);

// Finds an icon of the resource file for the items of the menus built from
// it; none when missing.  The drawing room installs it.  The kit keeps every
// icon it loads for the program's lifetime, so the items borrow theirs.
using IconFinder = Icon* (*)(const std::string& module, const std::string& name);
void InstallIconFinder(IconFinder finder);

// ---- menu bars

// Chooses the item with that number of a bar whose menu was told 158 when it
// opened: when the item is visible and enabled (its submenu heads too), the
// bar's chosen number is set and its window told 194.  Answers whether it
// was chosen.
bool ChooseOpenedItem(MenuBar* bar, int id);

// ---- pop-up menus

// Runs an opened pop-up menu: answers the chosen item (of the menu or one of
// its submenus), or none when the menu was dismissed.  The runner comes from
// the dialogs room, which installs it when the program starts; without one
// every pop-up menu is dismissed.
using PopUpRunner = MenuItem* (*)(Menu& menu);
void InstallPopUpRunner(PopUpRunner runner);
MenuItem* RunPopUp(Menu& menu);

}  // namespace kit::detail
