// The SDL2 side of the display backend: real windows that show surfaces,
// real pointer and keyboard input, the clipboard and the beep.
//
// SDL may not change the numeric locale the program sees: every SDL call
// that could (start-up, window creation, event polling) runs under a guard
// that puts LC_NUMERIC back as it was.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/backend/XBell.h"
#include "kit/draw/Geometry.h"
#include "kit/draw/curs.h"

namespace kit {

// One input event as SDL reported it, in the kit's terms.
struct SdlInput {
    enum class Kind {
        Press, Release, Move, Wheel, Key, KeyUp, Expose, Close, Quit, Activate, Deactivate, Moved, Resized,
        Maximized, Restored
    };
    Kind kind = Kind::Move;
    std::uint32_t window = 0;  // SDL window id; 0 for Quit
    int x = 0, y = 0;          // pointer in the window; for Moved the window's new place, for
                               // Resized its new size
    int button = 0;            // 1 left, 2 middle, 3 right; a wheel notch: 4 up, 5 down, 6 left, 7 right
    bool doubleClick = false;
    int mods = 0;              // modifier word: buttons 0x01-0x04, Shift 0x08, Control 0x10, Alt 0x20, Super 0x40
    int keyCode = 0;           // kit key code (1: a character key)
    int ch = 0;                // the character of key code 1
    std::uint32_t time = 0;    // SDL milliseconds
};

// What a window is to the window manager.
struct WindowRole {
    enum class Kind { Normal, Dialog, PopUp };
    Kind kind = Kind::Normal;
    bool modal = false;
    std::uint32_t owner = 0;  // the window a dialog belongs to; 0 for none
    // The person may resize and maximise it, down to the minimum size.
    bool resizable = false;
    int minWidth = 0, minHeight = 0;
};

class SdlDisplay {
public:
    // Starts SDL's video; false (with the reason in Error()) when no
    // display can be reached.
    bool Start();
    void Stop();
    bool IsStarted() const { return started_; }
    const std::string& Error() const { return error_; }

    // Windows are named by SDL's window id; 0 when one cannot be made.  A
    // pop-up (a menu) has no frame, stays above the others and is left out
    // of the task bar; the window manager neither moves nor focuses it.  A
    // dialog is transient for its owner, which the window manager keeps it
    // above; a modal one also holds the owner's input.  A shown window that
    // is no pop-up takes the keyboard, with or without a window manager.
    std::uint32_t OpenWindow(const std::string& title, const Rect& frame, bool visible, const WindowRole& role = {});
    // Raises the window and gives it the keyboard.
    void Focus(std::uint32_t id);
    void CloseWindow(std::uint32_t id);
    void ShowWindow(std::uint32_t id, bool visible);
    void RaiseWindow(std::uint32_t id);
    void SetFrame(std::uint32_t id, const Rect& frame);
    Rect GetFrame(std::uint32_t id) const;
    void SetTitle(std::uint32_t id, const std::string& title);
    // Copies the surface into the window and shows it.
    void Present(std::uint32_t id, cairo_surface_t* surface);
    void SetCursor(const Cursor* cursor);
    // The native window (SDL_Window*), for plug-ins.
    void* NativeWindow(std::uint32_t id) const;
    // An open pop-up holds the pointer: presses anywhere on the screen come
    // to it (outside it: at their place in its coordinates, beyond its size)
    // until it lets go or closes.  Nothing happens where the display has no
    // such grab.
    void GrabPointer(std::uint32_t id);
    void ReleasePointer();
    std::uint32_t PointerHolder() const { return grabbed_; }

    // Every input that waits; with waitMs > 0 waits up to that long for the
    // first one.
    std::vector<SdlInput> Poll(int waitMs);

    Rect ScreenBounds() const;
    std::string ClipboardText() const;
    void SetClipboardText(const std::string& text);
    void Beep();

private:
    bool started_ = false;
    std::string error_;
    XBell bell_;
    int windows_ = 0;         // SDL windows open
    // The X connection (Display*) that SDL's windows are on, once one is
    // open; null on other video drivers.  Waits for input watch it.
    void* xConnection_ = nullptr;
    void* cursor_ = nullptr;  // the SDL_Cursor in use
    int buttons_ = 0;         // buttons held, as modifier bits
    bool altAlone_ = false;   // Alt is down and nothing else was pressed since
    // The character that the last key press with Control or Alt made
    // itself: X11 may bring it again as text input, which must not act twice.
    int keyMadeChar_ = 0;
    std::uint32_t grabbed_ = 0;  // the window that holds the pointer
    // SDL's own reports of pointer events outside the grabbing window, which
    // are given from the X events instead: one each to pass over.
    int skipPresses_ = 0, skipReleases_ = 0;
    // Where on the screen the last move given while the pointer is grabbed
    // put it: SDL reports one place more than once (at each crossing, and
    // when the grab passes to another window).
    std::optional<Point> heldMoveAt_;
    // Where each hidden window lay while it was shown: a window manager may
    // move a window it lets go of, and the window comes back there.
    std::unordered_map<std::uint32_t, Point> hiddenAt_;
};

// Maps an SDL key (SDL_Keycode) and SDL modifier state to a kit key code and
// character: {code, character}.  Code 0: a key that is no kit key, or one
// whose character comes with the text input that follows.
struct KitKey {
    int code = 0;
    int ch = 0;
    bool operator==(const KitKey&) const = default;
};
KitKey MapSdlKey(std::int32_t sym, std::uint16_t sdlMods);
int MapSdlMods(std::uint16_t sdlMods);

}  // namespace kit
