#include "kit/backend/SdlDisplay.h"

#include "kit/backend/DisplayWorkArea.h"
#include "kit/backend/XBell.h"
#include "kit/backend/XErrors.h"
#include "kit/backend/XEventWait.h"
#include "kit/backend/XMapWait.h"
#include "kit/backend/XPointerGrab.h"
#include "kit/backend/XWindowHints.h"
#include "kit/objects/WorkArea.h"

#include <cairo.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <optional>

namespace kit {
namespace {

// A window manager may place a window's frame, title bar and all, where the
// window asked its own area to be: the window would then lie a title bar
// away from its place.  Once mapped, the window looks where it really lies
// and asks again, less the error, until it is in place (a few tries at
// most; without a window manager it is in place at once).
void KeepPlace(SDL_Window* w, int x, int y) {
    constexpr int kTries = 3;
    int askX = x, askY = y;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        int placedX = 0, placedY = 0;
        if (!WindowScreenPosition(w, placedX, placedY) || (placedX == x && placedY == y)) return;
        askX -= placedX - x;
        askY -= placedY - y;
        SDL_SetWindowPosition(w, askX, askY);
    }
}

// The largest frame the window manager has drawn around one of the
// display's windows since it started, each side on its own.
FrameExtents& Decorations() {
    static FrameExtents largest;
    return largest;
}

// A window the program places lies wholly in the work area, the frame the
// window manager draws around it included: once shown (its area asked at
// x, y), a window whose frame sticks out moves in, one larger than the
// area to the area's top left corner.
void KeepOnScreen(SDL_Window* w, int x, int y) {
    FrameExtents frame;
    if (WindowFrameExtents(w, frame)) {
        FrameExtents& d = Decorations();
        d.left = std::max(d.left, frame.left);
        d.right = std::max(d.right, frame.right);
        d.top = std::max(d.top, frame.top);
        d.bottom = std::max(d.bottom, frame.bottom);
    }
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) return;
    WindowScreenPosition(w, x, y);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    const Rect outer = FitIntoArea(MakeRect(x - frame.left, y - frame.top, width + frame.left + frame.right,
                                            height + frame.top + frame.bottom),
                                   MakeRect(area.x, area.y, area.w, area.h));
    const int toX = outer.x + frame.left, toY = outer.y + frame.top;
    if (toX != x || toY != y) KeepPlace(w, toX, toY);
}

// Puts LC_NUMERIC back as it was when the guard was made.
class NumericLocaleGuard {
public:
    NumericLocaleGuard() {
        const char* now = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = now ? now : "C";
    }
    ~NumericLocaleGuard() {
        const char* now = std::setlocale(LC_NUMERIC, nullptr);
        if (!now || saved_ != now) std::setlocale(LC_NUMERIC, saved_.c_str());
    }

private:
    std::string saved_;
};

SDL_Window* WindowOf(std::uint32_t id) { return id ? SDL_GetWindowFromID(id) : nullptr; }

// Shows a window.  On X11 the window is mapped here with a bounded wait:
// SDL's own show would wait for ever for a window manager that never maps
// it.  A window not mapped in time is left as it is (SDL calls it hidden
// until the server says it is shown) and the program goes on.  A pop-up
// mapped here is left to SDL to see shown: its own show would give it the
// keyboard where there is no window manager, taking it from the window the
// menu belongs to.  Answers whether the window is shown now.
bool ShowBounded(SDL_Window* w) {
    const MapWait mapped = MapAndWait(w);
    if (mapped == MapWait::TimedOut) return false;
    if (mapped == MapWait::Mapped && (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU) != 0) return true;
    SDL_ShowWindow(w);
    return true;
}

