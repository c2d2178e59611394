// Fuzz target of one image reader; FUZZ_IMAGE_FORMAT names the format
// (built once per format).  The target checks:
// - no decoder makes an image past the kit's bounds (a side of 32767
//   pixels, 64 Mi pixels in all), nor more pixels than the format's
//   greatest expansion of the bytes present (PNG: deflate at about 1032:1 and one bit per pixel; JPEG:
//   one bit per 8 x 8 block; GIF: 4096 pixels per 12-bit code; BMP: one bit
//   per pixel stored);
// - the image read survives a write as PNG and a read back, pixel for pixel.
#include "fuzz/FuzzSupport.h"
#include "kit/draw/image.h"

#include <cstdint>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr kit::ImageFormat kFormat = kit::ImageFormat::FUZZ_IMAGE_FORMAT;

// The greatest number of pixels the format can code in `size` bytes.
double MaxPixels(std::size_t size) {
    const double bytes = static_cast<double>(size);
    switch (kFormat) {
        case kit::ImageFormat::Png: return bytes * 1032.0 * 8.0;
        case kit::ImageFormat::Jpeg: return bytes * 8.0 * 64.0;
        case kit::ImageFormat::Gif: return bytes * 8.0 * 4096.0 / 12.0;
        case kit::ImageFormat::Bmp: return bytes * 8.0;
        case kit::ImageFormat::None: break;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kit::CairoSurface decoded = kit::DecodeImage(kFormat, data, size);
    if (decoded.IsNull()) return 0;
    Check(decoded.Width() > 0 && decoded.Height() > 0, "an image decoded without pixels");
    Check(kit::ImageSizeAllowed(decoded.Width(), decoded.Height()), "an image was decoded past the bounds");
    Check(static_cast<double>(decoded.Width()) * decoded.Height() <= MaxPixels(size),
          "an image has more pixels than its bytes can code");

    const std::vector<std::uint8_t> png = decoded.EncodePng();
    Check(!png.empty(), "a decoded image cannot be written as PNG");
    const kit::CairoSurface back = kit::CairoSurface::DecodePng(png.data(), png.size());
    Check(!back.IsNull(), "a written image cannot be read back");
    Check(back.SamePixels(decoded), "an image read back has other pixels");

    kit::Image image;
    ERR_Clear();
    IMAGE_BufRead(&image, png.data(), png.size());
    Check(image.Width() == decoded.Width() && image.Height() == decoded.Height(),
          "an image read from a buffer has another size");
    return 0;
}
