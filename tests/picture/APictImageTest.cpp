/*
 * Checks picture images from their bytes to the screen: which part is drawn, how an image is saved
 * and read, and how a file is placed on a layer or written from it. The stream tests build records
 * in memory, some with sizes that do not fit, and read them back. A picture too large to show is
 * kept with its bytes when it comes from a project, but refused when it is being placed. The
 * placing tests queue the answers to dialogs and alerts, run the command, and then compare the
 * dialogs, the alerts and the layer's contents.
 */
#include "picture/APictImage.h"

#include "document/layers/AVelmoStreamHelper.h"

#include "framework/AFile.h"
#include "framework/base/AStream.h"
#include "kit/core/err.h"
#include "kit/draw/icon.h"
#include "kit/draw/image.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "picture/APictLayer.h"
#include "picture/APlaceImageCommand.h"
#include "tests/document/OldLayerStream.h"
#include "tests/framework/TestApplication.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// An icon holding a transparent image of the size.
AIcon IconOfSize(int width, int height, std::int16_t xDirection = 2, std::int16_t yDirection = 1) {
    kit::Image* image = IMAGE_NewSized(width, height, nullptr);
    // The icon gets its image by way of encoded bytes. The vector holds them on its own, so the
    // image can be disposed before the icon loads.
    const std::vector<std::uint8_t> bytes = IMAGE_BufWrite(image);
    IMAGE_Dispose(image);
    AIcon icon;
    icon.LoadFromBuffer(bytes.data(), bytes.size());
    icon.fWord1 = xDirection;
    icon.fWord2 = yDirection;
    return icon;
}

TEST(PictImageDrawing, OnlyTheVisiblePartIsTakenFromTheImage) {
    const ALocalRect destination{100, 50, 200, 100};
    // The image of 40 x 20 fills 200 x 100 on screen, so 5 screen pixels show one of its own. With
    // the upper half out, the visible part starts 50 lower and is 50 high: it is taken from row 10
    // and is 10 high. With both directions turned, the upper left quarter on screen comes from the
    // opposite quarter, which starts at (20, 10).
    const struct {
        const char* name;
        ALocalRect visible;
        bool flipX, flipY;
        kit::Rect from;
    } cases[] = {
        {"all of it", destination, false, false, {0, 0, 40, 20}},
        {"the right half scrolled out", {100, 50, 100, 100}, false, false, {0, 0, 20, 20}},
        {"the upper half out", {100, 100, 200, 50}, false, false, {0, 10, 40, 10}},
        // Mirrored along x, the left half on screen is the image's right.
        {"left half, other x direction", {100, 50, 100, 100}, true, false, {20, 0, 20, 20}},
        {"a quarter, both directions", {100, 50, 100, 50}, true, true, {20, 10, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(APictImage::SourceRect(destination, c.visible, 40, 20, c.flipX, c.flipY), c.from);
    }
}

TEST(PictImageStream, TheImageReadsBackFromItsPngBlock) {
    // The x direction is negative, so a sign lost in writing or reading would show. Width and
    // height differ, so swapped sides would too.
    APictImage image(IconOfSize(6, 3, -2, 1), ARealRect(1.0, 2.0, 6.0, 3.0));
    image.SetColorIndex(2);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &image); });
    // The block holds the PNG bytes and 1023 more.
    const std::vector<std::uint8_t> png = IMAGE_BufWrite(ICON_GetVolImage(image.GetIconHandle()));
    // The search succeeds only if encoding the icon's image again gives the very bytes in the
    // file. The strings are built from a range and a count because the data contains zero bytes,
    // at which a C string would end.
    EXPECT_NE(file.bytes.find(std::string(png.begin(), png.end()) + std::string(1023, '\0')), std::string::npos);
    APictImage* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadOwnedObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Rect(), ARealRect(1.0, 2.0, 6.0, 3.0));
    EXPECT_EQ(read->GetIcon().fWord1, -2);
    EXPECT_EQ(read->GetIcon().fWord2, 1);
    std::int16_t w = 0;
    std::int16_t h = 0;
    read->GetIcon().GetSize(w, h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(read->GetColorIndex(), 2);
    // Both images are written once more and compared by length, so a field that reading dropped or
    // doubled would show in the next save.
    EXPECT_EQ(picturetest::WrittenAgain(read).bytes.size(), picturetest::WrittenAgain(&image).bytes.size());
    delete read;
}

