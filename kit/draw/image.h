// IMAGE_: images.  An image is a block of ARGB pixels with the file format
// it came from or will be saved in.  PNG is the kit's own format
// (IMAGE_FileFmtND); PNG, BMP, GIF and JPEG files are read.
//
// Failures to read or write throw kit::Failure with the pending error
// filled: code kImageReadFailed or kImageWriteFailed, the file name (or
// "buffer") as first argument; a file that did not open (missing, no
// regular file) has the system's reason as second argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/Geometry.h"
#include "kit/files/file.h"
#include "kit/draw/CairoSurface.h"

namespace kit {

enum class ImageFormat { None = 0, Png, Bmp, Gif, Jpeg };

inline constexpr int kImageErrorSeverity = 2;
inline constexpr int kImageReadFailed = -1201;
inline constexpr int kImageWriteFailed = -1202;
// An image larger than the bounds below: the arguments are the file name
// (or "buffer"), the width and the height in pixels.
inline constexpr int kImageTooLarge = -1203;

// Images are decoded up to these bounds: no side past the kit's largest
// coordinate, and at most 64 Mi pixels (256 MiB of pixels at 4 bytes each).
inline constexpr std::int64_t kMaxImageSide = 32767;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;
// No file of more bytes holds an image within the bounds in any format
// read: stored without compression, at most 8 bytes a pixel (16-bit RGBA),
// with its rows' filter bytes or padding and the stored blocks' headers.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{1} << 30;
static_assert(kMaxImageFileBytes >= std::uint64_t(kMaxImagePixels) * 8 + (std::uint64_t{1} << 24),
              "room for the largest 16-bit RGBA image stored uncompressed");

// Whether an image of the size lies within the bounds.
bool ImageSizeAllowed(std::int64_t width, std::int64_t height);

// The size in pixels that an image's bytes give in their header, without
// decoding them; false when they do not tell.
bool ReadImageSize(ImageFormat format, const std::uint8_t* data, std::size_t size, std::int64_t& width,
                   std::int64_t& height);

// Scan flags: toggling 4 mirrors x, toggling 1 mirrors y when drawn.
inline constexpr int kScanMirrorY = 1;
inline constexpr int kScanMirrorX = 4;

class Image {
public:
    CairoSurface pixels;  // null when the image is empty
    ImageFormat format = ImageFormat::Png;
    int scanFlags = 0;

    bool IsEmpty() const { return pixels.IsNull(); }
    int Width() const { return pixels.Width(); }
    int Height() const { return pixels.Height(); }
};

// The format of a file's first bytes; None when no known format.
ImageFormat DetectImageFormat(const std::uint8_t* data, std::size_t size);

// Decodes the bytes of a file of that format; a null surface when they are
// damaged or the image lies beyond the bounds.
CairoSurface DecodeImage(ImageFormat format, const std::uint8_t* data, std::size_t size);

// Reads a whole regular file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace kit

// The kit's own image format.
inline constexpr kit::ImageFormat IMAGE_FileFmtND = kit::ImageFormat::Png;

// A new empty image; dispose of it with IMAGE_Dispose.
kit::Image* IMAGE_New();
void IMAGE_Dispose(kit::Image* image);

// A new image of the given size, transparent, in the format of `like` (PNG
// without one).
kit::Image* IMAGE_NewSized(int width, int height, const kit::Image* like);

// Drops an image's pixels.
void IMAGE_Reset(kit::Image* image);

// Extent of an image (0 x 0 when empty).
void IMAGE_QueryExt(const kit::Image* image, std::int16_t* width, std::int16_t* height);

kit::ImageFormat IMAGE_GetFileFmt(const kit::Image* image);
void IMAGE_SetFileFmt(kit::Image* image, kit::ImageFormat format);

int IMAGE_GetScanFlags(const kit::Image* image);
void IMAGE_SetScanFlags(kit::Image* image, int flags);

// Serialises an image to a buffer (the kit's own format) and reads one
// back; IMAGE_BufRead throws on a buffer that holds no image, and with
// kImageTooLarge, before decoding, on one whose image lies beyond the
// bounds.
std::vector<std::uint8_t> IMAGE_BufWrite(const kit::Image* image);
void IMAGE_BufRead(kit::Image* image, const void* data, std::size_t size);

// The format of a file from its first bytes, or kit::ImageFormat::None when
// it is not an image the kit reads (or cannot be read, or is no regular
// file).
kit::ImageFormat IMAGE_FileFindFmt(const std::string& path);

// Loads a file of any known format into a new image; throws on failure
// (kImageTooLarge, before the pixels are decoded, for an image beyond the
// bounds).
kit::Image* IMAGE_FileLoad(const std::string& path);

// Saves an image in the given format (only the kit's own format is
// written); throws on failure.
void IMAGE_FileSave(const kit::Image* image, const std::string& path, kit::ImageFormat format);

// The same for the kit's file objects.  IMAGE_FileSave writes into the file
// when it is open (for writing) and leaves it open; a closed file is opened,
// written and closed.
kit::ImageFormat IMAGE_FileFindFmt(const FILE_File* file);
kit::Image* IMAGE_FileLoad(const FILE_File* file);
void IMAGE_FileSave(const kit::Image* image, FILE_File* file, kit::ImageFormat format);

// Stretches the part `from` of src over the part `to` of dst.
void IMAGE_StretchRect(const kit::Image* src, kit::Rect from, kit::Image* dst, kit::Rect to);
