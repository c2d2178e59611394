// WIN_ windows.
//
// A window is loaded from the resource file with all its children.  Open
// windows are kept in stacking order; the last one is the topmost.  The
// active window is the topmost open window that is not minimised; when it
// changes, the old one is told 193 and the new one 117 and 118.
#pragma once

#include "kit/objects/object.h"

#include <functional>
#include <string>
#include <vector>

// Builds a window or dialog with all its children and its menu bar; none when
// the resource is missing or is not a window.
kit::Window* WIN_Load(const std::string& module, const std::string& name);
// Prepares a loaded window for opening: every object of it becomes ready and
// is told 0 (parents before children).  WIN_Show does it when not done yet.
void WIN_Init(kit::Window* window);
// Opens the window when it is not open, shows it when minimised, raises it.
void WIN_Show(kit::Window* window);
void WIN_PopToFront(kit::Window* window);
// Hides the window (it stays open); its child windows are hidden with it.
void WIN_Minimize(kit::Window* window);
bool WIN_IsMinimized(kit::Window* window);
bool WIN_IsOpen(kit::Window* window);

kit::Window* WIN_GetActiveWin();
int WIN_GetNumOpen();
// Open window `index` in stacking order (n-1 is the topmost); none outside.
kit::Window* WIN_GetNthOpen(int index);

// Asks the window to close: it is told 171.  Answers 1 when it has closed,
// 0 when its close handling kept it open (an error raised by that handling
// also answers 0).
int WIN_TerminateGetStatus(kit::Window* window);
// Closes the window from the program (its child windows first).  The window
// object stays valid until the next event is processed.
void WIN_SelfTerminate(kit::Window* window);
// Default handling of a window's notification; 171 closes the window.
std::intptr_t WIN_DefNfy(kit::Window* window, int code);

// The procedure run by an "About" request of the display.
void WIN_SetAboutProc(void (*proc)());
void (*WIN_GetAboutProc())();

// Makes `child` a child window of `parent`: it is hidden and shown with it
// and closed before it.  The third argument is kept for the callers' form.
void WIN_AddChildWin(kit::Window* parent, kit::Window* child, int link);
// The window that `window` is a child window of; none for a top-level one.
kit::Window* WIN_GetParentWin(kit::Window* window);
// The child windows of `window`, in the order they were added.
std::vector<kit::Window*> WIN_GetChildWins(kit::Window* window);
// The backend's own window of `window` for plug-ins (the SDL window); none
// headless or before the window is shown.
void* MSW_WgtGetWWindow(kit::Window* window);
// The widget as a window; none when it is not a window.
kit::Window* WIN_AsWindow(kit::Widget* widget);

// 0 modeless, 1 modal.
int WIN_GetMode(kit::Window* window);
void WIN_SetMode(kit::Window* window, int mode);
// Runs a nested loop until WIN_ModalReturn ends it and answers the value.
// A modeless window answers 0 at once.  The window is shown first; it is
// not closed at the end.  While it runs, other windows take no input.
int WIN_ModalProcess(kit::Window* window);
// The same, calling `eachPass` after every event the run dispatches (a
// plug-in keeps its host alive so).
int WIN_ModalProcess(kit::Window* window, const std::function<void()>& eachPass);
// Ends the innermost modal run with the value; with a window, that window's
// run (the innermost run when the window has none).
void WIN_ModalReturn(int value);
void WIN_ModalReturn(kit::Window* window, int value);
// Depth of nested modal runs.
int WIN_GetModalDepth();

struct WIN_CustomFrameInfo {
    bool hasStatus = false;
};
WIN_CustomFrameInfo WIN_QueryCustomFrameInfo(kit::Window* window);
void WIN_SetStatusStr(kit::Window* window, const std::string& text);
std::string WIN_GetStatusStr(kit::Window* window);
void WIN_SetLabel(kit::Window* window, const std::string& label);
std::string WIN_GetLabel(kit::Window* window);
void WIN_SetIconLabel(kit::Window* window, const std::string& label);
std::string WIN_GetIconLabel(kit::Window* window);

// Frame in screen coordinates.  A window with a menu bar of its own shows
// the bar across the top of its frame, above the client area, as a title
// bar: the frame holds the bar, while the window's box (WGT_GetBox) and the
// resource box are the client area, and child boxes and pointer positions
// are in client coordinates.
void WIN_ConfigureAbsFrame(kit::Window* window, int x, int y, int width, int height);
kit::Rect WIN_QueryAbsFrame(kit::Window* window);
bool WIN_IsMaximized(kit::Window* window);
void WIN_SetMaximized(kit::Window* window, bool maximized);
// Moves the window to the box's origin keeping its size.
void WIN_SetBox(kit::Window* window, const kit::Rect& box);
void WIN_Configure(kit::Window* window, int x, int y);

kit::MenuBar* WIN_GetMenuBar(kit::Window* window);

// Installs a handler for one notification code of one object.  It runs
// instead of the object's notification procedure for that code; it reaches
// the procedure (and so the default handling) through WGT_CallNfyProc.
// A null handler removes it.
void WIN_SetWgtNfyHandler(kit::Object* object, int code, kit::NotifyProc handler);

// The open window (topmost first) whose resource name is `name`; none when absent.
kit::Window* WIN_FindOpen(const std::string& name);
