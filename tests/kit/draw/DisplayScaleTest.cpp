// A display of scale 2: windows draw on surfaces of twice their size at the
// same layout, and the resource file's pictures load their 2× forms.
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/draw/DisplayScale.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/icon.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "tests/support/StoredSnapshots.h"

namespace {

class DisplayScaleTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // A blue 8-pixel square, and its 2× form: 16 pixels of a checker
        // fine enough that a 1× picture blown up could not show it.
        std::filesystem::create_directories(folder.Path() / "icons");
        kit::CairoSurface once(8, 8);
        once.Fill(0xFF0000FF);
        ASSERT_TRUE(once.WritePng(folder / "icons/Mark.png"));
        kit::CairoSurface twice(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) twice.SetPixel(x, y, (x + y) % 2 == 0 ? 0xFF000000 : 0xFFFFFFFF);
        ASSERT_TRUE(twice.WritePng(folder / "icons/Mark@2x.png"));
        // The 8-pixel picture is centred in the 16-pixel button at 6, 6, so it starts at 6 + (16 -
        // 8) / 2 = 10. The pixel checks in both tests depend on these numbers.
        const std::string text = "module ScaleTest\n"
                                 "icon iMark file Mark.png\n"
                                 "window wScaled box 20 20 120 60 label \"Scaled\" {\n"
                                 "  iconbutton Mark*IButton box 6 6 16 16 text iMark\n"
                                 "  textarea Words*TArea box 30 6 80 18 label \"Twice\"\n"
                                 "  button Ok*TButton box 30 30 60 22 label \"OK\"\n"
                                 "}\n";
        kit::res::OpenLibraryText("ScaleTest", text, folder / "scaletest.dat");
    }
    void TearDown() override {
        kit::SetDisplayScale(1);
        KitTest::TearDown();
    }
    // Loads the window anew at the scale in force, so SetDisplayScale must be called before this.
    // Drain lets the waiting drawing finish before the capture.
    kit::CairoSurface Shown() {
        kit::Window* window = WIN_Load("ScaleTest", "wScaled");
        WIN_Show(window);
        kit::testing::Drain();
        return kit::testing::CaptureWindow(window);
    }

    kittest::TempFolder folder;
};

TEST_F(DisplayScaleTest, AtScaleTwoAWindowDrawsTwiceAsFineAndItsPicturesAreTheir2xForms) {
    kit::SetDisplayScale(2);
    kit::Icon* icon = ICON_Load("ScaleTest", "iMark");
    ASSERT_NE(icon, nullptr);
    std::int16_t w = 0, h = 0;
    ICON_QuerySize(icon, &w, &h);
    EXPECT_EQ(w, 8) << "the picture keeps its size in the layout";
    EXPECT_EQ(h, 8);
    kit::Unref(icon);

    const kit::CairoSurface shown = Shown();
    // Width answers in layout units and stays 120, while Pixel counts the finer pixels. The
    // picture at layout position 10, 10 therefore begins at pixel 20, 20.
    EXPECT_EQ(shown.Width(), 120);
    EXPECT_EQ(shown.Scale(), 2);
    // The picture's pixels are the 2× form's own, one for one.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shown.Pixel(20 + x, 20 + y), (x + y) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;

    // The whole window is also compared with a stored picture, which covers the text and the
    // button that the pixel checks leave out.
    const std::string shot = testing::TempDir() + "/display-scale-two.png";
    ASSERT_TRUE(shown.WritePng(shot));
    testsupport::ExpectLikeStored(shot, "kit/snapshots/DisplayScaleTwo.png");
}

TEST_F(DisplayScaleTest, AtScaleOneThePictureIsTheUsualOne) {
    const kit::CairoSurface shown = Shown();
    EXPECT_EQ(shown.Scale(), 1);
    // The picture covers 10 to 17 both ways, so these are its first and last pixels. Blue at both
    // shows that Mark.png was used, as the 2× form is black and white.
    EXPECT_EQ(shown.Pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(shown.Pixel(17, 17), 0xFF0000FFu);
}

}  // namespace