// A file of one image record of the size (its rectangle the same in real
// units), whose block claims blockSize bytes and holds the bytes given.
MemoryFile ImageRecordFile(std::int16_t width, std::int16_t height, std::int32_t blockSize,
                           const std::vector<std::uint8_t>& bytes) {
    // The fields carry no names, so their order is the format: flags, two numbers, the rectangle,
    // four shorts with the size last, then the block. blockSize is written as given and not taken
    // from the vector, which lets a test claim more bytes than follow. The sizes are not checked
    // either: a width of -1 also gives a rectangle of width -1.
    return oldlayer::OldFile(82, [&](AStream& out) {
        out.WriteInt(1);
        out.WriteTag(AStreamTag("PcIm"));
        out.WriteLong(static_cast<std::int32_t>(XGraphicObject::kVisible));
        out.WriteInt(0);
        out.WriteInt(0);
        for (double v : {0.0, 0.0, double(width), double(height)}) out.WriteDouble(v);
        out.WriteShort(2).WriteShort(1).WriteShort(width).WriteShort(height);
        out.WriteInt(blockSize);
        out.WriteBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        oldlayer::WriteEnd(out);
    });
}

TEST(PictImageStream, ABlockLargerThanTheBytesLeftIsABadFormat) {
    // The block claims 1048576 bytes and 4 are given, so the claim has to be held against what the
    // file still has.
    MemoryFile file = ImageRecordFile(4, 4, 1 << 20, {0, 0, 0, 0});
    picturetest::ExpectRefusedObject<APictImage>(file);
}

// The 32 KB PNG of 16384 x 16384 pixels (one bit each) that took a minute
// and 2 GB to decode.
const char* const kTooLargePng = VELMO_SOURCE_DIR "/fuzz/crashes/image_png/too-large-16384.png";
// The message for a project and the one for placing share this middle and add their own beginning
// and end. At 4 bytes a pixel, the 268435456 pixels of 16384 x 16384 take 1024 MB, and the limit
// of 67108864 pixels takes 256 MB. The sides are within 32767 here; it is the pixel count that is
// too large.
constexpr const char* kTooLargeSize =
    " is 16384 x 16384 pixels (1024 MB when shown), too large: a picture may have at most 67108864 pixels "
    "(256 MB) and 32767 pixels a side.";

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    // Binary mode keeps line ends from being translated. A file that cannot be opened gives an
    // empty vector and no error, so a caller has to check the size.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image of the record read as a project reads it, with the messages
// that reading it left for the user.
APictImage* ReadWithMessages(MemoryFile& file, std::string& messages) {
    AVelmoStreamHelper helper;
    APictImage* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        // The helper gathers the messages while the object is read. It is local to this function,
        // so it is taken off the stream as soon as the reading is done.
        in.SetHelper(&helper);
        ReadOwnedObjectRef(in, read);
        in.SetHelper(nullptr);
    });
    // A picture that cannot be shown is reported by message alone, so no error may be left set.
    EXPECT_FALSE(ERR_InError());
    messages = helper.GetMessages();
    // The caller owns the object and has to check for null before using it.
    return read;
}

