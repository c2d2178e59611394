#include "kit/backend/SdlBackend.h"

#include <SDL.h>

#include <algorithm>

#include "kit/backend/DisplayWorkArea.h"
#include "kit/backend/XWindowHints.h"
#include "kit/draw/DisplayScale.h"
#include "kit/draw/WindowSurface.h"
#include "kit/events/event.h"
#include "kit/objects/WorkArea.h"
#include "kit/objects/internal.h"
#include "kit/objects/win.h"

namespace kit {
namespace {

// The display's pixels of a frame of the kit (at scale 2, twice each way),
// and back.
Rect ToDisplay(const Rect& r) {
    const int s = DisplayScale();
    return MakeRect(r.x * s, r.y * s, r.w * s, r.h * s);
}
int FromDisplay(int v) { return v / DisplayScale(); }

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Make(std::string* why) {
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    if (!backend->display_.Start()) {
        if (why) *why = backend->display_.Error();
        return nullptr;
    }
    // SDL's stand-in drivers show nothing to a person: that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "dummy" || name == "offscreen" || name == "evdev") {
        if (why) *why = "SDL found no display, only its \"" + name + "\" driver";
        return nullptr;
    }
    clipboard::SetProvider(&backend->clipboard_);
    // The program's windows go where the display shows them whole.
    SetWorkAreaSource([] {
        const Rect r = DisplayWorkArea();
        return MakeRect(FromDisplay(r.x), FromDisplay(r.y), FromDisplay(r.w), FromDisplay(r.h));
    });
    return backend;
}

std::optional<std::string> SdlBackend::Clipboard::GetText() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    return display_.ClipboardText();
}

bool SdlBackend::Clipboard::SetText(const std::string& text) {
    display_.SetClipboardText(text);
    return true;
}

SdlBackend::~SdlBackend() {
    clipboard::SetProvider(nullptr);
    SetWorkAreaSource({});
    for (const auto& [window, id] : ids_) display_.CloseWindow(id);
    display_.Stop();
}

std::uint32_t SdlBackend::WindowId(const Window& window) const {
    auto it = ids_.find(&window);
    return it == ids_.end() ? 0 : it->second;
}

Window* SdlBackend::WindowFor(std::uint32_t id) const {
    for (const auto& [window, wid] : ids_)
        if (wid == id) return const_cast<Window*>(window);
    return nullptr;
}

WindowRole SdlBackend::RoleOf(const Window& window) const {
    WindowRole role;
    if (window.popUp) {
        role.kind = WindowRole::Kind::PopUp;
        return role;
    }
    role.resizable = window.resizable;
    // The window manager is not asked to keep a window larger than the
    // screen's work area.
    const Rect area = WorkArea();
    role.minWidth = (area.w > 0 ? std::min<int>(window.minSize.x, area.w) : window.minSize.x) * DisplayScale();
    role.minHeight = (area.h > 0 ? std::min<int>(window.minSize.y, area.h) : window.minSize.y) * DisplayScale();
    // A window with its own menu bar is a top-level window, and so is a
    // tool window (it minimises alone); every other one belongs to its
    // parent or to the window in front of it.
    if (window.menuBar && !window.parentWindow) return role;
    if ((window.flags & kFlagToolWindow) != 0) return role;
    role.kind = WindowRole::Kind::Dialog;
    role.modal = window.mode == 1;
    role.owner = window.parentWindow ? WindowId(*window.parentWindow) : 0;
    const auto& open = detail::OpenWindows();
    for (auto it = open.rbegin(); it != open.rend() && role.owner == 0; ++it) {
        if (*it != &window && !(*it)->popUp && !(*it)->minimized) role.owner = WindowId(**it);
    }
    return role;
}

void SdlBackend::OpenWindow(Window& window) {
    if (WindowId(window)) return;
    const Rect asked = ToDisplay(WIN_QueryAbsFrame(&window));
    const std::uint32_t id = display_.OpenWindow(window.label, asked, !window.minimized, RoleOf(window));
    if (!id) return;
    ids_[&window] = id;
    window.native = display_.NativeWindow(id);
    int x = 0, y = 0;
    if (!window.popUp && !window.minimized && WindowScreenPosition(static_cast<SDL_Window*>(window.native), x, y) &&
        (x != asked.x || y != asked.y)) {
        // The display moved the window in to show it whole: the kit's
        // frame follows.
        const Rect old = window.box;
        window.box.x = ClampCoord(FromDisplay(x));
        window.box.y = ClampCoord(FromDisplay(y) + detail::MenuBarHeight(&window));
        detail::GeometryChanged(&window, old);
    }
    Present(window);
    if (window.popUp) HoldPointerForPopUps();
}

void SdlBackend::HoldPointerForPopUps() {
    const auto& open = detail::OpenWindows();
    for (auto w = open.rbegin(); w != open.rend(); ++w) {
        const std::uint32_t id = WindowId(**w);
        if (!(*w)->popUp || (*w)->minimized || !(*w)->visible || id == 0) continue;
        if (display_.PointerHolder() != id) display_.GrabPointer(id);
        return;
    }
    display_.ReleasePointer();
}

