/*
 * Loads drawing resources by module and name from a small library written as text, and checks that
 * every kind carries the values of its line. SetUp writes the picture files before opening the
 * library, and TearDown closes it again. A name that is missing or belongs to another kind gives
 * null, while a picture that cannot be read raises an error. Loaded objects are shared and
 * counted, so the test that keeps them gives back one reference for each load.
 */
#include "kit/draw/DrawResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/core/err.h"
#include "kit/draw/CairoSurface.h"
#include "kit/res/res.h"

namespace {

class DrawResources : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(testing::TempDir()) / "kitdraw_res";
        std::filesystem::create_directories(folder / "icons");
        // The sides differ so that a swapped width and height would show.
        kit::CairoSurface icon(3, 2);
        icon.Fill(0xFF102030);
        ASSERT_TRUE(icon.WritePng((folder / "icons" / "dot.png").string()));
        std::ofstream(folder / "icons" / "broken.png") << "not a picture";
        // "DrawTest" names the library for opening and closing, while loads use the module name
        // "DrawMod". The path given at the end places the library beside the icons folder, where
        // dot.png is found by its bare name.
        kit::res::OpenLibraryText("DrawTest", R"(
module DrawMod
color cBrick rgb 0xB000 0x4000 0x2000
pen pDashed width 2 dash 3 1
pattern aStripes bits 0xFF 0 0xFF 0 0xFF 0 0xFF 0
fontfamily ffNumbers face "Courier"
font fNumbers family ffNumbers size 110 style 1
font fPlain family "Times" size 90
cursor crDot file dot.png hotspot 1 1
cursor crWait stock 3
icon iDot file dot.png
icon iBroken file broken.png
string sNotAColor "text"
)",
                                  (folder / "Draw.dat").string());
    }
    void TearDown() override { kit::res::CloseLibrary("DrawTest"); }

    std::filesystem::path folder;
};

TEST_F(DrawResources, BuildEveryKindFromItsLine) {
    kit::Color* brick = COLOR_Load("DrawMod", "cBrick");
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->Red(), 0xB000);
    EXPECT_EQ(brick->Blue(), 0x2000);

    kit::Pen* pen = PEN_Load("DrawMod", "pDashed");
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->Width(), 2);
    EXPECT_EQ(pen->Dash(), (std::vector<double>{3, 1}));

    kit::Pattern* stripes = PATT_Load("DrawMod", "aStripes");
    ASSERT_NE(stripes, nullptr);
    // Each number in the pattern is one row: row 0 is 0xFF, so its bits are set, and row 1 is 0,
    // so they are clear.
    EXPECT_TRUE(stripes->Bit(5, 0));
    EXPECT_FALSE(stripes->Bit(5, 1));

    kit::Font* numbers = FONT_Load("DrawMod", "fNumbers");
    ASSERT_NE(numbers, nullptr);
    // The font keeps the face name as written in the library, but its family resolves to an
    // installed font: Courier to DejaVu Sans Mono, and Times to DejaVu Serif.
    EXPECT_EQ(FONT_QuerySpec(numbers), (kit::FontSpec{"Courier", 110, 1}));
    EXPECT_EQ(FONT_GetFamily(numbers)->FontconfigName(), "DejaVu Sans Mono");
    kit::Font* plain = FONT_Load("DrawMod", "fPlain");
    EXPECT_EQ(FONT_GetFamily(plain)->FontconfigName(), "DejaVu Serif");

    kit::Cursor* dot = CURS_Load("DrawMod", "crDot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->shape, kit::Cursor::Shape::Image);
    EXPECT_EQ(dot->hotSpot, (kit::Point{1, 1}));
    kit::Cursor* wait = CURS_Load("DrawMod", "crWait");
    // A stock cursor is not built anew; the load answers the very object that CURS_Wait gives.
    EXPECT_EQ(wait, CURS_Wait());

    kit::Icon* icon = ICON_Load("DrawMod", "iDot");
    ASSERT_NE(icon, nullptr);
    std::int16_t w = 0, h = 0;
    ICON_QuerySize(icon, &w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(icon->image.pixels.Pixel(2, 1), 0xFF102030u);

    // The same object comes back, with one more reference.
    const int refs = icon->RefCount();
    kit::Icon* again = ICON_Load("DrawMod", "iDot");
    EXPECT_EQ(again, icon);
    EXPECT_EQ(icon->RefCount(), refs + 1);

    // The icon is listed twice, as icon and again, because both loads added a reference to the
    // same object.
    for (kit::DrawResource* r : std::initializer_list<kit::DrawResource*>{
             brick, pen, stripes, numbers, plain, dot, wait, icon, again})
        kit::Unref(r);
}

TEST_F(DrawResources, MissingOrOtherKindAnswersNone) {
    EXPECT_EQ(COLOR_Load("DrawMod", "cMissing"), nullptr);
    EXPECT_EQ(COLOR_Load("NoSuchMod", "cBrick"), nullptr);
    // The name exists in the module but as a string, so a lookup by name alone is not enough; the
    // kind must fit too.
    EXPECT_EQ(COLOR_Load("DrawMod", "sNotAColor"), nullptr);
    EXPECT_EQ(PEN_Load("DrawMod", "cBrick"), nullptr);
    EXPECT_EQ(ICON_Load("DrawMod", "iMissing"), nullptr);
}

TEST_F(DrawResources, DamagedIconFileRaises) {
    // The icon's line is in order and its file exists, but the file holds plain text, so this is
    // an error and not a missing resource. ERR_Clear then removes the pending error so that later
    // tests start without it.
    EXPECT_THROW(ICON_Load("DrawMod", "iBroken"), kit::Failure);
    ERR_Clear();
}

}  // namespace
