/*
 * Checks the wrappers around the kit's shared resources: colours, pens, patterns, fonts, cursors
 * and icons. Much of it counts references, since a wrapper holds one of its own and must give back
 * exactly that one on assignment and destruction. The icon tests cover alignment and images
 * loaded, saved and copied, where a failure must leave the previous image in place. The last test
 * saves a window's drawing settings, changes them and restores them, and shows that the saved
 * state keeps its resources alive.
 */
#include "framework/AKitResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "ViewsTestSupport.h"
#include "framework/AGraphicContext.h"
#include "framework/AIcon.h"
#include "framework/AWindow.h"
#include "kit/draw/draw.h"
#include "kit/draw/image.h"

namespace {

using views_test::DataPath;
using views_test::kModule;
using velmo_test::TestFile;

class ResourceTest : public views_test::KitTest {};

// A kit icon holding a blank image of the given size.
AIcon SizedIcon(int width, int height) {
    AIcon icon(ICON_Create(), 1);
    kit::Image* image = IMAGE_NewSized(width, height, nullptr);
    ICON_SetResImage(icon.Get(), image);
    // The local hold on the image is given up once the icon has it. The size checks rely on the
    // icon keeping the image from then on.
    IMAGE_Dispose(image);
    return icon;
}

std::pair<int, int> SizeOf(const AIcon& icon) {
    // Starts at -1, so a GetSize that writes nothing cannot pass for a size of 0.
    std::int16_t w = -1;
    std::int16_t h = -1;
    icon.GetSize(w, h);
    return {w, h};
}

TEST_F(ResourceTest, CopiedColourOutlivesTheOriginal) {
    auto original = std::make_unique<AColor>(AColor::AColorNew());
    original->SetRgb(100, 200, 300);
    AColor copy(*original);
    EXPECT_EQ(copy.Get(), original->Get());
    // One reference for the original and one for the copy. After the original goes, the copy's
    // must be the only one left.
    EXPECT_EQ(copy.Get()->RefCount(), 2);
    original.reset();

    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(copy.Get()->RefCount(), 1);
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(copy.Get(), &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{100, 200, 300}));
}

TEST_F(ResourceTest, AssignmentSharesTheNewObjectAndGivesBackTheOld) {
    AColor first = AColor::AColorNew();
    AColor second = AColor::AColorNew();
    kit::Color* old = first.Get();
    // Without this extra reference the old colour could be gone after the assignment, and its
    // count could not be read. The 1 expected below is this reference alone, given back by the
    // Unref.
    old->Ref();  // keep it observable after the wrapper lets go

    first = second;
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second.Get()->RefCount(), 2);
    EXPECT_EQ(old->RefCount(), 1);
    old->Unref();

    // Assigning a wrapper to itself must leave the count at 2, one each for first and second.
    // Giving back the old object without taking it again would lose a reference.
    AColor& alias = first;
    first = alias;
    EXPECT_EQ(first.Get()->RefCount(), 2);
}

TEST_F(ResourceTest, EmptyWrappersAndMissingResourcesAreHarmless) {
    AFont missing(kModule, "fNoSuchFont");
    EXPECT_TRUE(missing.IsEmpty());
    AFont copy(missing);
    copy = missing;
    // Made without a colour, so SetRgb has nothing to change and must simply return.
    AColor notCreated(false);
    EXPECT_TRUE(notCreated.IsEmpty());
    notCreated.SetRgb(1, 2, 3);
    AColor wrongKind(kModule, "pTest");  // a pen, not a colour
    EXPECT_TRUE(wrongKind.IsEmpty());
}

// Fetching by module and name keeps the kit's reference and adds exactly one
// of the wrapper's own, given back when the wrapper goes.
template <class Wrapper>
void ExpectOneReferenceFromFetch(const std::string& name) {
    SCOPED_TRACE(name);
    Wrapper first(kModule, name);
    ASSERT_FALSE(first.IsEmpty());
    // Taken while first is alive, so it includes first's own reference and whatever the kit holds.
    // Only the difference is compared, which keeps the check independent of how many the kit
    // keeps.
    const int refs = first.Get()->RefCount();
    {
        Wrapper second(kModule, name);
        EXPECT_EQ(second.Get(), first.Get());
        EXPECT_EQ(first.Get()->RefCount(), refs + 1);
    }
    EXPECT_EQ(first.Get()->RefCount(), refs);
}

TEST_F(ResourceTest, FetchByModuleAndNameTakesOneReference) {
    ExpectOneReferenceFromFetch<AColor>("cTest");
    ExpectOneReferenceFromFetch<APen>("pTest");
    ExpectOneReferenceFromFetch<APattern>("paTest");
    ExpectOneReferenceFromFetch<AFont>("fTest");
    ExpectOneReferenceFromFetch<ACursor>("crTest");
    ExpectOneReferenceFromFetch<AIcon>("iTest");
    EXPECT_EQ(SizeOf(AIcon(kModule, "iTest")), std::make_pair(12, 10));
}