void SdlBackend::CloseWindow(Window& window) {
    auto it = ids_.find(&window);
    if (it == ids_.end()) return;
    display_.CloseWindow(it->second);
    ids_.erase(it);
    window.native = nullptr;
    if (window.popUp) {
        HoldPointerForPopUps();
        return;
    }
    // The window in front gets the keyboard back.
    const auto& open = detail::OpenWindows();
    for (auto w = open.rbegin(); w != open.rend(); ++w) {
        if ((*w)->popUp || (*w)->minimized || !WindowId(**w)) continue;
        display_.Focus(WindowId(**w));
        break;
    }
}

void SdlBackend::ShowWindow(Window& window, bool shown) {
    if (const std::uint32_t id = WindowId(window)) {
        display_.ShowWindow(id, shown);
        if (shown) Present(window);
        if (window.popUp) HoldPointerForPopUps();
    }
}

void SdlBackend::RaiseWindow(Window& window) {
    if (const std::uint32_t id = WindowId(window)) display_.RaiseWindow(id);
}

void SdlBackend::MoveResizeWindow(Window& window) {
    if (const std::uint32_t id = WindowId(window)) display_.SetFrame(id, ToDisplay(WIN_QueryAbsFrame(&window)));
}

void SdlBackend::SetWindowTitle(Window& window) {
    if (const std::uint32_t id = WindowId(window)) display_.SetTitle(id, window.label);
}

void SdlBackend::Present(Window& window) {
    if (const std::uint32_t id = WindowId(window)) display_.Present(id, SurfaceOf(&window)->Get());
}

void SdlBackend::SyncCursor() {
    SDL_Window* focus = SDL_GetMouseFocus();
    Window* window = focus ? WindowFor(SDL_GetWindowID(focus)) : nullptr;
    if (!window) return;
    const bool wait = window->waitCursor;
    const Cursor* cursor = wait ? CURS_Wait() : window->cursor;
    if (cursor == shownCursor_ && wait == shownWait_) return;
    display_.SetCursor(cursor);
    shownCursor_ = cursor;
    shownWait_ = wait;
}

bool SdlBackend::PollInput(int timeoutMs) {
    SyncCursor();
    bool queued = false;
    // -1 waits until input comes, in slices so that the cursor follows.
    do {
        const int wait = timeoutMs < 0 ? 100 : timeoutMs;
        for (SdlInput in : display_.Poll(wait)) {
            Window* window = WindowFor(in.window);
            // SDL's positions are in the frame; the kit's in the client
            // area below the menu bar.
            const int top = detail::MenuBarHeight(window);
            // The kit's units, of the display's pixels.
            in.x = FromDisplay(in.x);
            in.y = FromDisplay(in.y);
            Event e;
            e.window = window;
            e.pos = Point{ClampCoord(in.x), ClampCoord(in.y - top)};
            e.button = in.button;
            e.mods = in.mods & 0x78;  // the kit adds the buttons itself
            e.keyCode = in.keyCode;
            e.ch = in.ch;
            switch (in.kind) {
                case SdlInput::Kind::Press: e.type = kEvPress; break;
                case SdlInput::Kind::Release: e.type = kEvRelease; break;
                case SdlInput::Kind::Move: e.type = kEvMove; break;
                case SdlInput::Kind::Wheel: e.type = kEvWheel; break;
                case SdlInput::Kind::Key: e.type = kEvKey; break;
                case SdlInput::Kind::KeyUp: e.type = kEvKeyUp; break;
                case SdlInput::Kind::Close: e.type = kEvClose; break;
                case SdlInput::Kind::Quit: e.type = kEvQuit; break;
                case SdlInput::Kind::Expose:
                    // The surface already holds the picture: show it again.
                    if (window) Present(*window);
                    continue;
                case SdlInput::Kind::Moved:
                    // The person moved the window: the kit's frame follows.
                    if (window && (window->box.x != in.x || window->box.y != in.y + top)) {
                        const Rect old = window->box;
                        window->box.x = ClampCoord(in.x);
                        window->box.y = ClampCoord(in.y + top);
                        detail::GeometryChanged(window, old);
                    }
                    continue;
                case SdlInput::Kind::Resized:
                    // The person (or the window manager) resized the window:
                    // the kit's box and the children follow, and the whole
                    // window is drawn again at the new size.
                    if (window) detail::ResizedByDisplay(window, in.x, in.y);
                    continue;
                case SdlInput::Kind::Maximized:
                case SdlInput::Kind::Restored:
                    if (window) window->maximized = in.kind == SdlInput::Kind::Maximized;
                    continue;
                case SdlInput::Kind::Activate:
                    // The person brought the window to the front.
                    detail::ActivatedByDisplay(window);
                    continue;
                case SdlInput::Kind::Deactivate:
                    continue;
            }
            if (!window && e.type != kEvQuit) continue;
            PostEvent(e);
            queued = true;
        }
        SyncCursor();
    } while (timeoutMs < 0 && !queued);
    return queued;
}

Point SdlBackend::ScreenSize() const {
    const Rect r = display_.ScreenBounds();
    return Point{ClampCoord(FromDisplay(r.w)), ClampCoord(FromDisplay(r.h))};
}

void SdlBackend::Beep() { display_.Beep(); }

void RegisterSdlBackend() {
    RegisterBackend("sdl", []() -> std::unique_ptr<Backend> { return SdlBackend::Make(); });
}

}  // namespace kit
