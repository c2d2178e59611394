/*
 * Holds the fixed stock colours and changes or reads the ones callers create. Hue, saturation and
 * value are turned into RGB by HsvToRgb, and COLOR_SetHsv then goes through COLOR_SetRgb, so its
 * guard for null and stock colours covers both ways of setting.
 */
#include "kit/draw/color.h"

#include <array>

namespace kit {

void Color::SetRgb(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    kind_ = Kind::Rgb;
    r_ = r;
    g_ = g;
    b_ = b;
}

Rgb16 HsvToRgb(std::uint16_t h, std::uint16_t s, std::uint16_t v) {
    // Without saturation the hue has no effect and the result is a grey.
    if (s == 0) return {v, v, v};
    // Six sectors of the hue circle; f is the position inside the sector,
    // scaled to 0..65535.
    const std::uint32_t scaled = std::uint32_t(h) * 6u;
    // At most 5, as 65535 * 6 is still below 6 * 65536. Hue 32768 gives sector 3 and f 0, which at
    // full saturation and value yields (0, 65535, 65535), cyan.
    const std::uint32_t sector = scaled >> 16;
    const std::uint32_t f = scaled & 0xFFFFu;
    const std::uint32_t V = v, S = s;
    // Multiplies two fractions of 65535, rounding to nearest. The largest sum, 65535 * 65535 +
    // 32767, still fits in 32 bits.
    auto mul = [](std::uint32_t a, std::uint32_t b) -> std::uint32_t {
        return (a * b + 32767u) / 65535u;
    };
    // p is the lowest component, q falls and t rises across the sector; v itself is the highest.
    const auto p = std::uint16_t(mul(V, 65535u - S));
    const auto q = std::uint16_t(mul(V, 65535u - mul(S, f)));
    const auto t = std::uint16_t(mul(V, 65535u - mul(S, 65535u - f)));
    const auto vv = std::uint16_t(V);
    switch (sector) {
        case 0: return {vv, t, p};
        case 1: return {q, vv, p};
        case 2: return {p, vv, t};
        case 3: return {p, q, vv};
        case 4: return {t, p, vv};
        default: return {vv, p, q};
    }
}

namespace {

using K = Color::Kind;

// The position is the number COLOR_LoadById takes, so the order must stay. Constant initialisation
// makes the table ready before any code runs.
constinit Color stockColors[] = {
    {K::Rgb, 0xFFFF, 0xFFFF, 0xFFFF, true},  // 0 white (background)
    {K::Rgb, 0, 0, 0, true},                 // 1 black (foreground)
    {K::Rgb, 0xFFFF, 0xFFFF, 0xFFFF, true},  // 2 "White"
    {K::Rgb, 0, 0, 0, true},                 // 3 "Black"
    {K::Rgb, 0x9000, 0x9000, 0x9000, true},  // 4 grey
    {K::Rgb, 0xFFFF, 0, 0, true},            // 5 red
    {K::Rgb, 0, 0xC000, 0, true},            // 6 green
    {K::Rgb, 0, 0, 0xFFFF, true},            // 7 blue
    {K::Rgb, 0xFFFF, 0xFFFF, 0, true},       // 8 yellow
    {K::Rgb, 0, 0xFFFF, 0xFFFF, true},       // 9 cyan
    {K::Rgb, 0xFFFF, 0, 0xFFFF, true},       // 10 magenta
    {K::Rgb, 0xFFFF, 0xA500, 0, true},       // 11 orange
};

constinit Color transparentColor{K::Transparent, 0, 0, 0, true};
constinit Color invertColor{K::Invert, 0, 0, 0, true};

}  // namespace
}  // namespace kit

// Entries 2 and 3, not 0 and 1: the values are equal but the objects differ, which matters when
// pointers are compared.
kit::Color* const COLOR_Black = &kit::stockColors[3];
kit::Color* const COLOR_White = &kit::stockColors[2];
kit::Color* const COLOR_Transparent = &kit::transparentColor;

kit::Color* COLOR_Create() { return new kit::Color(); }

void COLOR_SetRgb(kit::Color* c, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    if (c && !c->IsStock()) c->SetRgb(r, g, b);
}

void COLOR_SetHsv(kit::Color* c, std::uint16_t h, std::uint16_t s, std::uint16_t v) {
    const kit::Rgb16 rgb = kit::HsvToRgb(h, s, v);
    COLOR_SetRgb(c, rgb.r, rgb.g, rgb.b);
}

void COLOR_QueryRgb(const kit::Color* c, std::uint16_t* r, std::uint16_t* g,
                    std::uint16_t* b) {
    // Null and the special colours read as zeros; each output may be null.
    const bool plain = c && c->GetKind() == kit::Color::Kind::Rgb;
    if (r) *r = plain ? c->Red() : 0;
    if (g) *g = plain ? c->Green() : 0;
    if (b) *b = plain ? c->Blue() : 0;
}

kit::Color* COLOR_LoadById(int id) {
    if (id < 0 || id >= int(std::size(kit::stockColors))) return nullptr;
    kit::Color* c = &kit::stockColors[id];
    c->Ref();
    return c;
}

// Unlike COLOR_LoadById, this takes no reference.
kit::Color* COLOR_Invert(const kit::Color*) { return &kit::invertColor; }
