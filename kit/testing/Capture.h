// Window capture for tests and scripts: a window's surface as PNG.
#pragma once

#include <string>

#include "kit/draw/CairoSurface.h"
#include "kit/objects/object.h"

namespace kit::testing {

// Draws what waits to be drawn in the window and answers a copy of its
// surface (what the window shows).
CairoSurface CaptureWindow(Window* window);

// Saves the capture as a PNG file; raises kit::Failure (code
// kCaptureWriteFailed, the path as first argument) when it cannot be written.
void SaveWindowPng(Window* window, const std::string& path);

inline constexpr int kCaptureWriteFailed = -1203;

}  // namespace kit::testing
