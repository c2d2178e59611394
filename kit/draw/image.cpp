#include "kit/draw/image.h"

#include <cairo.h>
#include <gif_lib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>
#include <limits>

#include "kit/core/err.h"
#include "kit/files/input.h"

namespace kit {
namespace {

// The most bytes that one byte of deflate data can stand for (a stored
// length of 258 in a single bit, plus the block overhead).
constexpr std::uint64_t kDeflateExpansion = 1032;

std::uint32_t Premultiply(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Writes straight ARGB rows into a new surface.
class PixelWriter {
public:
    PixelWriter(int w, int h) : surface_(w, h) {
        cairo_surface_flush(surface_.Get());
        data_ = cairo_image_surface_get_data(surface_.Get());
        stride_ = cairo_image_surface_get_stride(surface_.Get());
    }
    void Put(int x, int y, std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        const std::uint32_t v = Premultiply(a, r, g, b);
        std::memcpy(data_ + std::size_t(y) * stride_ + std::size_t(x) * 4, &v, 4);
    }
    CairoSurface Finish() {
        cairo_surface_mark_dirty(surface_.Get());
        return std::move(surface_);
    }

private:
    CairoSurface surface_;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
};

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Position of the lowest set bit and the width of a channel mask, so that a
// masked value scales to 0..255.
struct Channel {
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t mask) {
        if (!mask) return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    std::uint32_t Get(std::uint32_t v, std::uint32_t none = 255) const {
        if (!max) return none;
        return ((v >> shift) & max) * 255u / max;
    }
};

// Uncompressed and bit-field BMPs of 1, 4, 8, 16, 24 and 32 bits.
CairoSurface DecodeBmp(const std::uint8_t* d, std::size_t n) {
    if (n < 26) return {};
    const std::uint32_t dataOffset = Le32(d + 10);
    const std::uint32_t headerSize = Le32(d + 14);
    if (headerSize < 12 || 14 + std::size_t(headerSize) > n) return {};
    std::int64_t width, height;
    std::uint32_t bpp, compression = 0, colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = Le16(d + 18);
        height = std::int16_t(Le16(d + 20));
        bpp = Le16(d + 24);
        paletteEntry = 3;
    } else {
        if (n < 14 + 40) return {};
        width = std::int32_t(Le32(d + 18));
        height = std::int32_t(Le32(d + 22));
        bpp = Le16(d + 28);
        compression = Le32(d + 30);
        colorsUsed = Le32(d + 46);
        if (compression == 3 || compression == 6) {
            // Masks follow a 40-byte header, or are part of a longer one.
            const std::size_t at = 14 + 40;
            const int count = compression == 6 || headerSize >= 56 ? 4 : 3;
            if (n < at + std::size_t(count) * 4) return {};
            for (int i = 0; i < count; ++i) masks[i] = Le32(d + at + std::size_t(i) * 4);
        }
    }
    const bool bottomUp = height > 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || !ImageSizeAllowed(width, height)) return {};
    if (compression != 0 && compression != 3 && compression != 6) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    if (compression == 0 && bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression == 0 && bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;

    // Palette
    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        std::size_t count = colorsUsed ? colorsUsed : (std::size_t(1) << bpp);
        if (count > 256) return {};
        const std::size_t at = 14 + std::size_t(headerSize);
        if (at + count * paletteEntry > n) return {};
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = d + at + i * paletteEntry;
            palette.push_back(std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0]);
        }
    }
    const std::size_t rowBytes = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (dataOffset > n || (n - dataOffset) / rowBytes < std::size_t(height)) return {};

    // Tools that write an alpha mask but no alpha (every pixel 0) mean an
    // opaque picture, as other programs show it.
    if (masks[3] != 0 && (bpp == 16 || bpp == 32)) {
        bool anyAlpha = false;
        for (std::int64_t row = 0; row < height && !anyAlpha; ++row) {
            const std::uint8_t* src = d + dataOffset + std::size_t(row) * rowBytes;
            for (std::int64_t col = 0; col < width && !anyAlpha; ++col) {
                const std::uint32_t v = bpp == 16 ? Le16(src + std::size_t(col) * 2) : Le32(src + std::size_t(col) * 4);
                anyAlpha = (v & masks[3]) != 0;
            }
        }
        if (!anyAlpha) masks[3] = 0;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    PixelWriter out{int(width), int(height)};
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* src = d + dataOffset + std::size_t(row) * rowBytes;
        const int y = int(bottomUp ? height - 1 - row : row);
        for (std::int64_t col = 0; col < width; ++col) {
            const int x = int(col);
            if (bpp <= 8) {
                const std::size_t bit = std::size_t(col) * bpp;
                const std::uint32_t index =
                    (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1u);
                const std::uint32_t c = index < palette.size() ? palette[index] : 0;
                out.Put(x, y, 255, c >> 16, (c >> 8) & 0xFF, c & 0xFF);
            } else if (bpp == 24) {
                const std::uint8_t* p = src + std::size_t(col) * 3;
                out.Put(x, y, 255, p[2], p[1], p[0]);
            } else {
                const std::uint32_t v =
                    bpp == 16 ? Le16(src + std::size_t(col) * 2) : Le32(src + std::size_t(col) * 4);
                out.Put(x, y, alpha.Get(v), red.Get(v), green.Get(v), blue.Get(v));
            }
        }
    }
    return out.Finish();
}

