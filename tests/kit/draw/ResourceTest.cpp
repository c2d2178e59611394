// Colours, pens, patterns and fonts.
#include <gtest/gtest.h>

#include "kit/draw/color.h"
#include "kit/draw/font.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

namespace {

TEST(Color, HsvCoversTheHueCircle) {
    struct Case {
        std::uint16_t h, s, v;
        kit::Rgb16 rgb;
    };
    // The hue circle has 65536 steps. Hue 65535 is one step short of red again, and that step is
    // 6/65536 of a sector, hence the blue of 6 expected for it.
    const Case cases[] = {
        {0, 0xFFFF, 0xFFFF, {0xFFFF, 0, 0}},           // red
        {21845, 0xFFFF, 0xFFFF, {0, 0xFFFF, 0}},       // a third: green
        {43691, 0xFFFF, 0xFFFF, {0, 0, 0xFFFF}},       // two thirds: blue
        {32768, 0xFFFF, 0xFFFF, {0, 0xFFFF, 0xFFFF}},  // half: cyan
        {65535, 0xFFFF, 0xFFFF, {0xFFFF, 0, 6}},       // just short of a full turn
        {12345, 0, 0x8000, {0x8000, 0x8000, 0x8000}},  // no saturation: grey
        {10000, 0xFFFF, 0, {0, 0, 0}},                 // no value: black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        kit::Color* color = COLOR_Create();
        COLOR_SetHsv(color, c.h, c.s, c.v);
        std::uint16_t r, g, b;
        COLOR_QueryRgb(color, &r, &g, &b);
        // The tolerance is needed because a third of the circle is 21845.33 steps. Hue 21845 stops
        // a third of a step early, which leaves about 2 in red where the table says 0.
        EXPECT_NEAR(r, c.rgb.r, 2);
        EXPECT_NEAR(g, c.rgb.g, 2);
        EXPECT_NEAR(b, c.rgb.b, 2);
        color->Unref();
    }
}

TEST(Color, StockIdsAndSpecialColours) {
    kit::Color* white = COLOR_LoadById(2);
    kit::Color* black = COLOR_LoadById(3);
    kit::Color* blue = COLOR_LoadById(7);
    ASSERT_TRUE(white && black && blue);
    std::uint16_t r, g, b;
    COLOR_QueryRgb(white, &r, &g, &b);
    EXPECT_EQ(kit::Rgb16(r, g, b), (kit::Rgb16{0xFFFF, 0xFFFF, 0xFFFF}));
    COLOR_QueryRgb(blue, &r, &g, &b);
    EXPECT_EQ(kit::Rgb16(r, g, b), (kit::Rgb16{0, 0, 0xFFFF}));
    // Loading id 3 gives the very object behind COLOR_Black, so the attempted change below aims at
    // the shared colour and is checked through COLOR_Black.
    EXPECT_EQ(black, COLOR_Black);
    // A stock colour cannot be changed through the API.
    COLOR_SetRgb(black, 1, 2, 3);
    COLOR_QueryRgb(COLOR_Black, &r, &g, &b);
    EXPECT_EQ(kit::Rgb16(r, g, b), (kit::Rgb16{0, 0, 0}));
    EXPECT_EQ(COLOR_LoadById(12), nullptr);
    EXPECT_EQ(COLOR_LoadById(-1), nullptr);
    EXPECT_TRUE(COLOR_Transparent->IsTransparent());
    EXPECT_TRUE(COLOR_Invert(COLOR_Transparent)->IsInvert());
    // Each load by id hands out a reference that the caller gives back, even for a shared stock
    // colour.
    white->Unref();
    black->Unref();
    blue->Unref();
}

TEST(PenAndPattern, StockIds) {
    kit::Pen* dash = PEN_LoadById(2);
    ASSERT_NE(dash, nullptr);
    // One unit on and one off, which is why a dashed line in the port tests alternates pixel by
    // pixel.
    EXPECT_EQ(dash->Dash(), (std::vector<double>{1, 1}));
    kit::Pen* thick = PEN_LoadById(6);
    EXPECT_EQ(thick->Width(), 2);
    // An empty dash list means a solid line.
    EXPECT_TRUE(thick->Dash().empty());
    EXPECT_EQ(PEN_Solid2()->Width(), 2);
    EXPECT_EQ(PEN_LoadById(99), nullptr);
    dash->Unref();
    thick->Unref();

    EXPECT_TRUE(PATT_Empty()->IsEmpty());
    kit::Pattern* checker = PATT_LoadById(4);
    ASSERT_NE(checker, nullptr);
    EXPECT_NE(checker->Bit(0, 0), checker->Bit(1, 0));
    EXPECT_NE(checker->Bit(0, 0), checker->Bit(0, 1));
    // The pattern repeats every 8 pixels both ways, so (8, 8) reads the same bit as (0, 0).
    EXPECT_EQ(checker->Bit(0, 0), checker->Bit(8, 8));
    checker->Unref();
}

TEST(Font, FamilySpecificationReplacesTheNames) {
    kit::Font* font = kit::CreateFont("Helvetica", 80, 0);
    kit::FontFamily* family = FONT_GetFamily(font);
    EXPECT_EQ(family->FontconfigName(), "DejaVu Sans");
    ASSERT_TRUE(FFAM_SetSpec(family,
                             "name \"Miriam\";\nmac_family \"Miriam\";\nx_family \"Miriam\";\n"
                             "msw_facename \"Miriam\"\n"));
    EXPECT_EQ(family->name, "Miriam");
    EXPECT_EQ(family->mswFacename, "Miriam");
    EXPECT_EQ(family->FontconfigName(), "Miriam");
    // A specification without any names is refused and must leave the earlier names in place.
    EXPECT_FALSE(FFAM_SetSpec(family, "no names here"));
    EXPECT_EQ(family->name, "Miriam");
    // What one family's query returns is valid input for another, so this turns the family into a
    // copy of Times.
    FFAM_SetSpec(family, FFAM_QuerySpec(kit::FamilyByName("Times")));
    EXPECT_EQ(family->FontconfigName(), "DejaVu Serif");
    font->Unref();
}

TEST(Font, SpecAndSizeDriveTheMetrics) {
    kit::Font* font = kit::CreateFont("Courier", 100, 0);
    std::int16_t a10, d10, l10, a20, d20, l20;
    FONT_QuerySize(font, &a10, &d10, &l10);
    EXPECT_GT(a10, 5);
    EXPECT_GT(d10, 0);
    // A fixed-width font: every character has one width.
    EXPECT_EQ(FONT_QueryCharWidth(font, 'i'), FONT_QueryCharWidth(font, 'W'));
    const std::int16_t narrow = FONT_QueryTextWidth(font, "Velmo");
    kit::FontSpec spec = FONT_QuerySpec(font);
    EXPECT_EQ(spec, (kit::FontSpec{"Courier", 100, 0}));
    // The spec is a copy; the font changes only when it is set again below. Sizes are in tenths of
    // a point, so this goes from 10 to 20 points and the metrics should double, give or take
    // rounding.
    spec.sizeTenths = 200;
    spec.style = kit::kStyleBold;
    FONT_SetSpec(font, spec);
    FONT_QuerySize(font, &a20, &d20, &l20);
    EXPECT_NEAR(a20, 2 * a10, 2);
    EXPECT_NEAR(FONT_QueryTextWidth(font, "Velmo"), 2 * narrow, 3);
    FONT_SetPtSize(font, 80);
    EXPECT_EQ(FONT_QueryPtSize(font), 80);
    font->Unref();
}

TEST(Font, SystemFamiliesIncludeDejaVu) {
    const std::vector<std::string> families = FFAM_ListSystemFamilies();
    // The name must match exactly, and the DejaVu fonts must be installed on the machine running
    // the test.
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}

}  // namespace
