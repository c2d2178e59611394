// The drawing of a placed image: the visible part of the image, stretched
// and turned as the axes go.
#include "picture/APictImage.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "kit/draw/draw.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lets a unique_ptr release a kit image through IMAGE_Dispose.
struct ImageDisposer {
    void operator()(kit::Image* image) const { IMAGE_Dispose(image); }
};

const kit::Image* ImageOf(const AIcon& icon) {
    return icon.Get() != nullptr ? ICON_GetVolImage(icon.Get()) : nullptr;
}

// The cast cuts toward zero, so adding 0.5 rounds to the nearest for values from 0 up: 2.4 gives 2
// and 2.5 gives 3.
std::int16_t Rounded(double value) { return static_cast<std::int16_t>(value + 0.5); }

}  // namespace

kit::Rect APictImage::SourceRect(const ALocalRect& destination, const ALocalRect& visible, int width, int height,
                                 bool flipX, bool flipY) {
    // Positions become fractions of the destination, whose sides must not be 0. With a destination
    // at 100, 200 wide, and a visible part at 120, 50 wide, fx is 0.1 and fw 0.25: an image 400
    // wide gives x 40 and width 100. Flipped, fx becomes 0.65 and x 260.
    double fx = static_cast<double>(visible.x - destination.x) / destination.width;
    double fy = static_cast<double>(visible.y - destination.y) / destination.height;
    const double fw = static_cast<double>(visible.width) / destination.width;
    const double fh = static_cast<double>(visible.height) / destination.height;
    // When the visible part reaches the far edge, the difference may come out a trace below 0;
    // fabs keeps it positive.
    if (flipX) fx = std::fabs(1.0 - fx - fw);
    if (flipY) fy = std::fabs(1.0 - fy - fh);
    return kit::Rect{Rounded(width * fx), Rounded(height * fy), Rounded(width * fw), Rounded(height * fh)};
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
    // Intersects the destination with the clip rectangle. Rectangles that only touch give right
    // equal to left and count as empty.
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
    // A narrow strip of a much enlarged image can round to nothing: 1 of 1000 screen pixels over
    // an image 100 wide is 0.1 pixel.
    if (from.w <= 0 || from.h <= 0) return;

    // The part has the size of the visible area, so a large zoom does not call for a bitmap of the
    // whole destination.
    std::unique_ptr<kit::Image, ImageDisposer> part(IMAGE_NewSized(visible.width, visible.height, image));
    IMAGE_StretchRect(image, from, part.get(),
                      kit::Rect{0, 0, static_cast<std::int16_t>(visible.width), static_cast<std::int16_t>(visible.height)});
    int flags = IMAGE_GetScanFlags(part.get());
    // SourceRect has only chosen the part from the other side; this flag turns its pixels.
    // Exclusive or toggles the bit, so a mirroring already set on the new image is kept in
    // account.
    if (flipX) flags ^= kMirrorX;
    if (flipY) flags ^= kMirrorY;
    IMAGE_SetScanFlags(part.get(), flags);
    kit::Rect at;
    layer->LocalRectToPort(visible, at);
    DRAW_Image(port, part.get(), at);
}