TEST_F(ResourceTest, StockConstructors) {
    EXPECT_FALSE(AColor::AColorById(5).IsEmpty());
    EXPECT_TRUE(APattern::APatternEmpty().Get()->IsEmpty());
    EXPECT_EQ(APattern::APatternById4().Get()->GetKind(), kit::Pattern::Kind::Bitmap);
    EXPECT_EQ(ACursor(3).Get()->shape, kit::Cursor::Shape::Wait);
    EXPECT_EQ(APen::APenById(16).Get()->Width(), 3);
    // A number without a stock colour gives an empty wrapper, not an error.
    EXPECT_TRUE(AColor::AColorById(999).IsEmpty());
}

TEST_F(ResourceTest, AlignedOrigin) {
    struct Case {
        kit::Point at;
        int alignment;
        kit::Rect expected;
    };
    const AIcon icon = SizedIcon(16, 16);
    // Centring takes half the size off, right or bottom the whole: 100 - 16 / 2 = 92 and 100 - 16
    // = 84. In the last row -32768 - 16 leaves the 16-bit range and comes round to 32752. For the
    // 15 by 9 icon below, the halves 7 and 4 give 93 and 46.
    const std::vector<Case> cases = {
        {{100, 50}, 0x14, {92, 50, 16, 16}},   // centre, top: the layers' choice
        {{100, 50}, 0x22, {84, 34, 16, 16}},   // right, bottom
        {{100, 50}, 0x41, {100, 42, 16, 16}},  // left, middle
        {{100, 50}, 0x84, {92, 34, 16, 16}},   // centre, bottom (128)
        {{-32768, 0}, 0x22, {32752, -16, 16, 16}},  // 16-bit arithmetic wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        EXPECT_EQ(icon.AlignedOrigin(c.at, c.alignment), c.expected);
    }
    // Halves are rounded toward zero.
    EXPECT_EQ(SizedIcon(15, 9).AlignedOrigin({100, 50}, 0x44), (kit::Rect{93, 46, 15, 9}));
}