// A project whose picture lies past the kit's bounds opens without
// decoding it: the picture is kept unshown, the project says so, and the
// next save writes it back as it came.
TEST(PictImageStream, APictureTooLargeToShowIsKeptAsItCame) {
    const std::vector<std::uint8_t> png = FileBytes(kTooLargePng);
    // A missing file would read as an empty vector, and the test would then run on a block of mere
    // slack.
    ASSERT_GT(png.size(), 30000u);
    std::vector<std::uint8_t> block = png;
    // A saved block is the PNG bytes with slack behind them, so the record gets the same shape.
    block.resize(png.size() + APictImage::kBlockSlack, 0);
    MemoryFile file = ImageRecordFile(16384, 16384, static_cast<std::int32_t>(block.size()), block);
    std::string messages;
    APictImage* read = ReadWithMessages(file, messages);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsUnshown());
    // Nothing was decoded, so there is no image handle. Code that uses the icon has to expect null
    // for such a picture.
    EXPECT_EQ(read->GetIconHandle(), nullptr);
    EXPECT_EQ(messages,
              std::string("* A picture of the project") + kTooLargeSize + " It is kept in the project, not shown.");
    const MemoryFile again = picturetest::WrittenAgain(read);
    // The search includes the slack, so the whole block has to come back byte for byte and not
    // just the PNG in it.
    EXPECT_NE(again.bytes.find(std::string(block.begin(), block.end())), std::string::npos);
    delete read;
}

// A header may claim the largest sides it can write, 2^32 - 1 pixels
// each: the picture is refused with its size like any other too large.
TEST(PictImageStream, APictureOfTheLargestSidesAHeaderGivesIsKeptWithItsSize) {
    std::vector<std::uint8_t> block = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    block.resize(block.size() + APictImage::kBlockSlack, 0);
    // The record's own shorts cannot hold such sides and carry -1. The message below names
    // 4294967295, which therefore comes from the PNG header.
    MemoryFile file = ImageRecordFile(-1, -1, static_cast<std::int32_t>(block.size()), block);
    std::string messages;
    APictImage* read = ReadWithMessages(file, messages);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsUnshown());
    // The size in bytes is close to 2^66 and does not fit in 64 bits, so it cannot be had by
    // simply multiplying. (2^32 - 1)^2 pixels of 4 bytes are 2^46 - 2^15 MB and 4 bytes more;
    // rounded up, that is 70368744144897.
    EXPECT_EQ(messages,
              "* A picture of the project is 4294967295 x 4294967295 pixels (70368744144897 MB when shown), too "
              "large: a picture may have at most 67108864 pixels (256 MB) and 32767 pixels a side. It is kept in "
              "the project, not shown.");
    delete read;
}

TEST(PictImage, ImagesAreHitInsideAndNeverExported) {
    APictImage image(IconOfSize(2, 2), ARealRect(0.0, 0.0, 2.0, 1.0));
    // The edges belong to the image, so its corner (2, 1) is a hit, while 2.01 misses because the
    // tolerance is zero. The image is transparent, so the rectangle decides and not the pixels.
    EXPECT_TRUE(image.HitTest(nullptr, {}, ARealPoint(2.0, 1.0), {}));
    EXPECT_TRUE(image.HitTest(nullptr, {}, ARealPoint(0.0, 0.5), {}));
    EXPECT_FALSE(image.HitTest(nullptr, {}, ARealPoint(2.01, 0.5), {}));
    EXPECT_FALSE(image.CanExport(APictObject::kPlainPolygons, 0));
    EXPECT_FALSE(image.CanExport(APictObject::kDescription, 0));
    EXPECT_EQ(image.KindCode(), APictObject::kImageKind);
    EXPECT_EQ(image.TypeCode(), 0x5063746Du);
}

