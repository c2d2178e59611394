// Services of the event room for the other rooms of the kit (not for the
// program).
#pragma once

#include "kit/events/event.h"

namespace kit::detail {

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

// What runs the menus of the windows' menu bars: it sees every pointer and
// key event before it is dispatched and answers whether it took it (a press
// on a bar, and everything while a menu is open).  The widget room installs
// it; without one the bars take no pointer input.
using MenuInput = bool (*)(const Event& event);
void InstallMenuInput(MenuInput input);
// Takes every pointer and key event of a window in help mode (help.h);
// answers whether it took it.
bool TakeHelpInput(const Event& event);
// A window that goes leaves help mode.
void ForgetHelpMode(Object* object);
// The number of the item of the menu (or of its submenus) whose key
// equivalent is that key; -1 when none.
int FindKeyEquivalent(Menu* menu, int code, int ch, int mods);

}  // namespace kit::detail
