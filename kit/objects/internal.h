// Kit-internal services shared by the object, event and dialog modules.
#pragma once

#include "kit/events/event.h"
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
// Tells a widget 110 and 111 when its box moved or changed size.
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

// ---- events (events/events.cpp)

Event& CurrentEvent();
// Called when a window closes: its modal run ends with 0.
void EndModalOf(Window* window);
// Whether pointer and key input may reach this window during a modal run.
bool InputAllowed(Window* window);
// The window of the innermost modal run, or none.
Window* ModalWindow();
// Puts an event at the head of the queue (the kit's dialogs answer this way).
void PostEventFront(const Event& event);
// Queues an update event for the window unless one is queued.
void QueueUpdate(Window* window);

// ---- dialogs (dialogs/*.cpp)

// Runs an opened pop-up menu: answers the chosen item (of the menu or one of
// its submenus), or none when the menu was dismissed.
MenuItem* RunPopUp(Menu& menu);
// Forgets queued answers and records of the kit's dialogs (tests).
void ResetDialogs();

}  // namespace kit::detail
