#include "picture/APictImage.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "kit/core/err.h"
#include "kit/draw/draw.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"
#include "picture/ARectangularPictObject.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

XSaveable* MakeImage() { return new APictImage; }
const int registered = RegisterStreamFactory(&MakeImage, AStreamTag("PcIm"));

struct ImageDisposer {
    void operator()(kit::Image* image) const { IMAGE_Dispose(image); }
};

const kit::Image* ImageOf(const AIcon& icon) {
    return icon.Get() != nullptr ? ICON_GetVolImage(icon.Get()) : nullptr;
}

std::int16_t Rounded(double value) { return static_cast<std::int16_t>(value + 0.5); }

}  // namespace

APictImage::APictImage(const AIcon& icon, const ARealRect& rect) : fRect(rect) {
    (void)registered;
    fIcon.CopyImageFrom(icon);
}

kit::Rect APictImage::SourceRect(const ALocalRect& destination, const ALocalRect& visible, int width, int height,
                                 bool flipX, bool flipY) {
    double fx = static_cast<double>(visible.x - destination.x) / destination.width;
    double fy = static_cast<double>(visible.y - destination.y) / destination.height;
    const double fw = static_cast<double>(visible.width) / destination.width;
    const double fh = static_cast<double>(visible.height) / destination.height;
    if (flipX) fx = std::fabs(1.0 - fx - fw);
    if (flipY) fy = std::fabs(1.0 - fy - fh);
    return kit::Rect{Rounded(width * fx), Rounded(height * fy), Rounded(width * fw), Rounded(height * fh)};
}

bool APictImage::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint&) {
    return fRect.x <= real.x && real.x <= fRect.x + fRect.width && fRect.y <= real.y &&
           real.y <= fRect.y + fRect.height;
}

void APictImage::Draw(ALayer* layer, std::int32_t) {
    const kit::Image* image = ImageOf(fIcon);
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (image == nullptr || image->IsEmpty() || port == nullptr) return;
    ALocalRect destination;
    layer->RealRectToScreen(fRect, destination);
    if (destination.width <= 0 || destination.height <= 0) return;
    // Only the part inside the port's clip region is stretched and drawn.
    ALocalRect clip;
    layer->PortRectToLocal(DRAW_QueryClipRgnBounds(port), clip);
    const std::int32_t left = std::max(destination.x, clip.x);
    const std::int32_t top = std::max(destination.y, clip.y);
    const std::int32_t right = std::min(destination.x + destination.width, clip.x + clip.width);
    const std::int32_t bottom = std::min(destination.y + destination.height, clip.y + clip.height);
    if (right <= left || bottom <= top) return;
    const ALocalRect visible{left, top, right - left, bottom - top};

    std::int32_t horizontal = 2;
    std::int32_t vertical = 1;
    if (AScaleManager* scale = layer->GetScaleManager()) {
        horizontal = scale->GetHorizontalDirection();
        vertical = scale->GetVerticalDirection();
    }
    const bool flipX = horizontal != fIcon.fWord1;
    const bool flipY = vertical != fIcon.fWord2;
    std::int16_t width = 0;
    std::int16_t height = 0;
    IMAGE_QueryExt(image, &width, &height);
    const kit::Rect from = SourceRect(destination, visible, width, height, flipX, flipY);
    if (from.w <= 0 || from.h <= 0) return;

    std::unique_ptr<kit::Image, ImageDisposer> part(IMAGE_NewSized(visible.width, visible.height, image));
    IMAGE_StretchRect(image, from, part.get(),
                      kit::Rect{0, 0, static_cast<std::int16_t>(visible.width), static_cast<std::int16_t>(visible.height)});
    int flags = IMAGE_GetScanFlags(part.get());
    if (flipX) flags ^= kMirrorX;
    if (flipY) flags ^= kMirrorY;
    IMAGE_SetScanFlags(part.get(), flags);
    kit::Rect at;
    layer->LocalRectToPort(visible, at);
    DRAW_Image(port, part.get(), at);
}

void APictImage::MoveBy(ALayer*, const ARealPoint& offset) {
    fRect.x += offset.x;
    fRect.y += offset.y;
}

void APictImage::GetScreenBounds(AView* view, ALocalRect& bounds) {
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(fRect, bounds);
}

int APictImage::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    fRect = ARectangularPictObject::TransformedRect(fRect, matrix);
    newBounds = fRect;
    return 1;
}

void APictImage::Redraw(AView* view) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    ALocalRect r;
    GetScreenBounds(layer, r);
    InvalidateCorners(layer, r, kRedrawSquare);
}

void APictImage::Write(AStream& stream) {
    APictObject::Write(stream);
    WriteRealRect(stream, fRect);
    stream.WriteShort(fIcon.fWord1).WriteShort(fIcon.fWord2);
    const kit::Image* image = ImageOf(fIcon);
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> bytes;
    if (image != nullptr && !image->IsEmpty()) {
        IMAGE_QueryExt(image, &width, &height);
        bytes = IMAGE_BufWrite(image);
    }
    stream.WriteShort(width).WriteShort(height);
    const auto n = static_cast<std::int32_t>(bytes.size()) + kBlockSlack;
    bytes.resize(static_cast<std::size_t>(n), 0);
    stream.WriteInt(n);
    stream.WriteBytes(bytes.data(), n);
}

void APictImage::Read(AStream& stream) {
    APictObject::Read(stream);
    stream.ReadFiniteDouble(fRect.x).ReadFiniteDouble(fRect.y);
    stream.ReadFiniteDouble(fRect.width).ReadFiniteDouble(fRect.height);
    std::int16_t xDirection = 0;
    std::int16_t yDirection = 0;
    stream.ReadShort(xDirection).ReadShort(yDirection);
    std::int16_t width = 0;
    std::int16_t height = 0;
    stream.ReadShort(width).ReadShort(height);
    std::int32_t n = 0;
    stream.ReadCount(n);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    if (n > 0 && stream.ReadBytes(bytes.data(), n) == 0) AStream::FailBadFormat();
    // A block of only its slack holds no image.
    // Image bytes that do not decode are a damaged file, as any other
    // record that does not read.
    if (n > kBlockSlack) {
        kit::CatchFrame([&] { fIcon.LoadFromBuffer(bytes.data(), bytes.size()); },
                        [] { AStream::FailBadFormat(); });
    }
    fIcon.fWord1 = xDirection;
    fIcon.fWord2 = yDirection;
}
