// The pointer held by an open pop-up menu on X11.  While a menu is open the
// pointer is grabbed for its window: a press on another program's window,
// or on the desktop, comes to the program instead of going there, and
// closes the menu as a press outside it does.  The grab leaves the
// program's own windows their input (owner events): only what happens
// outside them is reported to the menu's window, at its place there.
#pragma once

#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace kit {

// Grabs the pointer for the window; false when it is no X11 window or the
// server refuses (another program holds the pointer).
bool GrabPointerFor(SDL_Window* window);
void ReleasePointer(SDL_Window* window);

// A pointer event outside the grabbing window, in its coordinates, as the X
// server reported it (SDL keeps its pointer inside its windows and would
// place it at the window's edge).
struct OutsidePointer {
    enum class Kind { Press, Release, Move };
    Kind kind = Kind::Move;
    int button = 0;  // X button number (1 left, 2 middle, 3 right)
    int x = 0, y = 0;
};

// The event of a system message when it is a pointer event of the window
// that lies outside it.
std::optional<OutsidePointer> PointerOutside(const SDL_SysWMmsg* message, SDL_Window* window);
// Where the X server has the pointer now: in the window's coordinates
// (beyond its edges too) and on the screen; none when it is no X11 window or
// the pointer is on another screen.
struct PointerPlace {
    int x = 0, y = 0;
    int screenX = 0, screenY = 0;
};
std::optional<PointerPlace> PointerNow(SDL_Window* window);

}  // namespace kit
