// The display backend interface and the backend registry.
//
// A backend shows the kit's top-level windows and feeds the event queue with
// input.  The headless backend shows nothing: its screen is 1280x1024 and its
// beeps are counted.  (The clipboard is kit/platform/clipboard.h: a display
// backend installs its provider there.)  Other backends
// (SDL) register a factory under their name; KIT_BACKEND chooses one.
#pragma once

#include "kit/objects/object.h"

#include <memory>
#include <string>

namespace kit {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string Name() const = 0;
    // Whether a person can give input through this backend.
    virtual bool Interactive() const = 0;

    // A window was opened (shown for the first time), closed, minimised or
    // shown again, raised, moved or resized (its box is the new frame), or
    // relabelled.
    virtual void OpenWindow(Window& window) = 0;
    virtual void CloseWindow(Window& window) = 0;
    virtual void ShowWindow(Window& window, bool shown) = 0;
    virtual void RaiseWindow(Window& window) = 0;
    virtual void MoveResizeWindow(Window& window) = 0;
    virtual void SetWindowTitle(Window& window) = 0;
    // The window's surface holds a new picture.
    virtual void Present(Window& window) = 0;

    // Moves waiting input into the event queue, waiting at most
    // `timeoutMs` for some (0: do not wait, -1: until input comes).
    // Answers whether an event was queued.
    virtual bool PollInput(int timeoutMs) = 0;

    // Screen size in pixels (x = width, y = height).
    virtual Point ScreenSize() const = 0;
    virtual void Beep() = 0;
};

using BackendFactory = std::unique_ptr<Backend> (*)();

// Registers a backend under a name ("sdl").  A display backend answers none
// from its factory when no display can be reached.
void RegisterBackend(const std::string& name, BackendFactory factory);
bool IsBackendRegistered(const std::string& name);
// A new backend from the factory registered under the name; none when no
// factory is registered or it cannot reach its display.
std::unique_ptr<Backend> MakeRegisteredBackend(const std::string& name);

// The backend in use.  Until one is installed it is the headless backend,
// and the kit clock is switched to the hand-driven clock when it is made.
Backend& CurrentBackend();
void InstallBackend(std::unique_ptr<Backend> backend);

class HeadlessBackend : public Backend {
public:
    std::string Name() const override { return "headless"; }
    bool Interactive() const override { return false; }
    void OpenWindow(Window&) override {}
    void CloseWindow(Window&) override {}
    void ShowWindow(Window&, bool) override {}
    void RaiseWindow(Window&) override {}
    void MoveResizeWindow(Window&) override {}
    void SetWindowTitle(Window&) override {}
    void Present(Window&) override { ++presents; }
    bool PollInput(int) override { return false; }
    Point ScreenSize() const override { return {1280, 1024}; }
    void Beep() override { ++beeps; }

    int beeps = 0;
    int presents = 0;
};

}  // namespace kit
