// Test support: a private Xvfb server and screen captures taken with xwd.
#pragma once

#include <cstdint>
#include <string>

#include "kit/draw/CairoSurface.h"
#include "kit/draw/Geometry.h"

namespace kit::testsupport {

// Whether a program can be found along PATH.
bool HaveProgram(const std::string& name);

// Whether the test run asks for a window manager on the real-display tests
// (VELMO_TEST_WINDOW_MANAGER=openbox; CTest runs the project's display tests
// once so and once on the bare display).
bool WindowManagerAsked();

// An Xvfb server on a display number it picks itself (-displayfd), stopped
// when the object goes.  Every wait is bounded.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server with one screen of the given size; false with the
    // reason when it does not come up within the timeout.
    bool Start(int width, int height, std::string* why);
    // Starts a window manager (Openbox) on the server, as a person's desktop
    // has one; false with the reason when it does not take the screen.
    bool StartWindowManager(std::string* why);
    // Starts the server, and Openbox on it when the run asks for a window
    // manager (WindowManagerAsked).
    bool StartDesktop(int width, int height, std::string* why);
    void Stop();
    // ":N"
    const std::string& Display() const { return display_; }

private:
    int pid_ = -1;
    int managerPid_ = -1;
    std::string display_;
};

// Points DISPLAY at a display, and SDL at its X11 driver, while it lives.
class ScopedDisplayEnv {
public:
    explicit ScopedDisplayEnv(const std::string& display);
    ~ScopedDisplayEnv();
    ScopedDisplayEnv(const ScopedDisplayEnv&) = delete;
    ScopedDisplayEnv& operator=(const ScopedDisplayEnv&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

// Captures the whole screen of a display with xwd and converts it; false
// with the reason on failure.
bool CaptureScreen(const std::string& display, CairoSurface* out, std::string* why);

// The part `r` of a surface.
CairoSurface Crop(const CairoSurface& s, const Rect& r);

// Converts an xwd dump (ZPixmap, 24 or 32 bits per pixel) to an opaque
// surface; a null surface when the dump is not one.
CairoSurface ReadXwd(const std::string& bytes);

}  // namespace kit::testsupport

namespace kit::testsupport {

// Input made by the X server itself (the XTEST extension, through
// libXtst.so.6 loaded at run time), as a person's mouse and keyboard make it.
class FakeInput {
public:
    // Connects to the display; false with the reason when the display or
    // the library cannot be reached.
    bool Open(const std::string& display, std::string* why);
    ~FakeInput();
    // Moves the pointer to a screen position and clicks button 1 `count` times.
    void Click(int x, int y, int count);
    // Presses and releases the key of an X keysym (XK_Return 0xff0d, XK_Escape 0xff1b).
    void Key(unsigned long keysym);
    // Whether the server shows the SDL window of that id (mapped, and its
    // parents too) with its content's top left corner at `at` on the screen:
    // input made now at a point of the frame reaches it.
    bool ShowsSdlWindow(std::uint32_t sdlWindowId, Point at);
    // Asks the server to map a window that does not exist, which it answers
    // with a BadWindow error; waits for the answer.
    void MapAWindowNobodyMade();
    // Moves the pointer to a screen position; returns once the server has.
    void MovePointer(int x, int y);

private:
    void* display_ = nullptr;
    void* library_ = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
};

}  // namespace kit::testsupport
