/*
 * Checks image loading, saving and format detection by building small files in memory and
 * comparing decoded pixels with known colours. The builders return whole BMP, GIF, JPEG or PNG
 * files as byte vectors; a test writes them under the temporary directory, loads them through the
 * IMAGE_ functions and reads pixels back as 0xAARRGGBB words. Failures arrive as kit::Failure and
 * also leave a pending error, a state shared between cases, so tests that provoke one call
 * ERR_Clear afterwards. Loaded images belong to the test, which disposes of them.
 */
#include "kit/draw/image.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/core/err.h"
#include "kit/draw/icon.h"
#include "tests/support/SpecialFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string TempPath(const std::string& name) { return testing::TempDir() + "kitdraw_" + name; }

// Replaces whatever the path held, since opening an ofstream for output truncates. Cases can
// therefore reuse one name. The stream closes on return, so the file can be loaded straight
// afterwards.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes little-endian in place, as BMP fields require; the four bytes must already exist in the
// vector. 0x00FF0000 is stored as 00 00 FF 00, which is also the blue, green, red, reserved order
// of a palette entry.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A 3 x 2 BMP, bottom-up: 24-bit, or 8-bit with a palette of 256.
Bytes MakeBmp(int bpp) {
    const int w = 3, h = 2;
    const std::size_t paletteSize = bpp == 8 ? 256 * 4 : 0;
    // BMP rows are padded to a multiple of four bytes. Three pixels take 9 bytes at 24 bits,
    // rounded up to 12, and 3 bytes at 8 bits, rounded up to 4.
    const std::size_t rowBytes = ((std::size_t(w) * bpp + 31) / 32) * 4;
    // Pixels follow the 14-byte file header, the 40-byte info header and the palette: at 54 for 24
    // bits, at 54 + 1024 = 1078 for 8 bits.
    const std::size_t offset = 14 + 40 + paletteSize;
    Bytes b(offset + rowBytes * h, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(offset));
    Put32(b, 14, 40);
    Put32(b, 18, w);
    // A positive height means that the bottom row comes first in the file.
    Put32(b, 22, h);
    b[26] = 1;
    b[28] = std::uint8_t(bpp);
    // Top row: red, green, blue; bottom row: white, black, grey.
    const std::uint32_t top[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    const std::uint32_t bottom[3] = {0xFFFFFF, 0x000000, 0x808080};
    if (bpp == 8) {
        const std::uint32_t colors[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
        // The palette starts at 54, right after both headers. Entries 0 to 2 hold the top row's
        // colours and 3 to 5 the bottom row's, so both depths describe the same picture and share
        // one set of expected pixels.
        for (int i = 0; i < 6; ++i) Put32(b, 54 + std::size_t(i) * 4, colors[i]);
        for (int x = 0; x < 3; ++x) {
            b[offset + x] = std::uint8_t(3 + x);                // file row 0 = bottom
            b[offset + rowBytes + x] = std::uint8_t(x);         // file row 1 = top
        }
    } else {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Shifting by 8 * c takes the lowest byte first, giving the blue, green, red order
                // in which BMP stores a 24-bit pixel.
                b[offset + std::size_t(x) * 3 + c] = std::uint8_t(bottom[x] >> (8 * c));
                b[offset + rowBytes + std::size_t(x) * 3 + c] = std::uint8_t(top[x] >> (8 * c));
            }
        }
    }
    return b;
}

// A one-row 32-bit BMP with a version 5 header whose masks give an alpha
// channel (as GIMP and screenshot tools write it), bottom-up.
Bytes MakeBmpWithAlphaMask(const std::vector<std::uint32_t>& argb) {
    // The longer header moves the pixels to 14 + 124 = 138. Pixels of 32 bits need no row padding,
    // so the file size is simply the offset plus four bytes a pixel.
    const std::size_t header = 124, offset = 14 + header;
    Bytes b(offset + argb.size() * 4, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(offset));
    Put32(b, 14, std::uint32_t(header));
    Put32(b, 18, std::uint32_t(argb.size()));
    Put32(b, 22, 1);
    b[26] = 1;
    b[28] = 32;
    Put32(b, 30, 3);  // bit fields
    // The four masks for red, green, blue and alpha follow the first 40 header bytes, at 14 + 40 =
    // 54. They match the 0xAARRGGBB layout of the words written below, so these need no
    // reordering.
    Put32(b, 54, 0x00FF0000);
    Put32(b, 58, 0x0000FF00);
    Put32(b, 62, 0x000000FF);
    Put32(b, 66, 0xFF000000);
    for (std::size_t i = 0; i < argb.size(); ++i) Put32(b, offset + i * 4, argb[i]);
    return b;
}

