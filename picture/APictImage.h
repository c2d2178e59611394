// A bitmap placed on a "Maps" layer (a scanned map, an air photo): the kit
// image with the layer's axis directions at the time of placing, and its
// rectangle in real coordinates.  Drawn stretched into the rectangle, only
// the part that is visible, mirrored along an axis whose direction changed
// since; neither exported nor described.  The image is saved in the project
// as PNG bytes under "PcIm".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AIcon.h"
#include "geometry/ARealRect.h"
#include "kit/objects/object.h"
#include "picture/APictObject.h"

class APictImage : public APictObject {
public:
    // The object type code: the characters "Pctm".
    static constexpr std::uint32_t kObjectType = 0x5063746D;
    // Bytes the stored image block holds beyond the image's own.
    static constexpr std::int32_t kBlockSlack = 1023;
    // Pixels of the squares that cover the handles on redraw.
    static constexpr std::int32_t kRedrawSquare = 5;
    // The kit scan flags that mirror an image along x and along y.
    static constexpr int kMirrorX = 4;
    static constexpr int kMirrorY = 1;

    APictImage() = default;
    // The icon's image and direction words are copied.
    APictImage(const AIcon& icon, const ARealRect& rect);

    kit::Icon* GetIconHandle() const { return fIcon.Get(); }
    const AIcon& GetIcon() const { return fIcon; }
    AIcon& GetIcon() { return fIcon; }
    const ARealRect& Rect() const { return fRect; }

    // The part of an image of size (width, height) that shows when the
    // destination rectangle is visible only in `visible` (pixels), turned
    // for the axes whose direction changed.
    static kit::Rect SourceRect(const ALocalRect& destination, const ALocalRect& visible, int width, int height,
                                bool flipX, bool flipY);

    // Inside the rectangle, borders included.
    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    bool CanExport(std::int32_t, std::int32_t) override { return false; }
    void ExportPlain(std::ostream&, ALayer*, std::int32_t, std::int32_t) override {}
    std::int32_t KindCode() const override { return kImageKind; }
    std::uint32_t TypeCode() const override { return kObjectType; }

    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView*) override { return fRect; }
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;
    // Invalidates 5 x 5 squares on the four corners.
    void Redraw(AView* view) override;

    // The base; the rectangle; the two direction words; the image size; the
    // block size n and n bytes: the PNG bytes, then zeros.  An image beyond
    // the kit's bounds is read without its pixels (it is not shown) and
    // written back as it was read.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    // Whether the image was read without its pixels, being too large.
    bool IsUnshown() const { return !fUnshown.empty(); }
    // "<what> is 16384 x 16384 pixels (1024 MB when shown), too large: a
    // picture may have at most ... pixels (... MB) and ... pixels a side."
    static std::string TooLargeText(const std::string& what, const std::string& width, const std::string& height);
    AStreamTag StreamTag() const override { return AStreamTag("PcIm"); }

private:
    AIcon fIcon;
    ARealRect fRect{0.0, 0.0, 0.0, 0.0};
    // The image bytes and size of an image too large to show.
    std::vector<std::uint8_t> fUnshown;
    std::int16_t fUnshownWidth = 0;
    std::int16_t fUnshownHeight = 0;
};
