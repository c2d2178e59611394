// An owned Cairo ARGB32 image surface: the pixels of a window or an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Cairo's surface, as cairo.h names it: an image's users need no Cairo
// unless they draw.
typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class CairoSurface {
public:
    CairoSurface() = default;
    // A surface of the given size, every pixel transparent black.
    CairoSurface(int width, int height);
    // Takes over a surface reference.
    explicit CairoSurface(cairo_surface_t* adopted);
    ~CairoSurface();

    CairoSurface(const CairoSurface& other);
    CairoSurface& operator=(const CairoSurface& other);
    CairoSurface(CairoSurface&& other) noexcept;
    CairoSurface& operator=(CairoSurface&& other) noexcept;

    bool IsNull() const { return surface_ == nullptr; }
    // The size in units of drawing: on a surface of scale 2 (for a display
    // of scale 2) each unit is two pixels each way.
    int Width() const;
    int Height() const;
    int Scale() const;
    // Makes the surface's pixels units of 1 / scale (its size in units
    // shrinks by the scale; drawing on it comes out at the scale).
    void SetScale(int scale);
    cairo_surface_t* Get() const { return surface_; }

    // Pixel as Cairo stores it: premultiplied 0xAARRGGBB, at a pixel (not a
    // unit) of the surface.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argb);
    void Fill(std::uint32_t argb);

    // Same size and the same pixels.
    bool SamePixels(const CairoSurface& other) const;
    // Number of pixels that differ (the whole area when sizes differ).
    long CountDifferences(const CairoSurface& other) const;

    // PNG encoding to memory and back; Decode answers a null surface for
    // bytes that are not a PNG.
    std::vector<std::uint8_t> EncodePng() const;
    static CairoSurface DecodePng(const std::uint8_t* data, std::size_t size);

    // Writes a PNG file; false when the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    cairo_surface_t* surface_ = nullptr;
};

}  // namespace kit
