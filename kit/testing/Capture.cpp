/*
 * Brings a window's pending drawing up to date, copies its surface and writes the copy as PNG.
 */
#include "kit/testing/Capture.h"

#include "kit/core/err.h"
#include "kit/draw/Paint.h"
#include "kit/draw/WindowSurface.h"

namespace kit::testing {

CairoSurface CaptureWindow(Window* window) {
    if (!window) return {};
    PaintInvalid(window);
    return *SurfaceOf(window);
}

// A null surface raises the same failure, with no write tried.
void SaveWindowPng(Window* window, const std::string& path) {
    const CairoSurface pixels = CaptureWindow(window);
    if (pixels.IsNull() || !pixels.WritePng(path)) Raise(2, kCaptureWriteFailed, 0, path);
}

}  // namespace kit::testing