// Runs the commands against a real layer while the test answers the dialogs. The manager and the
// scale are declared before the layer, which is given their addresses, so they outlive it.
class PlaceImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers and records left by an earlier test are dropped first. The library is opened
        // before the application and the layer are made, so its resources are there while they are
        // built.
        kit::testing::Reset();
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        application = std::make_unique<velmo_test::TestApplication>();
        layer = std::make_unique<APictLayer>(nullptr, nullptr, ALocalPoint{}, "Maps", &manager);
        layer->SetScaleManager(&scale);
    }
    void TearDown() override {
        // Taken down in reverse: the layer lets go of the scale and is destroyed while the
        // application still exists. Clearing the error last keeps it from reaching the next test.
        layer->SetScaleManager(nullptr);
        layer.reset();
        application.reset();
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
    // A PNG file of the size in the test's folder.
    std::string PngFile(int width, int height) {
        // The name is fixed, so a second call overwrites the first file. Removing it is left to
        // the caller.
        const std::string path = testing::TempDir() + "place_image.png";
        kit::Image* image = IMAGE_NewSized(width, height, nullptr);
        IMAGE_FileSave(image, path, IMAGE_FileFmtND);
        IMAGE_Dispose(image);
        return path;
    }

    std::unique_ptr<velmo_test::TestApplication> application;
    ALayerManager manager;
    AScaleManager scale;
    std::unique_ptr<APictLayer> layer;
};

TEST_F(PlaceImageTest, UndoRestoresTheSelectionAndRedoSelectsOnlyTheImage) {
    APictPolygon* square = picturetest::NewSquare(0.0, 0.0);
    layer->AddToContainer(square);
    square->Select(layer.get());
    const std::string path = PngFile(8, 4);
    // The answer has to be queued before DoIt, because the command opens the dialog from within
    // it.
    kit::testing::AnswerFile(path);
    APlaceImageCommand command(1525, layer.get());
    command.DoIt();
    ASSERT_EQ(kit::testing::FileDialogs().size(), 1u);
    EXPECT_EQ(kit::testing::FileDialogs()[0].prompt, "Choose an imag to place:");
    ASSERT_NE(command.GetImage(), nullptr);
    ASSERT_EQ(layer->GetContainer().Count(), 2);
    // Index 1 is the end of the list, so the image is placed above the square.
    EXPECT_EQ(layer->GetContainer().GetObject(1), command.GetImage());
    EXPECT_EQ(square->IsSelected(), 0);
    EXPECT_EQ(command.GetImage()->IsSelected(), 1);
    // The image keeps its pixel size at the present scale.
    ARealPoint size;
    scale.PixelDeltaToReal(ALocalPoint{8, 4}, size);
    // A pixel distance may turn negative in real units when an axis runs the other way, while a
    // width or height may not, hence fabs.
    EXPECT_NEAR(command.GetImage()->Rect().width, std::fabs(size.x), 1e-9);
    EXPECT_NEAR(command.GetImage()->Rect().height, std::fabs(size.y), 1e-9);

    command.UndoIt();
    EXPECT_EQ(layer->GetContainer().Count(), 1);
    EXPECT_EQ(square->IsSelected(), 1);
    // Once out of the layer, the image belongs to the command, which must delete it if no redo
    // follows. After the redo the layer holds it again and OwnsImage has to be false, or it would
    // be deleted twice.
    EXPECT_TRUE(command.OwnsImage());
    command.RedoIt();
    EXPECT_EQ(layer->GetContainer().Count(), 2);
    EXPECT_EQ(square->IsSelected(), 0);
    EXPECT_EQ(command.GetImage()->IsSelected(), 1);
    EXPECT_FALSE(command.OwnsImage());
    std::remove(path.c_str());
}

TEST_F(PlaceImageTest, AnUnreadableFileAlertsAndChangesNothing) {
    const std::string path = testing::TempDir() + "not_an_image.png";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the command opens it.
    std::ofstream(path) << "no image here";
    kit::testing::AnswerFile(path);
    kit::testing::AnswerAlert(1);
    APlaceImageCommand command(1525, layer.get());
    command.DoIt();
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, APlaceImageCommand::kUnreadable);
    EXPECT_EQ(layer->GetContainer().Count(), 0);
    EXPECT_EQ(command.GetImage(), nullptr);
    // Cancelling the file choice does nothing either.
    kit::testing::CancelFile();
    APlaceImageCommand cancelled(1525, layer.get());
    cancelled.DoIt();
    EXPECT_EQ(layer->GetContainer().Count(), 0);
    std::remove(path.c_str());
}

