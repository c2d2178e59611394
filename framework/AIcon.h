// The value wrapper of a kit icon, with loading and saving of its image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/AOIResource.h"
#include "kit/core/err.h"
#include "kit/objects/object.h"

class AFile;

class AIcon : public AKitResource<kit::Icon> {
public:
    // Alignments of AlignedOrigin: one horizontal and one vertical bit.
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignRight = 2;
    static constexpr int kAlignCentre = 4;
    static constexpr int kAlignTop = 16;
    static constexpr int kAlignBottom = 32;
    static constexpr int kAlignMiddle = 64;
    static constexpr int kAlignBaseline = 128;  // the bottom, for icons

    AIcon() = default;
    AIcon(kit::Icon* icon, int adopt) : AKitResource(icon, adopt) {}
    AIcon(const std::string& module, const std::string& name);
    AIcon(const AIcon& other) = default;
    AIcon& operator=(const AIcon& other);
    // An icon that put an image of its own into the kit icon drops that
    // image when it is the icon's last holder.
    ~AIcon() override;

    // The icon's width and height (0 x 0 without icon or image).
    void GetSize(std::int16_t& width, std::int16_t& height) const;
    // The rectangle the icon covers when drawn for point p with the given
    // alignment (16-bit arithmetic, halves rounded toward zero).  A bit
    // group that names no listed alignment leaves that coordinate at p.
    kit::Rect AlignedOrigin(kit::Point p, int alignment) const;

    // Reads any image format the kit knows into the icon.  Answers 1 when
    // the file held a known format and was read, 0 otherwise; on 0 the icon
    // is left as it was, and `failure`, when given, gets the kit's error
    // (an image beyond the kit's bounds: kit::kImageTooLarge with the width
    // and height as arguments 2 and 3; a file that did not open, or is no
    // regular file: kit::kImageReadFailed with the system's reason as
    // argument 2).  Raises only when memory runs out (the memory error
    // passes on, as std::bad_alloc).
    int LoadFromFile(AFile& file, kit::ErrorRecord* failure = nullptr);
    // Writes the icon's image in the kit's own format.  Answers 1 when it
    // was written, 0 otherwise.  Never raises.
    int SaveToFile(AFile& file);
    // Reads an image from a buffer written by IMAGE_BufWrite; raises the
    // kit's image error when the buffer holds no image.
    void LoadFromBuffer(const void* data, std::size_t size);
    // Takes a copy of the other icon's image and its two words.
    void CopyImageFrom(const AIcon& other);

    bool OwnsImage() const { return fOwnsImage != 0; }

    // Two words that travel with the icon; its users give them a meaning
    // (the picture layer keeps the axis directions of a placed image).
    std::int16_t fWord1 = 0;
    std::int16_t fWord2 = 0;

private:
    // The kit icon, made when the wrapper has none.
    kit::Icon* EnsureIcon();

    std::int32_t fOwnsImage = 0;
};