struct GifInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int ReadGif(GifFileType* gif, GifByteType* buf, int length) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    const std::size_t left = in->size - in->pos;
    const std::size_t count = length < 0 ? 0 : std::min<std::size_t>(std::size_t(length), left);
    std::memcpy(buf, in->data + in->pos, count);
    in->pos += count;
    return int(count);
}

// GIF codes are at most 12 bits wide and stand for at most 4096 pixels, so
// a byte present codes at most 8 * 4096 / 12 pixels.
bool GifCanHold(std::size_t bytes, int w, int h) {
    return std::uint64_t(w) * std::uint64_t(h) * 12u <= std::uint64_t(bytes) * 8u * 4096u;
}

// The frame whose descriptor was just read, in the bytes that follow it.
CairoSurface DecodeGifFrame(GifFileType* gif, const GifInput& input, int transparent) {
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int w = desc.Width, h = desc.Height;
    if (!map || w <= 0 || h <= 0 || !ImageSizeAllowed(w, h)) return {};
    if (!GifCanHold(input.size - input.pos, w, h)) return {};
    std::vector<GifPixelType> raster(std::size_t(w) * std::size_t(h));
    const auto readLine = [&](int y) {
        return DGifGetLine(gif, raster.data() + std::size_t(y) * std::size_t(w), w) == GIF_OK;
    };
    if (desc.Interlace) {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < h; y += kStep[pass])
                if (!readLine(y)) return {};
    } else {
        for (int y = 0; y < h; ++y)
            if (!readLine(y)) return {};
    }
    PixelWriter out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int index = raster[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            if (index == transparent || index >= map->ColorCount) {
                out.Put(x, y, 0, 0, 0, 0);
            } else {
                const GifColorType& c = map->Colors[index];
                out.Put(x, y, 255, c.Red, c.Green, c.Blue);
            }
        }
    }
    return out.Finish();
}