// A named pipe that nobody writes would keep Place Image waiting, and
// /dev/zero would grow it without end: each is refused at once, saying
// what it is, and nothing is placed.
TEST_F(PlaceImageTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    const std::filesystem::path folder = testing::TempDir() + "special-place";
    std::filesystem::create_directories(folder);
    testsupport::EachRefusedAtOnce(folder, "picture.png", [&](const testsupport::SpecialFiles::Case& c) {
        // Alerts pile up over the cases, so each case counts from the number it found.
        const std::size_t alerts = kit::testing::Alerts().size();
        kit::testing::AnswerFile(c.path.string());
        kit::testing::AnswerAlert(1);
        APlaceImageCommand command(1525, layer.get());
        command.DoIt();
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "\"" + c.path.string() + "\" cannot be opened. " + c.reason + ".");
        EXPECT_EQ(layer->GetContainer().Count(), 0);
        EXPECT_EQ(command.GetImage(), nullptr);
    });
}

// A picture past the kit's bounds is refused with its size before its
// pixels are decoded, and nothing is placed; a picture 30 000 pixels wide
// lies within them and is placed.
TEST_F(PlaceImageTest, APictureTooLargeIsRefusedWithItsSize) {
    kit::testing::AnswerFile(kTooLargePng);
    kit::testing::AnswerAlert(1);
    APlaceImageCommand command(1525, layer.get());
    command.DoIt();
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    // The message gives the file's name without its folder, unlike the one for a file that is not
    // regular.
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              std::string("The picture \"too-large-16384.png\"") + kTooLargeSize + " It was not placed.");
    EXPECT_EQ(layer->GetContainer().Count(), 0);
    EXPECT_EQ(command.GetImage(), nullptr);

    // 30000 lies below the side limit of 32767 and fits the short that GetSize fills. A single row
    // keeps the pixel count far below its own limit.
    const std::string path = PngFile(30000, 1);
    kit::testing::AnswerFile(path);
    APlaceImageCommand wide(1525, layer.get());
    wide.DoIt();
    ASSERT_NE(wide.GetImage(), nullptr);
    std::int16_t w = 0;
    std::int16_t h = 0;
    wide.GetImage()->GetIcon().GetSize(w, h);
    EXPECT_EQ(w, 30000);
    // Still the one alert of the refused picture: placing the wide one added none.
    EXPECT_EQ(kit::testing::Alerts().size(), 1u);
    std::remove(path.c_str());
}

TEST_F(PlaceImageTest, TheFirstImageIsSavedAsPng) {
    // Without an image nothing is asked.
    layer->SavePictureImage();
    EXPECT_TRUE(kit::testing::FileDialogs().empty());
    layer->AddToContainer(picturetest::NewSquare(0.0, 0.0));
    // The image comes second, after a polygon, so saving has to search for the first image and
    // cannot just take the first object.
    layer->AddToContainer(new APictImage(IconOfSize(5, 7), ARealRect(0.0, 0.0, 5.0, 7.0)));
    const std::string path = testing::TempDir() + "saved_picture.png";
    kit::testing::AnswerFile(path);
    layer->SavePictureImage();
    ASSERT_EQ(kit::testing::FileDialogs().size(), 1u);
    EXPECT_EQ(kit::testing::FileDialogs()[0].prompt, "Enter image file name:");
    EXPECT_EQ(kit::testing::FileDialogs()[0].initialName, "image.png");
    EXPECT_EQ(IMAGE_FileFindFmt(path), kit::ImageFormat::Png);
    // With IMAGE_Dispose as its deleter, the loaded image is released however the test ends. The
    // sides of 5 and 7 differ, so a swap would show.
    std::unique_ptr<kit::Image, void (*)(kit::Image*)> saved(IMAGE_FileLoad(path), IMAGE_Dispose);
    std::int16_t w = 0;
    std::int16_t h = 0;
    IMAGE_QueryExt(saved.get(), &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 7);
    std::remove(path.c_str());
}

}  // namespace