SDL_SystemCursor SystemCursor(Cursor::Shape shape) {
    switch (shape) {
        case Cursor::Shape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
        case Cursor::Shape::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case Cursor::Shape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case Cursor::Shape::Hand: return SDL_SYSTEM_CURSOR_HAND;
        case Cursor::Shape::Move: return SDL_SYSTEM_CURSOR_SIZEALL;
        case Cursor::Shape::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case Cursor::Shape::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case Cursor::Shape::No: return SDL_SYSTEM_CURSOR_NO;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

int ButtonBit(int button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0x01;
        case SDL_BUTTON_MIDDLE: return 0x02;
        case SDL_BUTTON_RIGHT: return 0x04;
        default: return 0;
    }
}

int KitButton(int button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_RIGHT: return 3;
        default: return 0;
    }
}

// The first character of UTF-8 text as one byte (Latin-1); 0 when it does
// not fit.
int FirstChar(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (s[0] < 0x80) return s[0];
    if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
        const int cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        return cp < 256 ? cp : 0;
    }
    return 0;
}

}  // namespace

int MapSdlMods(std::uint16_t m) {
    int mods = 0;
    if (m & KMOD_SHIFT) mods |= 0x08;
    if (m & KMOD_CTRL) mods |= 0x10;
    if (m & KMOD_ALT) mods |= 0x20;
    if (m & KMOD_GUI) mods |= 0x40;
    return mods;
}

KitKey MapSdlKey(std::int32_t sym, std::uint16_t m) {
    const bool ctrl = m & KMOD_CTRL;
    switch (sym) {
        case SDLK_ESCAPE: return {3, 27};
        case SDLK_BACKSPACE: return {4, 8};
        case SDLK_DELETE: return {5, 127};
        case SDLK_TAB: return {7, 9};
        case SDLK_KP_ENTER: return {8, 13};
        case SDLK_RETURN: return ctrl ? KitKey{34, 13} : KitKey{10, 13};
        case SDLK_LEFT: return {19, 0};
        case SDLK_RIGHT: return {20, 0};
        case SDLK_UP: return {21, 0};
        case SDLK_DOWN: return {22, 0};
        case SDLK_HOME: return {23, 0};
        case SDLK_END: return {24, 0};
        case SDLK_PAGEUP: return {25, 0};
        case SDLK_PAGEDOWN: return {26, 0};
        case SDLK_F10: return {40, 0};
        default: break;
    }
    // Printable keys bring their character with the text input, except with
    // Control or Alt, which produce no text: then the key makes it.
    if (sym >= 32 && sym < 127 && (m & (KMOD_CTRL | KMOD_ALT))) {
        if (ctrl && sym >= 'a' && sym <= 'z') return {1, sym - 'a' + 1};
        int ch = sym;
        if ((m & KMOD_SHIFT) && ch >= 'a' && ch <= 'z') ch -= 32;
        return {1, ch};
    }
    return {};
}