// The first frame of a GIF, with the transparent colour of the last graphic
// control block before it.  Only that frame is decoded: a frame's pixels are
// made only once the bytes after its descriptor can code them.
CairoSurface DecodeGif(const std::uint8_t* d, std::size_t n) {
    GifInput input{d, n, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadGif, &error);
    if (!gif) return {};
    CairoSurface result;
    int transparent = NO_TRANSPARENT_COLOR;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    bool done = false;
    while (!done && DGifGetRecordType(gif, &type) == GIF_OK) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) break;
            GraphicsControlBlock gcb;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                transparent = gcb.TransparentColor;
            while (block && !done) done = DGifGetExtensionNext(gif, &block) != GIF_OK;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_OK) result = DecodeGifFrame(gif, input, transparent);
            done = true;
        } else {
            done = true;
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

// Every 8 x 8 block of a JPEG's fullest component takes at least one bit of
// entropy-coded data, so the blocks cannot outnumber the bits present.
bool JpegCanHold(std::size_t bytes, int w, int h) {
    const std::uint64_t blocks = (std::uint64_t(w) + 7) / 8 * ((std::uint64_t(h) + 7) / 8);
    return blocks <= std::uint64_t(bytes) * 8u;
}

// One colour of a CMYK pixel as the JPEG library gives it: inverted, as
// Adobe's programs store CMYK (255 is no ink), so the colour is the ink
// left out of the colour and of black.
std::uint32_t FromInvertedInk(std::uint32_t ink, std::uint32_t black) { return (ink * black + 127) / 255; }

CairoSurface DecodeJpeg(const std::uint8_t* d, std::size_t n) {
    if (n > std::numeric_limits<unsigned long>::max()) return {};
    tjhandle tj = tjInitDecompress();
    if (!tj) return {};
    CairoSurface result;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, d, (unsigned long)n, &w, &h, &subsamp, &colorspace) == 0 &&
        w > 0 && h > 0 && ImageSizeAllowed(w, h) && JpegCanHold(n, w, h)) {
        // Files for print hold CMYK, which the library does not turn into
        // RGB itself.
        const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
        const std::size_t channels = cmyk ? 4 : 3;
        std::vector<unsigned char> pixels(std::size_t(w) * h * channels);
        // A progressive file of endless scans would take endless time.
        if (tjDecompress2(tj, d, (unsigned long)n, pixels.data(), w, 0, h, cmyk ? TJPF_CMYK : TJPF_RGB,
                          TJFLAG_LIMITSCANS) == 0) {
            PixelWriter out(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* p = &pixels[(std::size_t(y) * w + x) * channels];
                    if (cmyk) {
                        out.Put(x, y, 255, FromInvertedInk(p[0], p[3]), FromInvertedInk(p[1], p[3]),
                                FromInvertedInk(p[2], p[3]));
                    } else {
                        out.Put(x, y, 255, p[0], p[1], p[2]);
                    }
                }
            result = out.Finish();
        }
    }
    tjDestroy(tj);
    return result;
}

// Bits per pixel of a PNG colour type at a bit depth; 0 for a pair that PNG
// does not have.
std::uint32_t PngBitsPerPixel(std::uint8_t colorType, std::uint8_t depth) {
    switch (colorType) {
        case 0: return depth;
        case 2: return 3u * depth;
        case 3: return depth;
        case 4: return 2u * depth;
        case 6: return 4u * depth;
        default: return 0;
    }
}

// A PNG within the bounds whose compressed data can fill its pixels:
// deflate expands a byte into at most 1032 bytes, so the image data present
// bounds the pixels.  Both are checked from the chunks before any pixel
// buffer is made.
CairoSurface DecodePngCapped(const std::uint8_t* d, std::size_t n) {
    auto be32 = [d](std::size_t at) {
        return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 |
               std::uint32_t(d[at + 2]) << 8 | std::uint32_t(d[at + 3]);
    };
    if (n < 29 || std::memcmp(d + 12, "IHDR", 4) != 0) return {};
    const std::uint32_t w = be32(16), h = be32(20);
    if (!ImageSizeAllowed(w, h)) return {};
    const std::uint32_t bits = PngBitsPerPixel(d[25], d[24]);
    if (bits == 0) return {};
    std::uint64_t compressed = 0;
    for (std::size_t at = 8; at + 8 <= n;) {
        const std::uint64_t length = be32(at);
        if (std::memcmp(d + at + 4, "IDAT", 4) == 0) compressed += std::min<std::uint64_t>(length, n - at - 8);
        if (std::memcmp(d + at + 4, "IEND", 4) == 0) break;
        at += 12 + std::size_t(std::min<std::uint64_t>(length, n));
    }
    const std::uint64_t pixelBytes = (std::uint64_t(w) * h * bits + 7) / 8;
    if (pixelBytes > compressed * kDeflateExpansion) return {};
    return CairoSurface::DecodePng(d, n);
}

[[noreturn]] void FailRead(const std::string& what, const std::string& reason = {}) {
    Raise(kImageErrorSeverity, kImageReadFailed, 0, what, reason);
}

// Refuses bytes whose header gives an image beyond the bounds.
void RefuseTooLarge(const std::string& what, ImageFormat format, const std::uint8_t* data, std::size_t size) {
    std::int64_t w = 0, h = 0;
    if (ReadImageSize(format, data, size, w, h) && !ImageSizeAllowed(w, h)) {
        Raise(kImageErrorSeverity, kImageTooLarge, 0, what, std::to_string(w), std::to_string(h));
    }
}

// The bytes a file's format shows in.
constexpr std::size_t kHead = 64 * 1024;

