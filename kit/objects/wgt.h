// WGT_ widgets and PANEL_ panels.
//
// The functions that take a kit::Object* work on every kit object (widgets,
// panels, windows, menus, menu bars, menu items).
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>

// ---- any object

const std::string& WGT_GetClassName(kit::Object* object);
const std::string& WGT_GetResName(kit::Object* object);
// "module.dialog.name" (at most 100 characters); "" for objects the program made.
std::string WGT_GetResPath(kit::Object* object);
// Name of the resource library the object came from ("" when none).
const std::string& WGT_GetLibName(kit::Object* object);
void* WGT_GetClientData(kit::Object* object);
void WGT_SetClientData(kit::Object* object, void* data);
kit::NotifyProc WGT_GetNfyProc(kit::Object* object);
void WGT_SetNfyProc(kit::Object* object, kit::NotifyProc proc);
// Delivers a notification (a code handler first, else the procedure).
std::intptr_t WGT_Notify(kit::Object* object, int code);
// Calls the object's notification procedure, bypassing code handlers.
std::intptr_t WGT_CallNfyProc(kit::Object* object, int code);
// The class's own default handling of a notification.
std::intptr_t WGT_DefNfy(kit::Object* object, int code);
std::uint32_t WGT_GetFlags(kit::Object* object);
void WGT_SetFlags(kit::Object* object, std::uint32_t flags);
kit::Object* WGT_GetParent(kit::Object* object);

// ---- widgets

// A hidden widget outside every window that carries a font and colours.
kit::Widget* WGT_Create();
// Disposes a widget that the program created (WGT_Create) and that no panel holds.
void WGT_Terminate(kit::Widget* w);

kit::Rect WGT_GetBox(kit::Widget* w);
// Moves and sizes the widget (notifications 110 and 111 follow a change).
void WGT_SetBox(kit::Widget* w, const kit::Rect& box);
kit::Rect WGT_GetResBox(kit::Widget* w);
// Moves the widget's origin to (x, y) in its parent.
void WGT_Configure(kit::Widget* w, int x, int y);
kit::Window* WGT_GetWindow(kit::Widget* w);
void WGT_ConvertWgtToAbs(kit::Widget* w, kit::Point& point);
void WGT_ConvertWgtToAbs(kit::Widget* w, kit::Rect& rect);
void WGT_ConvertAbsToWgt(kit::Widget* w, kit::Point& point);
void WGT_ConvertAbsToWgt(kit::Widget* w, kit::Rect& rect);

bool WGT_IsEnabled(kit::Widget* w);
void WGT_Enable(kit::Widget* w);
void WGT_Disable(kit::Widget* w);
void WGT_SetEnabled(kit::Widget* w, bool enabled);
bool WGT_IsVisible(kit::Widget* w);
void WGT_SetVisible(kit::Widget* w);
void WGT_SetInvisible(kit::Widget* w);
// Visible in every parent and in an open window that is not minimised (the
// "displayed" state bit).
bool WGT_IsShown(kit::Widget* w);

std::string WGT_GetLabel(kit::Widget* w);
void WGT_SetLabel(kit::Widget* w, const std::string& label);
std::string WGT_GetText(kit::Widget* w);
void WGT_SetText(kit::Widget* w, const std::string& text);
std::int32_t WGT_GetValue(kit::Widget* w);
void WGT_SetValue(kit::Widget* w, std::int32_t value);
std::uint32_t WGT_GetStyle(kit::Widget* w);

void WGT_SetFgColor(kit::Widget* w, kit::Color* color);
void WGT_SetBgColor(kit::Widget* w, kit::Color* color);
void WGT_SetFont(kit::Widget* w, kit::Font* font);
void WGT_SetPen(kit::Widget* w, kit::Pen* pen);
kit::Color* WGT_GetFgColor(kit::Widget* w);
kit::Color* WGT_GetBgColor(kit::Widget* w);
kit::Font* WGT_GetFont(kit::Widget* w);
kit::Pen* WGT_GetPen(kit::Widget* w);

// Recomputes the widget's layout (compound widgets) and invalidates it.
void WGT_ProcessRecal(kit::Widget* w);

// Invalidates a rectangle of the widget (none: the whole widget); an update
// event for its window follows.
void WGT_Inval(kit::Widget* w, const kit::Rect* rect);

// Keyboard focus within the widget's window.  WGT_GainFocus notifies 114;
// WGT_StealFocus takes the focus silently.  WGT_HasFocus with flag 1 also
// asks that the window be the active window.
void WGT_GainFocus(kit::Widget* w);
void WGT_StealFocus(kit::Widget* w);
bool WGT_HasFocus(kit::Widget* w, int flag);
kit::Widget* WGT_GetFocus(kit::Window* window);

// Handled flags of the current event.  A handled key goes no further.
void WGT_FocusHandled(kit::Widget* w);
void WGT_KeyHandled(kit::Widget* w);
bool WGT_IsKeyHandled(kit::Widget* w);
void WGT_MouseHandled(kit::Widget* w);
bool WGT_IsMouseHandled(kit::Widget* w);
void WGT_CursorHandled(kit::Widget* w);
bool WGT_IsCursorHandled(kit::Widget* w);

// Pointer position of the current event in the widget's coordinates.
kit::Point WGT_QueryUserEventLoc(kit::Widget* w);

// Cursor of the widget's window.  The wait cursor stays until the next
// cursor change; calling again refreshes it.
void WGT_UseWaitCursor(kit::Widget* w);
void WGT_UseCursor(kit::Widget* w, kit::Cursor* cursor);
kit::Cursor* WGT_GetCursor(kit::Widget* w);
bool WGT_IsWaitCursor(kit::Widget* w);

// One-shot alarm on the kit clock, delivered as notification 119 with the
// alarm id in the notification record.  Starting an alarm id again restarts it.
void WGT_StartAlarm(kit::Widget* w, int id, int milliseconds);
void WGT_StopAlarm(kit::Widget* w, int id);

// ---- panels (a widget that is not a panel has no children)

void PANEL_AddWgt(kit::Widget* panel, kit::Widget* w);
void PANEL_SetBox(kit::Widget* panel, const kit::Rect& box);
int PANEL_GetNumChildren(kit::Widget* panel);
kit::Widget* PANEL_GetNthChild(kit::Widget* panel, int index);
// The first descendant with that resource name, depth first; none when absent.
kit::Widget* PANEL_FindChild(kit::Widget* panel, const std::string& resName);