// Output callback for giflib: UserData is the pointer given to EGifOpen, here the vector that
// collects the file. It must return the number of bytes taken, because the library treats a
// different count as a failed write.
int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A 2 x 2 GIF: red, transparent / blue, red.
Bytes MakeGif() {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // Selects GIF89a, the version that defines the graphics control extension used for
    // transparency below.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 2, 2, 8, 0, map);
    // The last field makes colour index 2 transparent. Its table entry is green, so a decoder that
    // ignored transparency would show a green pixel.
    GraphicsControlBlock gcb{0, false, 0, 2};
    GifByteType ext[4];
    const std::size_t extLength = EGifGCBToExtension(&gcb, ext);
    // A graphics control extension applies to the image that follows it, so it has to be written
    // before the image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext);
    // Without a colour map of its own, the image uses the global one from the screen descriptor.
    EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr);
    GifPixelType rows[2][2] = {{0, 2}, {1, 0}};
    EGifPutLine(gif, rows[0], 2);
    EGifPutLine(gif, rows[1], 2);
    // Closing writes the trailer and frees the encoder, so the vector holds a complete file only
    // after this call. The map is still the caller's to free, as the screen descriptor took a
    // copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The pixels, of the library's pixel format, as a JPEG of full colour.
Bytes CompressJpeg(const std::vector<unsigned char>& pixels, int w, int h, int format, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The null buffer and zero size let the library allocate the output, and pitch 0 means rows
    // without padding. TJSAMP_444 keeps chroma at full resolution.
    tjCompress2(tj, pixels.data(), w, 0, h, format, &jpeg, &size, TJSAMP_444, quality, 0);
    // Copied before tjFree, because the compressed buffer belongs to the library's allocator.
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// Fills the picture with one colour, so compression loss stays small and a test can compare any
// pixel with the input within a narrow tolerance.
Bytes MakeJpeg(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    return CompressJpeg(rgb, w, h, TJPF_RGB, 95);
}

// An 8 x 8 JPEG for print of one CMYK colour, stored inverted as Adobe's
// programs and the JPEG library store it (255 is no ink).
Bytes MakeCmykJpeg(unsigned char c, unsigned char m, unsigned char y, unsigned char k) {
    std::vector<unsigned char> cmyk(8 * 8 * 4);
    for (std::size_t i = 0; i < cmyk.size(); i += 4) cmyk[i] = c, cmyk[i + 1] = m, cmyk[i + 2] = y, cmyk[i + 3] = k;
    return CompressJpeg(cmyk, 8, 8, TJPF_CMYK, 100);
}

std::uint32_t At(const kit::Image* image, int x, int y) { return image->pixels.Pixel(x, y); }

TEST(ImageFormat, DetectsEveryReadFormatAndNoneForOtherFiles) {
    kit::Image source;
    source.pixels = kit::CairoSurface(2, 2);
    source.pixels.Fill(0xFF336699);
    struct Case {
        const char* name;
        Bytes bytes;
        kit::ImageFormat format;
    };
    // Begins with the two BMP signature letters, so matching those alone would wrongly report a
    // bitmap.
    const std::string text = "BM is how this text starts, but it is no bitmap at all.\n";
    const Case cases[] = {
        {"png", source.pixels.EncodePng(), kit::ImageFormat::Png},
        {"bmp", MakeBmp(24), kit::ImageFormat::Bmp},
        {"gif", MakeGif(), kit::ImageFormat::Gif},
        {"jpeg", MakeJpeg(4, 4, 10, 20, 30), kit::ImageFormat::Jpeg},
        {"text", Bytes(text.begin(), text.end()), kit::ImageFormat::None},
        {"empty", Bytes{}, kit::ImageFormat::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(std::string("detect.") + c.name);
        WriteFile(path, c.bytes);
        EXPECT_EQ(IMAGE_FileFindFmt(path), c.format);
    }
    EXPECT_EQ(IMAGE_FileFindFmt(TempPath("no-such-file")), kit::ImageFormat::None);
}

TEST(ImageLoad, DecodesBmpGifAndJpegPixels) {
    // Both depths must decode to the same pixels, the 8-bit file by way of its palette. White at
    // (0, 1) and red at (0, 0) also prove that the bottom-up rows are turned over.
    for (int bpp : {24, 8}) {
        SCOPED_TRACE(bpp);
        const std::string path = TempPath("pixels.bmp");
        WriteFile(path, MakeBmp(bpp));
        kit::Image* image = IMAGE_FileLoad(path);
        ASSERT_EQ(image->Width(), 3);
        ASSERT_EQ(image->Height(), 2);
        EXPECT_EQ(IMAGE_GetFileFmt(image), kit::ImageFormat::Bmp);
        EXPECT_EQ(At(image, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(At(image, 1, 0), 0xFF00FF00u);
        EXPECT_EQ(At(image, 2, 0), 0xFF0000FFu);
        EXPECT_EQ(At(image, 0, 1), 0xFFFFFFFFu);
        EXPECT_EQ(At(image, 2, 1), 0xFF808080u);
        IMAGE_Dispose(image);
    }

    const std::string gifPath = TempPath("pixels.gif");
    WriteFile(gifPath, MakeGif());
    kit::Image* gif = IMAGE_FileLoad(gifPath);
    ASSERT_EQ(gif->Width(), 2);
    EXPECT_EQ(At(gif, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(At(gif, 1, 0), 0x00000000u);  // the transparent colour
    EXPECT_EQ(At(gif, 0, 1), 0xFF0000FFu);
    IMAGE_Dispose(gif);

    const std::string jpegPath = TempPath("pixels.jpg");
    WriteFile(jpegPath, MakeJpeg(8, 8, 200, 100, 50));
    kit::Image* jpeg = IMAGE_FileLoad(jpegPath);
    ASSERT_EQ(jpeg->Width(), 8);
    const std::uint32_t p = At(jpeg, 3, 3);
    // JPEG is lossy, so each channel may be off by up to 3 from the colour that was encoded.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 100, 3);
    EXPECT_NEAR(int(p & 0xFF), 50, 3);
    IMAGE_Dispose(jpeg);
}

TEST(ImageLoad, AnAlphaMaskWithoutAlphaGivesAnOpaqueBmp) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> stored;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"alpha given", {0x80FF0000, 0xFF0000FF}, {0x80800000, 0xFF0000FF}},
        {"every alpha 0", {0x00FF0000, 0x000000FF}, {0xFFFF0000, 0xFF0000FF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("alpha.bmp");
        WriteFile(path, MakeBmpWithAlphaMask(c.stored));
        kit::Image* image = IMAGE_FileLoad(path);
        ASSERT_EQ(image->Width(), 2);
        // Loaded pixels hold colour multiplied by alpha: stored 0x80FF0000 becomes 0x80800000, as
        // 255 * 128 / 255 = 128. If the alpha of every pixel is 0, the channel counts as absent
        // and the colours come back opaque and unscaled.
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(image, x, 0), c.shown[std::size_t(x)]) << x;
        IMAGE_Dispose(image);
    }
}

TEST(ImageLoad, JpegsForPrintReadInTheirColours) {
    const struct {
        const char* name;
        unsigned char c, m, y, k;
        std::uint32_t rgb;
    } cases[] = {
        {"magenta and yellow make red", 255, 0, 0, 255, 0xFF0000},
        {"cyan", 0, 255, 255, 255, 0x00FFFF},
        {"black alone", 255, 255, 255, 0, 0x000000},
        {"half black", 255, 255, 255, 128, 0x808080},
        {"no ink", 255, 255, 255, 255, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("print.jpg");
        WriteFile(path, MakeCmykJpeg(c.c, c.m, c.y, c.k));
        kit::Image* image = IMAGE_FileLoad(path);
        ASSERT_EQ(image->Width(), 8);
        // With inverted inks the expected channels are c * k / 255, m * k / 255 and y * k / 255.
        // Half black gives 255 * 128 / 255 = 128, or 0x80, in each; full magenta and yellow (both
        // 0) leave only red.
        const std::uint32_t p = At(image, 4, 4);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(int((p >> 16) & 0xFF), int((c.rgb >> 16) & 0xFF), 3);
        EXPECT_NEAR(int((p >> 8) & 0xFF), int((c.rgb >> 8) & 0xFF), 3);
        EXPECT_NEAR(int(p & 0xFF), int(c.rgb & 0xFF), 3);
        IMAGE_Dispose(image);
    }
}

TEST(ImageLoad, DamagedOrMissingFilesThrowWithThePendingErrorFilled) {
    Bytes truncated = MakeBmp(24);
    // Cuts the 78-byte file to 74, losing the last pixel's red byte and the three padding bytes of
    // the final row. The headers stay whole, so the format is still recognised and only loading
    // fails.
    truncated.resize(truncated.size() - 4);
    Bytes png = kit::CairoSurface(4, 4).EncodePng();
    png.resize(png.size() / 2);
    const std::pair<const char*, Bytes> cases[] = {{"short.bmp", truncated}, {"short.png", png}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = TempPath(name);
        WriteFile(path, bytes);
        EXPECT_NE(IMAGE_FileFindFmt(path), kit::ImageFormat::None);
        try {
            IMAGE_FileLoad(path);
            // Reached only if the load did not throw; ADD_FAILURE records this without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const kit::Failure& f) {
            EXPECT_EQ(f.Record().code, kit::kImageReadFailed);
            EXPECT_EQ(f.Record().args[0], path);
            // Catching the exception does not clear the pending error. It stays set until
            // ERR_Clear below, which keeps one case from leaking into the next.
            EXPECT_TRUE(ERR_InError());
        }
        ERR_Clear();
    }
    EXPECT_THROW(IMAGE_FileLoad(TempPath("no-such-file")), kit::Failure);
    ERR_Clear();
}

// A named pipe that nobody writes and /dev/zero are no pictures: neither
// is waited on nor read without end, and the failure names what they are.
TEST(ImageLoad, WhatIsNoRegularFileIsRefusedAtOnceWithWhatItIs) {
    const std::filesystem::path folder = TempPath("special");
    std::filesystem::create_directories(folder);
    // The helper calls the lambda for its special files, passing each path and the reason expected
    // as the failure's second argument. Detection must answer None without throwing, while loading
    // the same path must throw.
    testsupport::EachRefusedAtOnce(folder, "picture.png", [](const testsupport::SpecialFiles::Case& c) {
        EXPECT_EQ(IMAGE_FileFindFmt(c.path.string()), kit::ImageFormat::None);
        try {
            IMAGE_FileLoad(c.path.string());
            ADD_FAILURE() << "no failure";
        } catch (const kit::Failure& f) {
            EXPECT_EQ(f.Record().code, kit::kImageReadFailed);
            EXPECT_EQ(f.Record().args[0], c.path.string());
            EXPECT_EQ(f.Record().args[1], c.reason);
        }
        ERR_Clear();
    });
}

TEST(ImageSave, IconSavedInOwnFormatLoadsBackEqual) {
    const std::string bmpPath = TempPath("icon.bmp");
    WriteFile(bmpPath, MakeBmp(24));
    kit::Icon* icon = kit::LoadIconFile(bmpPath);
    kit::Image* image = ICON_GetVolImage(icon);
    // Changes the icon's image through the borrowed pointer. The channels stay at or below the
    // alpha of 0x80, as premultiplied pixels require.
    image->pixels.SetPixel(1, 1, 0x80402010);  // half transparent
    IMAGE_SetFileFmt(image, IMAGE_FileFmtND);
    const std::string path = TempPath("icon.ndi");
    FILE_File* out = FILE_New();
    FILE_SetSpecName(out, path);
    FILE_Open(out, 1, 0);
    IMAGE_FileSave(image, out, IMAGE_FileFmtND);
    FILE_Dispose(out);

    FILE_File* in = FILE_New();
    FILE_SetSpecName(in, path);
    // Detection and loading use the same file object in turn, so looking at the format must leave
    // it fit for the load that follows.
    EXPECT_EQ(IMAGE_FileFindFmt(in), IMAGE_FileFmtND);
    kit::Image* loaded = IMAGE_FileLoad(in);
    FILE_Dispose(in);
    kit::Icon* copy = ICON_Create();
    ICON_SetResImage(copy, loaded);
    IMAGE_Dispose(loaded);  // the icon keeps its own copy
    std::int16_t w = 0, h = 0;
    ICON_QuerySize(copy, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(ICON_GetVolImage(copy)->pixels.SamePixels(image->pixels));
    // Released last, because the image compared above is reached through this icon and is not
    // disposed of separately.
    icon->Unref();
    copy->Unref();
}

TEST(ImageSave, ClosedFileIsOpenedWrittenAndClosed) {
    kit::Image image;
    image.pixels = kit::CairoSurface(2, 2);
    image.pixels.Fill(0xFF00FF00);
    const std::string path = TempPath("closed.png");
    FILE_File* file = FILE_New();
    FILE_SetSpecName(file, path);
    // The file has a name but was never opened, so the save has to open it and close it again. The
    // FILE_Close that follows returns false because nothing is open any more.
    IMAGE_FileSave(&image, file, IMAGE_FileFmtND);
    EXPECT_FALSE(FILE_Close(file));  // left closed
    FILE_Dispose(file);
    kit::Image* back = IMAGE_FileLoad(path);
    EXPECT_TRUE(back->pixels.SamePixels(image.pixels));
    IMAGE_Dispose(back);
}

TEST(ImageSave, FailuresThrow) {
    kit::Image image;
    image.pixels = kit::CairoSurface(2, 2);
    // Three separate reasons to refuse a save: a directory that does not exist, a format that is
    // not written, and an image without pixels.
    EXPECT_THROW(IMAGE_FileSave(&image, TempPath("no/such/dir/x.png"), IMAGE_FileFmtND),
                 kit::Failure);
    EXPECT_THROW(IMAGE_FileSave(&image, TempPath("x.bmp"), kit::ImageFormat::Bmp), kit::Failure);
    kit::Image empty;
    EXPECT_THROW(IMAGE_FileSave(&empty, TempPath("x.png"), IMAGE_FileFmtND), kit::Failure);
    ERR_Clear();
}

TEST(ImageBuffer, RoundTripsAndRefusesGarbage) {
    kit::Image* image = IMAGE_NewSized(3, 3, nullptr);
    image->pixels.SetPixel(2, 1, 0xFF123456);
    const std::vector<std::uint8_t> buffer = IMAGE_BufWrite(image);
    kit::Image* back = IMAGE_New();
    IMAGE_BufRead(back, buffer.data(), buffer.size());
    EXPECT_TRUE(back->pixels.SamePixels(image->pixels));
    // The size passed below is sizeof, so the terminating zero byte is part of the input.
    const char garbage[] = "not an image";
    EXPECT_THROW(IMAGE_BufRead(back, garbage, sizeof garbage), kit::Failure);
    ERR_Clear();
    EXPECT_TRUE(back->pixels.SamePixels(image->pixels));  // unchanged by the failure
    IMAGE_Reset(back);
    // Start at 1 so that the zeros checked below can only come from the query on the reset image.
    std::int16_t w = 1, h = 1;
    IMAGE_QueryExt(back, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    IMAGE_Dispose(back);
    IMAGE_Dispose(image);
}

}  // namespace

namespace {

// The signature and header of a PNG of the size, and its end: what the
// bounds are checked against before any pixel is decoded.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        // PNG stores integers with the highest byte first, the reverse of Put32.
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
    }
    // Eight bits a channel with colour and alpha, default methods, no interlacing, then four zero
    // bytes in the place of the chunk's checksum. The tests expect the size to be reported
    // regardless, so it has to be judged from the header fields first.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

// Images are decoded up to a side of 32767 pixels and 64 Mi pixels in all:
// past either bound they are refused as too large, with their size, from
// a file and from a buffer alike, before a pixel buffer of the claimed size
// is made; within them they load.
TEST(ImageLoad, ImagesPastTheBoundsAreRefusedAsTooLarge) {
    // The first two exceed the side limit by one pixel. The others have permitted sides but too
    // many pixels: 8193 x 8192 is 67,117,056, just 8192 over the 67,108,864 of 64 Mi.
    const struct Case {
        std::uint32_t width, height;
    } tooLarge[] = {{32768, 1}, {1, 32768}, {16384, 16384}, {8193, 8192}, {30000, 30000}};
    for (const Case& c : tooLarge) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes png = PngHeaderOnly(c.width, c.height);
        const std::string path = TempPath("large.png");
        WriteFile(path, png);
        kit::Image* image = IMAGE_New();
        // The first round loads from the file, the second from memory into the same image. The
        // failure names its source accordingly, as the path or the word "buffer".
        for (int fromBuffer = 0; fromBuffer < 2; ++fromBuffer) {
            try {
                if (fromBuffer != 0) {
                    IMAGE_BufRead(image, png.data(), png.size());
                } else {
                    IMAGE_Dispose(IMAGE_FileLoad(path));
                }
                ADD_FAILURE() << "no failure";
            } catch (const kit::Failure& f) {
                EXPECT_EQ(f.Record().code, kit::kImageTooLarge);
                EXPECT_EQ(f.Record().args[0], fromBuffer != 0 ? "buffer" : path);
                EXPECT_EQ(f.Record().args[1], std::to_string(c.width));
                EXPECT_EQ(f.Record().args[2], std::to_string(c.height));
            }
            ERR_Clear();
        }
        EXPECT_TRUE(image->IsEmpty());
        IMAGE_Dispose(image);
        // DecodeImage reports the refusal by returning a null surface rather than by throwing.
        EXPECT_TRUE(kit::DecodeImage(kit::ImageFormat::Png, png.data(), png.size()).IsNull());
    }
    // The pixel limit is inclusive: 8192 x 8192 is exactly 64 Mi and passes, while one more row
    // does not.
    EXPECT_TRUE(kit::ImageSizeAllowed(8192, 8192));
    EXPECT_FALSE(kit::ImageSizeAllowed(8192, 8193));
    // The widest image loads.
    const Bytes wide = kit::CairoSurface(32767, 1).EncodePng();
    const std::string path = TempPath("wide.png");
    WriteFile(path, wide);
    kit::Image* loaded = IMAGE_FileLoad(path);
    EXPECT_EQ(loaded->Width(), 32767);
    IMAGE_Dispose(loaded);
    // A file longer than any image within the bounds is not read at all.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const Bytes small = kit::CairoSurface(1, 1).EncodePng();
        out.write(reinterpret_cast<const char*>(small.data()), std::streamsize(small.size()));
        // Seeking past the end and writing one byte makes the file one byte longer than the limit
        // without writing the gap. It still begins with a valid 1 x 1 PNG, so its length is the
        // only ground for refusal. The enclosing block closes the stream before the load.
        out.seekp(std::streamoff(kit::kMaxImageFileBytes));
        out.put('\0');
    }
    try {
        IMAGE_Dispose(IMAGE_FileLoad(path));
        ADD_FAILURE() << "no failure";
    } catch (const kit::Failure& f) {
        // The read failure code, not the too-large one, which is kept for the dimensions of a
        // picture.
        EXPECT_EQ(f.Record().code, kit::kImageReadFailed);
    }
    ERR_Clear();
    std::remove(path.c_str());
}

}  // namespace

namespace {

// A w x h GIF of one colour.
Bytes MakeUniformGif(int w, int h) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGifBytes, &error);
    GifColorType colors[2] = {{10, 20, 30}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, w, h, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    // One row of index 0 serves for every line, giving the colour 10, 20, 30 throughout.
    std::vector<GifPixelType> row(std::size_t(w), 0);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, row.data(), w);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The decoders make pixels only for what the bytes present can code, which
// large images of one colour (the best any encoder compresses) still pass.
TEST(ImageLoad, LargeImagesOfOneColourStillOpen) {
    kit::CairoSurface uniform(2048, 2048);
    // 0x0A141E is 10, 20, 30, the same colour as in the JPEG and GIF cases.
    uniform.Fill(0xFF0A141E);
    struct Case {
        const char* name;
        Bytes bytes;
        int width, height;
    };
    const Case cases[] = {
        {"png", uniform.EncodePng(), 2048, 2048},
        {"jpeg", MakeJpeg(2048, 1536, 10, 20, 30), 2048, 1536},
        {"gif", MakeUniformGif(1500, 1000), 1500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(std::string("large.") + c.name);
        WriteFile(path, c.bytes);
        kit::Image* image = IMAGE_FileLoad(path);
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        // Looks at the far corner, the last pixel of the image. Only alpha is compared, which must
        // be exact even for the lossy JPEG.
        EXPECT_EQ(At(image, c.width - 1, c.height - 1) & 0xFF000000u, 0xFF000000u);
        IMAGE_Dispose(image);
    }
}

}  // namespace