// The first bytes of a file (at most `most`) and its whole size; false
// when it cannot be read, with the reason when it did not open (what is no
// regular file is not read: a device never ends).
bool ReadFileStart(const std::string& path, std::size_t most, std::vector<std::uint8_t>& out, std::uint64_t& size,
                   std::string& reason) {
    files::InputFile in(path);
    reason = in.Reason();
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return false;
    size = static_cast<std::uint64_t>(end);
    in.seekg(0);
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, most)));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace

bool ImageSizeAllowed(std::int64_t width, std::int64_t height) {
    return width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}

bool ReadImageSize(ImageFormat format, const std::uint8_t* d, std::size_t n, std::int64_t& width,
                   std::int64_t& height) {
    switch (format) {
        case ImageFormat::Png:
            if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
            width = std::int64_t(d[16]) << 24 | std::int64_t(d[17]) << 16 | std::int64_t(d[18]) << 8 | d[19];
            height = std::int64_t(d[20]) << 24 | std::int64_t(d[21]) << 16 | std::int64_t(d[22]) << 8 | d[23];
            return true;
        case ImageFormat::Bmp:
            if (n < 26) return false;
            if (Le32(d + 14) == 12) {
                width = Le16(d + 18);
                height = std::abs(std::int64_t{std::int16_t(Le16(d + 20))});
            } else {
                width = std::int32_t(Le32(d + 18));
                height = std::abs(std::int64_t{std::int32_t(Le32(d + 22))});
            }
            return true;
        case ImageFormat::Gif:
            // The logical screen; each frame is held to the bounds again.
            if (n < 10) return false;
            width = Le16(d + 6);
            height = Le16(d + 8);
            return true;
        case ImageFormat::Jpeg: {
            if (n > std::numeric_limits<unsigned long>::max()) return false;
            tjhandle tj = tjInitDecompress();
            if (!tj) return false;
            int w = 0, h = 0, subsamp = 0, colorspace = 0;
            const bool read = tjDecompressHeader3(tj, d, (unsigned long)n, &w, &h, &subsamp, &colorspace) == 0;
            tjDestroy(tj);
            width = w;
            height = h;
            return read;
        }
        case ImageFormat::None: break;
    }
    return false;
}

ImageFormat DetectImageFormat(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(d, png, 8) == 0) return ImageFormat::Png;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
    if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
        // The DIB header size tells a BMP from a text that starts with "BM".
        const std::uint32_t header = Le32(d + 14);
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
            header == 108 || header == 124)
            return ImageFormat::Bmp;
    }
    return ImageFormat::None;
}

CairoSurface DecodeImage(ImageFormat format, const std::uint8_t* data, std::size_t size) {
    switch (format) {
        case ImageFormat::Png: return DecodePngCapped(data, size);
        case ImageFormat::Bmp: return DecodeBmp(data, size);
        case ImageFormat::Gif: return DecodeGif(data, size);
        case ImageFormat::Jpeg: return DecodeJpeg(data, size);
        case ImageFormat::None: break;
    }
    return {};
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    files::InputFile in(path);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace kit

kit::Image* IMAGE_New() { return new kit::Image(); }

void IMAGE_Dispose(kit::Image* image) { delete image; }

kit::Image* IMAGE_NewSized(int width, int height, const kit::Image* like) {
    auto* image = new kit::Image();
    image->pixels = kit::CairoSurface(width, height);
    if (like) image->format = like->format;
    return image;
}

void IMAGE_Reset(kit::Image* image) {
    if (image) image->pixels = kit::CairoSurface();
}

void IMAGE_QueryExt(const kit::Image* image, std::int16_t* width, std::int16_t* height) {
    if (width) *width = image ? kit::ClampCoord(image->Width()) : 0;
    if (height) *height = image ? kit::ClampCoord(image->Height()) : 0;
}

kit::ImageFormat IMAGE_GetFileFmt(const kit::Image* image) {
    return image ? image->format : kit::ImageFormat::None;
}

void IMAGE_SetFileFmt(kit::Image* image, kit::ImageFormat format) {
    if (image) image->format = format;
}

int IMAGE_GetScanFlags(const kit::Image* image) { return image ? image->scanFlags : 0; }

void IMAGE_SetScanFlags(kit::Image* image, int flags) {
    if (image) image->scanFlags = flags;
}

std::vector<std::uint8_t> IMAGE_BufWrite(const kit::Image* image) {
    if (!image || image->IsEmpty()) return {};
    return image->pixels.EncodePng();
}

void IMAGE_BufRead(kit::Image* image, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes) kit::RefuseTooLarge("buffer", kit::ImageFormat::Png, bytes, size);
    kit::CairoSurface pixels = bytes ? kit::DecodePngCapped(bytes, size) : kit::CairoSurface();
    if (pixels.IsNull()) kit::FailRead("buffer");
    image->pixels = std::move(pixels);
    image->format = IMAGE_FileFmtND;
}

