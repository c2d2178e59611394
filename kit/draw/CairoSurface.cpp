/*
 * Owns one Cairo image surface per object and works on its bytes directly. Sizes come in two
 * kinds: raw pixel counts, which the loops and bounds checks use, and drawing units, which Width
 * and Height answer after dividing by the device scale. Code that touches the bytes flushes Cairo
 * first, steps rows by the stride and marks the surface dirty after writing, so that Cairo's
 * drawing and the direct access see each other's results. A null surface is an ordinary state of
 * size 0 by 0, and failed decoding ends in it too.
 */
#include "kit/draw/CairoSurface.h"

#include <cairo.h>
#include <algorithm>
#include <cstring>
#include <utility>

namespace kit {
namespace {

// A surface's pixels, whatever its scale.
int RawWidth(cairo_surface_t* s) { return s ? cairo_image_surface_get_width(s) : 0; }
int RawHeight(cairo_surface_t* s) { return s ? cairo_image_surface_get_height(s) : 0; }

// How many pixels a unit of drawing covers each way (2 on a display of
// scale 2).
int ScaleOf(cairo_surface_t* s) {
    // A null surface answers 1, so that Width and Height can divide without a check of their own.
    if (!s) return 1;
    double x = 1, y = 1;
    cairo_surface_get_device_scale(s, &x, &y);
    // The horizontal scale alone decides, as SetScale sets both directions alike.
    return x >= 2 ? 2 : 1;
}

}  // namespace

// Negative sizes become 0, because Cairo answers them with a surface in an error state. The 0 by 0
// result still counts as a surface: IsNull is false for it.
CairoSurface::CairoSurface(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width < 0 ? 0 : width,
                                          height < 0 ? 0 : height)) {}