TEST_F(ResourceTest, LoadFromFileReadsAKnownFormatOnly) {
    struct Case {
        std::string file;
        int answer;
        std::pair<int, int> sizeAfter;
    };
    const std::vector<Case> cases = {
        {"icons/icon12x10.png", 1, {12, 10}},
        {"truncated.png", 0, {16, 16}},     // a PNG header, then nothing readable
        {"not-an-image.txt", 0, {16, 16}},  // no format the kit knows
        {"no-such-file.png", 0, {16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every file meets a fresh 16 by 16 icon, so an unchanged size shows that a failed load
        // left the old image alone.
        AIcon icon = SizedIcon(16, 16);
        kit::Icon* before = icon.Get();
        TestFile file(DataPath(c.file));
        EXPECT_EQ(icon.LoadFromFile(file), c.answer);
        // A successful load also keeps the same kit icon and changes only the image in it.
        EXPECT_EQ(icon.Get(), before);
        EXPECT_EQ(SizeOf(icon), c.sizeAfter);
        // The image set by SizedIcon does not count as the wrapper's own; only one it has loaded
        // does.
        EXPECT_EQ(icon.OwnsImage(), c.answer == 1);
        EXPECT_FALSE(ERR_InError()) << "a failed load leaves no error pending";
    }
    AIcon empty;
    TestFile file(DataPath("icons/icon12x10.png"));
    EXPECT_EQ(empty.LoadFromFile(file), 1);
    EXPECT_EQ(SizeOf(empty), std::make_pair(12, 10));
}

TEST_F(ResourceTest, SaveToFileWritesTheKitsOwnFormat) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("views-icons-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AIcon icon;
    TestFile source(DataPath("icons/icon12x10.png"));
    ASSERT_EQ(icon.LoadFromFile(source), 1);

    TestFile target((folder / "saved.ndi").string());
    EXPECT_EQ(icon.SaveToFile(target), 1);
    EXPECT_EQ(IMAGE_FileFindFmt(target.GetPath()), IMAGE_FileFmtND);
    AIcon reread;
    EXPECT_EQ(reread.LoadFromFile(target), 1);
    EXPECT_EQ(SizeOf(reread), std::make_pair(12, 10));

    // Saving does not create missing folders. It answers 0 and, like a failed load, leaves no
    // error pending.
    TestFile unwritable((folder / "missing-folder" / "x.ndi").string());
    EXPECT_EQ(icon.SaveToFile(unwritable), 0);
    EXPECT_FALSE(ERR_InError());
    // The device exists only on some systems, so this part is skipped elsewhere.
    if (std::filesystem::exists("/dev/full")) {
        // Opens, but the data cannot reach the disk: a failure, not a success.
        TestFile full("/dev/full");
        EXPECT_EQ(icon.SaveToFile(full), 0);
        EXPECT_FALSE(ERR_InError());
    }
    AIcon noIcon;
    EXPECT_EQ(noIcon.SaveToFile(target), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(ResourceTest, DestroyingACopyKeepsTheSharedImage) {
    AIcon icon;
    TestFile file(DataPath("icons/icon12x10.png"));
    ASSERT_EQ(icon.LoadFromFile(file), 1);
    icon.fWord1 = 1;
    icon.fWord2 = -1;
    {
        AIcon copy(icon);
        EXPECT_TRUE(copy.OwnsImage());
        EXPECT_EQ(copy.fWord2, -1);
    }
    // The copy was destroyed at the end of the block. If it had taken the shared image with it,
    // the size could no longer be read here.
    EXPECT_EQ(SizeOf(icon), std::make_pair(12, 10));
}

TEST_F(ResourceTest, BufferAndImageCopies) {
    AIcon source;
    TestFile file(DataPath("icons/icon12x10.png"));
    ASSERT_EQ(source.LoadFromFile(file), 1);
    source.fWord1 = 3;
    source.fWord2 = 4;

    const std::vector<std::uint8_t> bytes = IMAGE_BufWrite(ICON_GetVolImage(source.Get()));
    AIcon fromBuffer;
    fromBuffer.LoadFromBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(SizeOf(fromBuffer), std::make_pair(12, 10));
    EXPECT_TRUE(fromBuffer.OwnsImage());
    const char garbage[] = "not an image";
    // Unlike LoadFromFile, which answers 0, a buffer that cannot be read throws. The image loaded
    // before must remain, and the kit's error is cleared afterwards so that it does not reach
    // later checks.
    EXPECT_THROW(fromBuffer.LoadFromBuffer(garbage, sizeof garbage), kit::Failure);
    EXPECT_EQ(SizeOf(fromBuffer), std::make_pair(12, 10));
    ERR_Clear();

    AIcon copied;
    copied.CopyImageFrom(source);
    // CopyImageFrom gives the target a kit icon of its own, where the copy constructor shares the
    // image. The two words come along in both cases.
    EXPECT_NE(copied.Get(), source.Get());
    EXPECT_EQ(SizeOf(copied), std::make_pair(12, 10));
    EXPECT_EQ(copied.fWord1, 3);
    EXPECT_EQ(copied.fWord2, 4);
    AIcon fromEmpty;
    // Copying from an empty wrapper still leaves the target with a kit icon, but with no image to
    // own.
    fromEmpty.CopyImageFrom(AIcon());
    EXPECT_FALSE(fromEmpty.IsEmpty());
    EXPECT_FALSE(fromEmpty.OwnsImage());
}

TEST_F(ResourceTest, GraphicContextRestoresThePortsFiveSettings) {
    auto window = std::make_unique<AWindow>(nullptr, nullptr, 0, kModule, "wCanvas");
    kit::Widget* port = window->GetPort();
    ASSERT_NE(port, nullptr);
    AColor red = AColor::AColorById(5);
    AColor blue = AColor::AColorById(7);
    APen pen(kModule, "pTest");
    APattern pattern(kModule, "paTest");
    AFont font(kModule, "fTest");
    DRAW_SetContext(port, red, blue, pen, pattern, font);

    AGraphicContext saved(window.get());
    EXPECT_EQ(saved.GetPort(), port);
    // All five settings are replaced, so each comparison after the restore fails unless that one
    // setting was really put back.
    DRAW_SetContext(port, COLOR_White, COLOR_Black, PEN_Solid2(), PATT_Plain(), kit::DefaultFont());
    saved.Restore(window.get());

    EXPECT_EQ(DRAW_GetOnColor(port), red.Get());
    EXPECT_EQ(DRAW_GetOffColor(port), blue.Get());
    EXPECT_EQ(DRAW_GetPen(port), pen.Get());
    EXPECT_EQ(DRAW_GetPattern(port), pattern.Get());
    EXPECT_EQ(DRAW_GetFont(port), font.Get());
    EXPECT_EQ(saved.GetFlags() & AObject::kNoDependents, AObject::kNoDependents);

    // The saved state holds its own references: a resource the port and
    // the caller let go of stays alive for the restore.
    AColor temporary = AColor::AColorNew();
    temporary.SetRgb(1, 2, 3);
    DRAW_SetColors(port, temporary, blue);
    AGraphicContext second(window.get());
    DRAW_SetColors(port, red, blue);
    // By now the port uses red again, and this drops the caller's last hold on the colour. Only
    // the second saved context can still keep it for the restore.
    temporary = AColor();
    second.Restore(window.get());
    std::uint16_t r = 0, g = 0, b = 0;
    COLOR_QueryRgb(DRAW_GetOnColor(port), &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
    // Locals are destroyed in reverse order, so without this line the window would outlive the
    // colours, pen, pattern and font declared after it.
    window.reset();
}

}  // namespace