kit::ImageFormat IMAGE_FileFindFmt(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileSize = 0;
    std::string reason;
    if (!kit::ReadFileStart(path, kit::kHead, bytes, fileSize, reason)) return kit::ImageFormat::None;
    return kit::DetectImageFormat(bytes.data(), bytes.size());
}

kit::Image* IMAGE_FileLoad(const std::string& path) {
    // The size that the header gives is checked before the file is read
    // whole; a file too long for any image within the bounds is not read.
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileSize = 0;
    std::string reason;
    if (!kit::ReadFileStart(path, kit::kHead, bytes, fileSize, reason)) kit::FailRead(path, reason);
    const kit::ImageFormat format = kit::DetectImageFormat(bytes.data(), bytes.size());
    // A file whose start is no picture's is not read on.
    if (format == kit::ImageFormat::None) kit::FailRead(path);
    kit::RefuseTooLarge(path, format, bytes.data(), bytes.size());
    if (fileSize > kit::kMaxImageFileBytes) kit::FailRead(path);
    if (fileSize > bytes.size()) {
        if (!kit::ReadWholeFile(path, bytes)) kit::FailRead(path);
        kit::RefuseTooLarge(path, format, bytes.data(), bytes.size());
    }
    kit::CairoSurface pixels = kit::DecodeImage(format, bytes.data(), bytes.size());
    if (pixels.IsNull()) kit::FailRead(path);
    auto* image = new kit::Image();
    image->pixels = std::move(pixels);
    image->format = format;
    return image;
}

void IMAGE_FileSave(const kit::Image* image, const std::string& path, kit::ImageFormat format) {
    if (!image || image->IsEmpty() || format != IMAGE_FileFmtND) {
        kit::Raise(kit::kImageErrorSeverity, kit::kImageWriteFailed, 0, path);
    }
    const std::vector<std::uint8_t> bytes = image->pixels.EncodePng();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out || bytes.empty()) kit::Raise(kit::kImageErrorSeverity, kit::kImageWriteFailed, 0, path);
}

kit::ImageFormat IMAGE_FileFindFmt(const FILE_File* file) {
    return file ? IMAGE_FileFindFmt(FILE_GetSpecName(file)) : kit::ImageFormat::None;
}

kit::Image* IMAGE_FileLoad(const FILE_File* file) {
    return IMAGE_FileLoad(file ? FILE_GetSpecName(file) : std::string());
}

void IMAGE_FileSave(const kit::Image* image, FILE_File* file, kit::ImageFormat format) {
    const std::string path = file ? FILE_GetSpecName(file) : std::string();
    if (!file || !image || image->IsEmpty() || format != IMAGE_FileFmtND) {
        kit::Raise(kit::kImageErrorSeverity, kit::kImageWriteFailed, 0, path);
    }
    const std::vector<std::uint8_t> bytes = image->pixels.EncodePng();
    if (bytes.empty()) kit::Raise(kit::kImageErrorSeverity, kit::kImageWriteFailed, 0, path);
    // A file that opens now was closed: open it for this save only.
    const bool openedHere =
        FILE_TryOpen(file, FILE_ModeWrite) || FILE_TryCreateOpen(file, 0664, 0, 0);
    FILE_WriteNBytes(file, bytes.data(), bytes.size());
    if (openedHere) FILE_Close(file);
}

void IMAGE_StretchRect(const kit::Image* src, kit::Rect from, kit::Image* dst, kit::Rect to) {
    if (!src || !dst || src->IsEmpty() || dst->IsEmpty() || from.Empty() || to.Empty()) return;
    cairo_t* cr = cairo_create(dst->pixels.Get());
    cairo_rectangle(cr, to.x, to.y, to.w, to.h);
    cairo_clip(cr);
    cairo_translate(cr, to.x, to.y);
    cairo_scale(cr, double(to.w) / from.w, double(to.h) / from.h);
    cairo_set_source_surface(cr, src->pixels.Get(), -from.x, -from.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}