bool SdlDisplay::Start() {
    if (started_) return true;
    // Without a display to name, SDL would only probe and complain.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(x11 && *x11) && !(wayland && *wayland) && !(driver && *driver)) {
        error_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Only the kind of display that is named is tried: a driver probed for a
    // display that was never there writes its own complaints on standard
    // error, beside the kit's one line.
    if (!(driver && *driver)) {
        if (!(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else if (!(x11 && *x11)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    NumericLocaleGuard guard;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that brings a window the focus acts too, as on the platform the
    // program comes from; SDL would otherwise drop a press that comes within
    // 10 ms of the focus, which on a busy machine is any press that arrives
    // with it (the first click of a double click on a dialog just opened).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's X11 driver keeps the error handler it finds and puts it back as
    // it quits, just before it closes its connection, which reads the errors
    // the server still owes: ours must be the one it finds, or Xlib's own
    // would end the program on the way out.
    if (x11 && *x11) SurviveXProtocolErrors();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    if (const char* d = SDL_GetCurrentVideoDriver(); d && std::strcmp(d, "x11") == 0) SurviveXProtocolErrors();
    started_ = true;
    return true;
}

void SdlDisplay::Stop() {
    if (!started_) return;
    if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    cursor_ = nullptr;
    bell_.Close();
    // What the server still owes is read under our handler now; what SDL's
    // own shutting down leaves owing is read as it closes its connection,
    // under the handler it found at start-up, ours (Start).
    ReadOwedXErrors(xConnection_);
    const bool x11 = xConnection_ != nullptr;
    xConnection_ = nullptr;
    NumericLocaleGuard guard;
    SDL_Quit();
    Decorations() = FrameExtents{};
    // Ours stays in place for any connection opened later (a new start).
    if (x11) SurviveXProtocolErrors();
    started_ = false;
}

std::uint32_t SdlDisplay::OpenWindow(const std::string& title, const Rect& frame, bool visible, const WindowRole& role) {
    if (!started_) return 0;
    NumericLocaleGuard guard;
    const bool popUp = role.kind == WindowRole::Kind::PopUp;
    const bool dialog = role.kind == WindowRole::Kind::Dialog;
    // Made hidden: the window manager reads what the window is when it is
    // mapped.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (popUp) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    if (role.resizable && !popUp) flags |= SDL_WINDOW_RESIZABLE;
    if (dialog) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* w = SDL_CreateWindow(title.c_str(), frame.x, frame.y, std::max<int>(1, frame.w),
                                     std::max<int>(1, frame.h), flags);
    if (dialog) SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!w) return 0;
    ++windows_;
    if (!xConnection_) xConnection_ = XConnectionOf(w);
    if (SDL_Window* owner = WindowOf(role.owner); owner && dialog) {
        SDL_SetWindowModalFor(w, owner);
        if (role.modal) MarkModalBeforeMapping(w);
    }
    const std::uint32_t id = SDL_GetWindowID(w);
    if (role.resizable && !popUp && (role.minWidth > 0 || role.minHeight > 0))
        SDL_SetWindowMinimumSize(w, std::max(1, role.minWidth), std::max(1, role.minHeight));
    if (visible) {
        if (ShowBounded(w) && !popUp) {
            KeepPlace(w, frame.x, frame.y);
            KeepOnScreen(w, frame.x, frame.y);
        }
        if (!popUp) Focus(id);
    }
    return id;
}

void SdlDisplay::Focus(std::uint32_t id) {
    SDL_Window* w = WindowOf(id);
    if (!w || (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) == 0) return;
    NumericLocaleGuard guard;
    SDL_RaiseWindow(w);
    // Without a window manager nobody else gives a window the keyboard.
    SDL_SetWindowInputFocus(w);
}

void SdlDisplay::GrabPointer(std::uint32_t id) {
    SDL_Window* w = WindowOf(id);
    if (!w || !GrabPointerFor(w)) return;
    grabbed_ = id;
    skipPresses_ = skipReleases_ = 0;
    // SDL's own capture of a press would take the pointer from the menu.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The X events come as system messages too, to see where a press
    // outside the window really was.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void SdlDisplay::ReleasePointer() {
    if (grabbed_ == 0) return;
    kit::ReleasePointer(WindowOf(grabbed_));
    SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
    grabbed_ = 0;
    skipPresses_ = skipReleases_ = 0;
    heldMoveAt_.reset();
    SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
}

void SdlDisplay::CloseWindow(std::uint32_t id) {
    if (id != 0 && id == grabbed_) ReleasePointer();
    hiddenAt_.erase(id);
    if (SDL_Window* w = WindowOf(id)) {
        SDL_DestroyWindow(w);
        --windows_;
    }
}

void SdlDisplay::ShowWindow(std::uint32_t id, bool visible) {
    if (SDL_Window* w = WindowOf(id)) {
        NumericLocaleGuard guard;
        const bool shown = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
        if (!visible) {
            if (shown) {
                Point& at = hiddenAt_[id];
                int x = 0, y = 0;
                SDL_GetWindowPosition(w, &x, &y);
                at = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
            }
            SDL_HideWindow(w);
            return;
        }
        if (shown) return;
        int x = 0, y = 0;
        SDL_GetWindowPosition(w, &x, &y);
        // Where it lay before it was hidden, unless the program placed it
        // since (SetFrame).
        if (const auto was = hiddenAt_.find(id); was != hiddenAt_.end()) {
            if (was->second.x != x || was->second.y != y) SDL_SetWindowPosition(w, was->second.x, was->second.y);
            x = was->second.x;
            y = was->second.y;
            hiddenAt_.erase(was);
        }
        const bool popUp = (SDL_GetWindowFlags(w) & SDL_WINDOW_POPUP_MENU) != 0;
        if (ShowBounded(w) && !popUp) KeepPlace(w, x, y);
    }
}

void SdlDisplay::RaiseWindow(std::uint32_t id) {
    if (SDL_Window* w = WindowOf(id)) SDL_RaiseWindow(w);
}

void SdlDisplay::SetFrame(std::uint32_t id, const Rect& frame) {
    hiddenAt_.erase(id);
    if (SDL_Window* w = WindowOf(id)) {
        SDL_SetWindowPosition(w, frame.x, frame.y);
        SDL_SetWindowSize(w, std::max<int>(1, frame.w), std::max<int>(1, frame.h));
    }
}

Rect SdlDisplay::GetFrame(std::uint32_t id) const {
    int x = 0, y = 0, w = 0, h = 0;
    if (SDL_Window* win = WindowOf(id)) {
        SDL_GetWindowPosition(win, &x, &y);
        SDL_GetWindowSize(win, &w, &h);
    }
    return MakeRect(x, y, w, h);
}

void SdlDisplay::SetTitle(std::uint32_t id, const std::string& title) {
    if (SDL_Window* w = WindowOf(id)) SDL_SetWindowTitle(w, title.c_str());
}

void SdlDisplay::Present(std::uint32_t id, cairo_surface_t* surface) {
    SDL_Window* w = WindowOf(id);
    if (!w || !surface) return;
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) return;
    cairo_surface_flush(surface);
    const int width = std::min(cairo_image_surface_get_width(surface), target->w);
    const int height = std::min(cairo_image_surface_get_height(surface), target->h);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    // Cairo's ARGB32 is SDL's ARGB8888 in native byte order.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(surface),
                      cairo_image_surface_get_stride(surface), target->format->format,
                      target->pixels, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(w);
}

void SdlDisplay::SetCursor(const Cursor* cursor) {
    if (!started_) return;
    SDL_Cursor* made = nullptr;
    if (cursor && cursor->shape == Cursor::Shape::Image && !cursor->image.IsEmpty()) {
        cairo_surface_t* s = cursor->image.pixels.Get();
        cairo_surface_flush(s);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
            cairo_image_surface_get_height(s), 32, cairo_image_surface_get_stride(s),
            SDL_PIXELFORMAT_ARGB8888);
        if (pixels) {
            made = SDL_CreateColorCursor(pixels, cursor->hotSpot.x, cursor->hotSpot.y);
            SDL_FreeSurface(pixels);
        }
    }
    if (!made) made = SDL_CreateSystemCursor(SystemCursor(cursor ? cursor->shape : Cursor::Shape::Arrow));
    if (!made) return;
    SDL_SetCursor(made);
    if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    cursor_ = made;
}

void* SdlDisplay::NativeWindow(std::uint32_t id) const { return WindowOf(id); }

std::vector<SdlInput> SdlDisplay::Poll(int waitMs) {
    std::vector<SdlInput> out;
    if (!started_) return out;
    NumericLocaleGuard guard;
    SDL_Event e;
    bool have = false;
    if (waitMs > 0 && windows_ == 0) {
        // Without a window SDL's wait would look for events every
        // millisecond; there are none to come but a quit, so sleep.
        SDL_Delay(static_cast<Uint32>(waitMs));
        have = SDL_PollEvent(&e) != 0;
    } else if (waitMs > 0 && xConnection_) {
        // On X11 the wait is the display's own (XEventWait.h says why SDL's
        // is not used): look, and while nothing has come, wait on the
        // connection until the time is up.
        const Uint32 start = SDL_GetTicks();
        have = SDL_PollEvent(&e) != 0;
        while (!have) {
            const int left = waitMs - static_cast<int>(SDL_GetTicks() - start);
            if (left <= 0) break;
            WaitForXEvent(xConnection_, left);
            have = SDL_PollEvent(&e) != 0;
        }
    } else {
        have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
    }
    while (have) {
        SdlInput in;
        in.time = e.common.timestamp;
        const int keyMods = MapSdlMods(std::uint16_t(SDL_GetModState()));
        switch (e.type) {
            case SDL_QUIT:
                in.kind = SdlInput::Kind::Quit;
                out.push_back(in);
                break;
            case SDL_SYSWMEVENT: {
                const std::optional<OutsidePointer> outside = PointerOutside(e.syswm.msg, WindowOf(grabbed_));
                if (!outside) break;
                // Moves outside are SDL's (it lets the window go).
                if (outside->kind == OutsidePointer::Kind::Move) break;
                in.window = grabbed_;
                in.x = outside->x;
                in.y = outside->y;
                const bool down = outside->kind == OutsidePointer::Kind::Press;
                in.button = KitButton(outside->button);
                if (in.button == 0) break;  // a wheel notch: SDL reports it
                ++(down ? skipPresses_ : skipReleases_);
                if (down) buttons_ |= ButtonBit(outside->button);
                else buttons_ &= ~ButtonBit(outside->button);
                in.kind = down ? SdlInput::Kind::Press : SdlInput::Kind::Release;
                in.mods = keyMods | buttons_;
                out.push_back(in);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (int& skip = down ? skipPresses_ : skipReleases_; skip > 0 && KitButton(e.button.button) != 0) {
                    --skip;
                    break;
                }
                altAlone_ = false;
                if (down) buttons_ |= ButtonBit(e.button.button);
                else buttons_ &= ~ButtonBit(e.button.button);
                in.kind = down ? SdlInput::Kind::Press : SdlInput::Kind::Release;
                in.window = e.button.windowID;
                in.x = e.button.x;
                in.y = e.button.y;
                in.button = KitButton(e.button.button);
                in.doubleClick = down && e.button.clicks >= 2;
                in.mods = keyMods | buttons_;
                if (in.button) out.push_back(in);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // One input a notch, at the pointer (at most 10 a way).
                const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                const int dy = e.wheel.y * flip, dx = e.wheel.x * flip;
                in.kind = SdlInput::Kind::Wheel;
                in.window = e.wheel.windowID;
                SDL_GetMouseState(&in.x, &in.y);
                in.mods = keyMods | buttons_;
                for (int i = 0; i < std::min(std::abs(dy), 10); ++i) {
                    in.button = dy > 0 ? 4 : 5;
                    out.push_back(in);
                }
                for (int i = 0; i < std::min(std::abs(dx), 10); ++i) {
                    in.button = dx > 0 ? 7 : 6;
                    out.push_back(in);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                in.kind = SdlInput::Kind::Move;
                in.window = e.motion.windowID;
                in.x = e.motion.x;
                in.y = e.motion.y;
                in.mods = keyMods | buttons_;
                if (grabbed_ != 0) {
                    // While the pointer is grabbed, SDL also reports the
                    // grab's own crossings as moves, and moves outside the
                    // grabbing window at its edge; and it takes the moves
                    // from XInput 2, whose events are not the core ones the
                    // system messages could tell it by.  A move is given
                    // where the X server has the pointer, in the grabbing
                    // window's coordinates, as a press outside is.
                    const std::optional<PointerPlace> now = PointerNow(WindowOf(grabbed_));
                    if (!now) break;
                    const Point on{ClampCoord(now->screenX), ClampCoord(now->screenY)};
                    if (heldMoveAt_ && heldMoveAt_->x == on.x && heldMoveAt_->y == on.y) break;
                    heldMoveAt_ = on;
                    in.window = grabbed_;
                    in.x = now->x;
                    in.y = now->y;
                }
                out.push_back(in);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Alt pressed and released with nothing between is a key of
                // its own: it takes the menu bar.
                const bool alt = e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT;
                if (alt && e.type == SDL_KEYDOWN) {
                    altAlone_ = e.key.repeat == 0 || altAlone_;
                    break;
                }
                if (alt && altAlone_) {
                    altAlone_ = false;
                    in.kind = SdlInput::Kind::Key;
                    in.window = e.key.windowID;
                    in.keyCode = 41;
                    in.mods = MapSdlMods(e.key.keysym.mod) | buttons_;
                    out.push_back(in);
                    break;
                }
                if (e.type == SDL_KEYDOWN) altAlone_ = false;
                const KitKey key = MapSdlKey(e.key.keysym.sym, e.key.keysym.mod);
                keyMadeChar_ = 0;
                if (key.code == 0) break;  // a character comes as text input
                if (e.type == SDL_KEYDOWN && key.code == 1 && (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0) {
                    keyMadeChar_ = std::tolower(e.key.keysym.sym);
                }
                in.kind = e.type == SDL_KEYDOWN ? SdlInput::Kind::Key : SdlInput::Kind::KeyUp;
                in.window = e.key.windowID;
                in.keyCode = key.code;
                in.ch = key.ch;
                in.mods = MapSdlMods(e.key.keysym.mod) | buttons_;
                out.push_back(in);
                break;
            }
            case SDL_TEXTINPUT: {
                const int ch = FirstChar(e.text.text);
                // The key with Alt (Alt+P) has made its character already.
                const bool again = keyMadeChar_ != 0 && ch > 0 && ch < 128 && std::tolower(ch) == keyMadeChar_;
                keyMadeChar_ = 0;
                if (!ch || again) break;
                in.kind = SdlInput::Kind::Key;
                in.window = e.text.windowID;
                in.keyCode = 1;
                in.ch = ch;
                in.mods = keyMods | buttons_;
                out.push_back(in);
                break;
            }
            case SDL_WINDOWEVENT:
                in.window = e.window.windowID;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                        in.kind = SdlInput::Kind::Expose;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        in.kind = SdlInput::Kind::Resized;
                        in.x = e.window.data1;
                        in.y = e.window.data2;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        in.kind = SdlInput::Kind::Maximized;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        in.kind = SdlInput::Kind::Restored;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        in.kind = SdlInput::Kind::Moved;
                        in.x = e.window.data1;
                        in.y = e.window.data2;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        in.kind = SdlInput::Kind::Close;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        in.kind = SdlInput::Kind::Activate;
                        out.push_back(in);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        in.kind = SdlInput::Kind::Deactivate;
                        out.push_back(in);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
        have = SDL_PollEvent(&e) != 0;
    }
    // SDL lets the pointer go as it handles some events (the keyboard
    // moving between windows, crossings): an open menu takes it again.
    if (grabbed_ != 0) GrabPointerFor(WindowOf(grabbed_));
    return out;
}

Rect SdlDisplay::ScreenBounds() const {
    SDL_Rect r{0, 0, 1280, 1024};
    if (started_) SDL_GetDisplayBounds(0, &r);
    return MakeRect(r.x, r.y, r.w, r.h);
}

Rect DisplayWorkArea() {
    SDL_Rect r{0, 0, 1280, 1024};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    const FrameExtents& d = Decorations();
    return MakeRect(r.x + d.left, r.y + d.top, std::max(0, r.w - d.left - d.right), std::max(0, r.h - d.top - d.bottom));
}

std::string SdlDisplay::ClipboardText() const {
    if (!started_) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void SdlDisplay::SetClipboardText(const std::string& text) {
    if (started_) SDL_SetClipboardText(text.c_str());
}

void SdlDisplay::Beep() {
    // The display's own bell: silent where there is no sound device, and
    // nothing on standard error.  Wayland has no bell for clients.
    if (!started_) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    bell_.Ring();
}

}  // namespace kit
