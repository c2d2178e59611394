// Key codes, modifier bits, event types and notification codes of the kit.
#pragma once

namespace kit {

// Key codes of key events (EVENT_KbUserGetCode).
enum KeyCode : int {
    kKeyNone = 0,
    kKeyChar = 1,       // a character key; the character comes with it
    kKeyEscape = 3,
    kKeyBackspace = 4,
    kKeyDelete = 5,
    kKeyTab = 7,
    kKeyEnter = 8,      // keypad Enter
    kKeyReturn = 10,
    kKeyLeft = 19,
    kKeyRight = 20,
    kKeyUp = 21,
    kKeyDown = 22,
    kKeyHome = 23,
    kKeyEnd = 24,
    kKeyPageUp = 25,
    kKeyPageDown = 26,
    kKeyCtrlReturn = 34,  // a further confirming key of dialogs
    kKeyF10 = 40,         // walks the menu bar by keyboard
    kKeyAlt = 41,         // Alt pressed and released alone: walks the menu bar
};

// The modifier word (EVENT_KbUserGetMods).
enum Modifier : int {
    kModButton1 = 0x01,  // left button down
    kModButton2 = 0x02,  // middle button down
    kModButton3 = 0x04,  // right button down
    kModButtons = 0x07,
    kModShift = 0x08,
    kModControl = 0x10,
    kModAlt = 0x20,
    kModSuper = 0x40,
    kModKeys = 0x78,
};

// Event types (EVENT_GetType).
enum EventType : int {
    kEvIdle = 0,
    kEvPress = 5,
    kEvRelease = 6,
    kEvMove = 7,
    kEvKey = 9,
    kEvKeyUp = 10,
    kEvUpdate = 11,   // a window asks to be drawn
    kEvClose = 12,    // the close box of a window
    kEvQuit = 13,     // the user asks the program to end (calls the main-loop exit procedure)
    kEvWheel = 14,    // one notch of the wheel over a window; the button gives the
                      // way: 4 up, 5 down, 6 left, 7 right
};

// The ways of a wheel notch (the button of a wheel event).
inline constexpr int kWheelUp = 4;
inline constexpr int kWheelDown = 5;
inline constexpr int kWheelLeft = 6;
inline constexpr int kWheelRight = 7;

// Notification codes that the kit itself sends.
enum NotifyCode : int {
    kNfyCreated = 0,
    kNfyEnter = 100,       // the pointer came over the widget
    kNfyCursor = 101,      // the pointer moved over the widget: set the cursor
    kNfyMouseOver = 102,   // the pointer moved over the widget
    kNfyLeave = 103,       // the pointer left the widget
    kNfyPress = 104,       // a button was pressed over the widget
    kNfyNavKey = 106,      // a key that is not a character (sent before 108)
    kNfyKey = 108,         // a key
    kNfyDraw = 109,        // the widget was drawn (update)
    kNfyMoved = 110,       // origin changed
    kNfyResized = 111,     // size changed
    kNfyFocus = 114,       // the widget took the keyboard focus
    kNfyActivated = 117,   // the window became the active window
    kNfyCurrent = 118,     // the window became the current window
    kNfyAlarm = 119,       // a widget alarm came due
    kNfyButtonActivate = 150,  // a text button was clicked (pressed and released over it)
    kNfyTextEdited = 210,  // a text field: the person changed its text
    kNfyMenuPlace = 152,   // a pop-up menu is about to be placed
    kNfyMenuOpen = 158,    // a menu of a menu bar is about to open
    kNfyMenuBarActive = 170,
    kNfyClose = 171,       // the close box was clicked
    kNfyNotCurrent = 193,  // the window is no longer current
    kNfyMenuChosen = 194,  // an item of the window's menu bar was chosen
};

// Whether a notification tells of the pointer or of a key (100 to 108): the
// input that a widget class handles itself.
inline constexpr bool IsInputNotify(int code) { return code >= kNfyEnter && code <= kNfyKey; }

}  // namespace kit
