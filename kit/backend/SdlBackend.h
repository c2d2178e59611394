// The SDL2 display backend: each top-level kit window is a real window that
// shows the window's surface; pointer and keyboard input, window close boxes
// and quit requests go into the kit's event queue.
#pragma once

#include <map>
#include <memory>

#include "kit/backend/SdlDisplay.h"
#include "kit/objects/Backend.h"
#include "kit/platform/clipboard.h"

namespace kit {

class SdlBackend : public Backend {
public:
    // A backend on a started display; none when no display can be reached
    // (the reason goes to `why` when given).
    static std::unique_ptr<SdlBackend> Make(std::string* why = nullptr);
    ~SdlBackend() override;

    std::string Name() const override { return "sdl"; }
    bool Interactive() const override { return true; }
    void OpenWindow(Window& window) override;
    void CloseWindow(Window& window) override;
    void ShowWindow(Window& window, bool shown) override;
    void RaiseWindow(Window& window) override;
    void MoveResizeWindow(Window& window) override;
    void SetWindowTitle(Window& window) override;
    void Present(Window& window) override;
    bool PollInput(int timeoutMs) override;
    Point ScreenSize() const override;
    void Beep() override;

    SdlDisplay& Display() { return display_; }
    // The SDL window id of a kit window (0 when it has none).
    std::uint32_t WindowId(const Window& window) const;

private:
    SdlBackend() = default;
    Window* WindowFor(std::uint32_t id) const;
    // What the window is to the window manager, and whose it is.
    WindowRole RoleOf(const Window& window) const;
    void SyncCursor();
    // The topmost shown pop-up (an open menu) holds the pointer, so that a
    // press on another program's window reaches it and closes it; with no
    // pop-up open, nothing does.
    void HoldPointerForPopUps();

    // The system clipboard behind the kit's clipboard functions.
    class Clipboard : public clipboard::Provider {
    public:
        explicit Clipboard(SdlDisplay& display) : display_(display) {}
        std::optional<std::string> GetText() override;
        bool SetText(const std::string& text) override;

    private:
        SdlDisplay& display_;
    };

    SdlDisplay display_;
    Clipboard clipboard_{display_};
    std::map<const Window*, std::uint32_t> ids_;
    const Cursor* shownCursor_ = nullptr;
    bool shownWait_ = false;
};

// Registers the SDL backend's factory under "sdl".
void RegisterSdlBackend();

}  // namespace kit