// A surface in an error state is released and becomes null, so callers such as DecodePng need only
// ask IsNull.
CairoSurface::CairoSurface(cairo_surface_t* adopted) : surface_(adopted) {
    if (surface_ && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
}

CairoSurface::~CairoSurface() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Copies the pixels, not the reference. The member starts out null, which the move assignment in
// here relies on, since it destroys whatever surface it finds. A null source leaves the copy null.
CairoSurface::CairoSurface(const CairoSurface& other) {
    if (other.surface_) {
        *this = CairoSurface(RawWidth(other.surface_), RawHeight(other.surface_));
        // Without the scale the copy would change size in units: 40 pixels at scale 2 are 20
        // units, but 40 at scale 1.
        const int scale = ScaleOf(other.surface_);
        cairo_surface_set_device_scale(surface_, scale, scale);
        cairo_surface_flush(other.surface_);
        cairo_surface_flush(surface_);
        const int rows = RawHeight(surface_);
        const int srcStride = cairo_image_surface_get_stride(other.surface_);
        const int dstStride = cairo_image_surface_get_stride(surface_);
        const unsigned char* src = cairo_image_surface_get_data(other.surface_);
        unsigned char* dst = cairo_image_surface_get_data(surface_);
        // Each side steps by its own stride, which may be longer than the 4 bytes a pixel that are
        // copied.
        for (int y = 0; y < rows; ++y) {
            std::memcpy(dst + std::size_t(y) * dstStride, src + std::size_t(y) * srcStride,
                        std::size_t(RawWidth(surface_)) * 4);
        }
        cairo_surface_mark_dirty(surface_);
    }
}

CairoSurface& CairoSurface::operator=(const CairoSurface& other) {
    // The temporary selects the move assignment, so this does not call itself, and the old surface
    // is released only once the copy exists.
    if (this != &other) *this = CairoSurface(other);
    return *this;
}

CairoSurface::CairoSurface(CairoSurface&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

CairoSurface& CairoSurface::operator=(CairoSurface&& other) noexcept {
    if (this != &other) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

int CairoSurface::Width() const { return RawWidth(surface_) / ScaleOf(surface_); }
int CairoSurface::Height() const { return RawHeight(surface_) / ScaleOf(surface_); }
int CairoSurface::Scale() const { return ScaleOf(surface_); }

void CairoSurface::SetScale(int scale) {
    if (surface_) cairo_surface_set_device_scale(surface_, scale, scale);
}

std::uint32_t CairoSurface::Pixel(int x, int y) const {
    // The bounds are raw pixels: a surface 20 units wide at scale 2 takes x from 0 to 39. Outside
    // them, or on a null surface, the answer is 0, the same as a transparent pixel.
    if (!surface_ || x < 0 || y < 0 || x >= RawWidth(surface_) || y >= RawHeight(surface_)) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) +
                               std::size_t(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    std::memcpy(&v, row + std::size_t(x) * 4, 4);
    return v;
}

void CairoSurface::SetPixel(int x, int y, std::uint32_t argb) {
    if (!surface_ || x < 0 || y < 0 || x >= RawWidth(surface_) || y >= RawHeight(surface_)) return;
    cairo_surface_flush(surface_);
    unsigned char* row = cairo_image_surface_get_data(surface_) +
                         std::size_t(y) * cairo_image_surface_get_stride(surface_);
    std::memcpy(row + std::size_t(x) * 4, &argb, 4);
    // Tells Cairo that the bytes changed behind its back; it may otherwise go on using what it
    // cached.
    cairo_surface_mark_dirty(surface_);
}

void CairoSurface::Fill(std::uint32_t argb) {
    if (!surface_) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const int width = RawWidth(surface_), height = RawHeight(surface_);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(data + std::size_t(y) * stride + std::size_t(x) * 4, &argb, 4);
    cairo_surface_mark_dirty(surface_);
}

long CairoSurface::CountDifferences(const CairoSurface& other) const {
    const int w = RawWidth(surface_), h = RawHeight(surface_);
    const int ow = RawWidth(other.surface_), oh = RawHeight(other.surface_);
    // Sizes of 10 by 4 and 8 by 6 count as 10 * 6 = 60 differences. Raw sizes are compared, so the
    // scale plays no part.
    if (w != ow || h != oh) return long(std::max(w, ow)) * std::max(h, oh);
    if (!surface_ || !other.surface_) return 0;
    cairo_surface_flush(surface_);
    cairo_surface_flush(other.surface_);
    const unsigned char* a = cairo_image_surface_get_data(surface_);
    const unsigned char* b = cairo_image_surface_get_data(other.surface_);
    const int sa = cairo_image_surface_get_stride(surface_);
    const int sb = cairo_image_surface_get_stride(other.surface_);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::memcmp(a + std::size_t(y) * sa + std::size_t(x) * 4,
                            b + std::size_t(y) * sb + std::size_t(x) * 4, 4) != 0)
                ++n;
    return n;
}

bool CairoSurface::SamePixels(const CairoSurface& other) const {
    // A null surface and a 0 by 0 one have no differing pixels, so the null states are compared as
    // well.
    return IsNull() == other.IsNull() && CountDifferences(other) == 0;
}

namespace {

// Cairo may deliver the PNG in several pieces; each is appended in order to the vector passed as
// the closure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct ReadCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* in = static_cast<ReadCursor*>(closure);
    // The position never passes the size, so the subtraction cannot wrap. With 4 bytes left and 8
    // asked for, the read fails whole, and DecodePng ends with a null surface.
    if (in->size - in->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, in->data + in->pos, length);
    in->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> CairoSurface::EncodePng() const {
    std::vector<std::uint8_t> out;
    if (surface_) cairo_surface_write_to_png_stream(surface_, AppendBytes, &out);
    return out;
}

CairoSurface CairoSurface::DecodePng(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp never reads past a short buffer.
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return CairoSurface();
    ReadCursor cursor{data, size, 0};
    CairoSurface decoded(cairo_image_surface_create_from_png_stream(ReadBytes, &cursor));
    if (decoded.IsNull()) return decoded;
    if (cairo_image_surface_get_format(decoded.surface_) == CAIRO_FORMAT_ARGB32) return decoded;
    // Opaque PNGs come back as RGB24: give every surface of the kit one format.
    CairoSurface argb(decoded.Width(), decoded.Height());
    cairo_t* cr = cairo_create(argb.surface_);
    cairo_set_source_surface(cr, decoded.surface_, 0, 0);
    // SOURCE replaces the destination pixels instead of blending them over the transparent ones.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return argb;
}

bool CairoSurface::WritePng(const std::string& path) const {
    return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace kit
