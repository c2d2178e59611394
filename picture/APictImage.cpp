/*
 * Keeps the rectangle of a placed bitmap and its stored form. Hit tests, moves and transforms work
 * on fRect alone, while Write and Read carry the icon through the project stream and must agree
 * field by field. An image the kit finds too large takes a side path: Read keeps its bytes in
 * fUnshown and Write puts them out again.
 */
#include "picture/APictImage.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/AVelmoStreamHelper.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "kit/core/err.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"
#include "picture/ARectangularPictObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

namespace {

XSaveable* MakeImage() { return new APictImage; }
// Runs during static initialisation, so that a stream meeting this tag can make an empty
// APictImage for Read to fill.
const int registered = RegisterStreamFactory(&MakeImage, AStreamTag("PcIm"));

const kit::Image* ImageOf(const AIcon& icon) {
    return icon.Get() != nullptr ? ICON_GetVolImage(icon.Get()) : nullptr;
}

}  // namespace

APictImage::APictImage(const AIcon& icon, const ARealRect& rect) : fRect(rect) {
    (void)registered;
    fIcon.CopyImageFrom(icon);
}

bool APictImage::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint&) {
    return fRect.x <= real.x && real.x <= fRect.x + fRect.width && fRect.y <= real.y &&
           real.y <= fRect.y + fRect.height;
}

void APictImage::MoveBy(ALayer*, const ARealPoint& offset) {
    fRect.x += offset.x;
    fRect.y += offset.y;
}

void APictImage::GetScreenBounds(AView* view, ALocalRect& bounds) {
    if (ALayer* layer = LayerOf(view)) layer->RealRectToScreen(fRect, bounds);
}

std::function<void()> APictImage::KeepShape(int) {
    // The rectangle is captured by value, so the function brings back the shape of this moment. It
    // also holds the object's pointer and must not run after the image is deleted.
    return [this, rect = fRect] { fRect = rect; };
}

int APictImage::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    fRect = ARectangularPictObject::TransformedRect(fRect, matrix);
    newBounds = fRect;
    return 1;
}

// Works out the same rectangle as Transform but leaves fRect alone, so the reach can be known
// before anything is changed.
ARealRect APictImage::TransformedReach(const AXformMatrix& matrix, int) {
    ARealRect reach;
    reach.IncludeReach(ARectangularPictObject::TransformedRect(fRect, matrix));
    return reach;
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
    WriteFiniteRealRect(stream, fRect);
    stream.WriteShort(fIcon.fWord1).WriteShort(fIcon.fWord2);
    const kit::Image* image = ImageOf(fIcon);
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> bytes;
    // A loaded image comes first. With neither an image nor kept bytes, the size goes out as 0 x 0
    // and the block holds just its 1023 slack bytes.
    if (image != nullptr && !image->IsEmpty()) {
        IMAGE_QueryExt(image, &width, &height);
        bytes = IMAGE_BufWrite(image);
    } else if (!fUnshown.empty()) {
        // An image too large to show goes back as it came.
        width = fUnshownWidth;
        height = fUnshownHeight;
        bytes = fUnshown;
    }
    stream.WriteShort(width).WriteShort(height);
    // An image of 5000 bytes gives n = 6023, the last 1023 of them zeros. Read takes n above
    // kBlockSlack as the sign that an image is there, so the two must use the same slack.
    const auto n = static_cast<std::int32_t>(bytes.size()) + kBlockSlack;
    bytes.resize(static_cast<std::size_t>(n), 0);
    stream.WriteInt(n);
    stream.WriteBytes(bytes.data(), n);
}

std::string APictImage::TooLargeText(const std::string& what, const std::string& width, const std::string& height) {
    // A header gives at most 2^32 - 1 pixels a side: their product, and
    // the megabytes at 4 bytes a pixel rounded up, stay within 64 bits.
    constexpr std::uint64_t kMostSide = 0xFFFFFFFFu;
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    // Text that is not a number leaves the 0 set above.
    std::from_chars(width.data(), width.data() + width.size(), w);
    std::from_chars(height.data(), height.data() + height.size(), h);
    const std::uint64_t pixels = std::min(w, kMostSide) * std::min(h, kMostSide);
    // At 4 bytes a pixel, 2^18 pixels fill one megabyte; adding 2^18 - 1 before the shift rounds
    // up. So 16384 x 16384, which is 2^28 pixels, gives 1024, and a single pixel gives 1.
    const std::uint64_t megabytes = (pixels + (std::uint64_t{1} << 18) - 1) >> 18;
    return what + " is " + width + " x " + height + " pixels (" + std::to_string(megabytes) +
           " MB when shown), too large: a picture may have at most " + std::to_string(kit::kMaxImagePixels) +
           " pixels (" + std::to_string(kit::kMaxImagePixels * 4 >> 20) + " MB) and " +
           std::to_string(kit::kMaxImageSide) + " pixels a side.";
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
    // record that does not read.  An image beyond the kit's bounds is not
    // decoded: it stays unshown, kept as read for the next save, and the
    // project says so once it is open.
    fUnshown.clear();
    if (n > kBlockSlack) {
        // The error code separates the two cases: kImageTooLarge is cleared and the bytes are
        // kept, any other code fails the whole read.
        kit::CatchFrame([&] { fIcon.LoadFromBuffer(bytes.data(), bytes.size()); },
                        [&](const kit::ErrorRecord& error) {
                            if (error.code != kit::kImageTooLarge) AStream::FailBadFormat();
                            ERR_Clear();
                            // Write adds the slack again, so it is cut off here; otherwise the
                            // block would grow by 1023 bytes with each opening and saving.
                            bytes.resize(bytes.size() - static_cast<std::size_t>(kBlockSlack));
                            fUnshown = std::move(bytes);
                            fUnshownWidth = width;
                            fUnshownHeight = height;
                            // Without a helper on the stream the image is still kept; only the
                            // message is dropped.
                            if (AVelmoStreamHelper* helper = AVelmoStreamHelper::Of(stream)) {
                                helper->AddMessage("* " + TooLargeText("A picture of the project", error.args[1],
                                                                       error.args[2]) +
                                                   " It is kept in the project, not shown.");
                            }
                        });
    }
    // Set after the loading, so that the stored directions stand whatever LoadFromBuffer does to
    // the icon.
    fIcon.fWord1 = xDirection;
    fIcon.fWord2 = yDirection;
}
