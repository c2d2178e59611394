/*
 * Turns font descriptions into Cairo fonts, measures text with them, and reads and writes font and
 * family specifications. A Font refers to a FontFamily, whose names pass through MapFamilyName
 * when Font::Apply selects a face. Measuring applies the font to one shared scratch context, made
 * on demand by MeasureContext. The first use of fonts also registers an exit handler that frees
 * that context and the library caches.
 */
#include "kit/draw/font.h"

#include "kit/core/char.h"
#include "kit/draw/Geometry.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace kit {
namespace {

std::string Lower(const std::string& s) {
    std::string out;
    for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Made by MeasureContext and null until then. Its font is whatever was applied last, so each
// measurement applies its own font first.
cairo_t* measureContext = nullptr;

// At exit, gives back what Cairo and fontconfig keep for fonts, so that a
// leak checker sees only real leaks.
void ReleaseFontCaches() {
    // The context goes first because it may hold fonts from Cairo's caches, and those in turn hold
    // fontconfig data, which is why FcFini comes last.
    if (measureContext) {
        cairo_destroy(measureContext);
        measureContext = nullptr;
    }
    cairo_debug_reset_static_data();
    FcFini();
}

void RegisterFontCleanup() {
    // The static's initialiser runs on the first call only, so the handler is registered once
    // however often this is called.
    static const bool registered = [] {
        FcInit();
        std::atexit(ReleaseFontCaches);
        return true;
    }();
    (void)registered;
}

// A scratch context for measuring.
cairo_t* MeasureContext() {
    RegisterFontCleanup();
    // A context that met an error measures nothing more: make a new one.
    if (measureContext && cairo_status(measureContext) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(measureContext);
        measureContext = nullptr;
    }
    if (!measureContext) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measureContext = cairo_create(surface);
        // The context holds its own reference to the surface. One pixel is enough, since nothing
        // is painted on it.
        cairo_surface_destroy(surface);
    }
    return measureContext;
}

}  // namespace

std::string MapFamilyName(const std::string& name) {
    static const std::map<std::string, std::string> table = {
        {"", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
        {"default", "DejaVu Sans"},
        {"sans", "DejaVu Sans"},
        {"sans-serif", "DejaVu Sans"},
        {"swiss", "DejaVu Sans"},
        {"helvetica", "DejaVu Sans"},
        {"geneva", "DejaVu Sans"},
        {"arial", "DejaVu Sans"},
        {"ms sans serif", "DejaVu Sans"},
        {"ms shell dlg", "DejaVu Sans"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"serif", "DejaVu Serif"},
        {"roman", "DejaVu Serif"},
        {"times", "DejaVu Serif"},
        {"times new roman", "DejaVu Serif"},
        {"new york", "DejaVu Serif"},
        {"ms serif", "DejaVu Serif"},
        {"mono", "DejaVu Sans Mono"},
        {"monospace", "DejaVu Sans Mono"},
        {"modern", "DejaVu Sans Mono"},
        {"fixed", "DejaVu Sans Mono"},
        {"courier", "DejaVu Sans Mono"},
        {"courier new", "DejaVu Sans Mono"},
        {"monaco", "DejaVu Sans Mono"},
    };
    // Only the lookup ignores case. A name not in the table comes back as it was given, for
    // fontconfig to match: "Times" gives "DejaVu Serif", while "My Font" stays "My Font".
    auto it = table.find(Lower(name));
    return it == table.end() ? name : it->second;
}

// The first name that is not empty wins, in the order xFamily, name, mswFacename. With none set,
// the empty name maps to the default sans face.
std::string FontFamily::FontconfigName() const {
    if (!xFamily.empty()) return MapFamilyName(xFamily);
    if (!name.empty()) return MapFamilyName(name);
    return MapFamilyName(mswFacename);
}

FontFamily* FamilyByName(const std::string& name) {
    // Families live as long as the program.
    static auto* families = new std::map<std::string, FontFamily*>();
    // A new key starts as a null pointer, and the reference lets the family made below land in the
    // map. Keys are compared exactly, so "Arial" and "arial" are two families that draw with the
    // same face.
    FontFamily*& family = (*families)[name];
    if (!family) {
        family = new FontFamily();
        family->name = family->macFamily = family->xFamily = family->mswFacename = name;
    }
    return family;
}

Font::Font(FontFamily* family, int sizeTenths, int style)
    : sizeTenths(sizeTenths), style(style), family_(family) {
    kit::Ref(family_);
}

Font::~Font() { kit::Unref(family_); }

void Font::SetFamily(FontFamily* family) {
    // The new family is referenced before the old one is let go, so setting the same family again
    // cannot free it in between.
    kit::Ref(family);
    kit::Unref(family_);
    family_ = family;
}

void Font::Apply(cairo_t* cr) const {
    // Selecting a face can fill the caches, so the exit handler must be registered even when
    // nothing is measured.
    RegisterFontCleanup();
    const std::string face = family_ ? family_->FontconfigName() : MapFamilyName("");
    cairo_select_font_face(cr, face.c_str(),
                           (style & kStyleItalic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (style & kStyleBold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, PixelSize());
    // Fixed options, so that text looks the same on every surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Hinted metrics are rounded to whole device pixels, which keeps advances even from one
    // character to the next.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    // Cairo keeps its own copy of the options, so this one can go at once.
    cairo_font_options_destroy(options);
}

Font* CreateFont(const std::string& familyName, int sizeTenths, int style) {
    return new Font(FamilyByName(familyName), sizeTenths, style);
}

double TextWidth(const Font* font, const std::string& text) {
    if (!font || text.empty()) return 0;
    cairo_t* cr = MeasureContext();
    font->Apply(cr);
    cairo_text_extents_t ext;
    // Cairo takes only valid UTF-8; other bytes would put the context in an error state.
    cairo_text_extents(cr, CHAR_ToUtf8(text).c_str(), &ext);
    // The advance, not the inked width, so blanks at the end of the text count too.
    return ext.x_advance;
}

}  // namespace kit

kit::FontFamily* FONT_GetFamily(const kit::Font* font) { return font ? font->Family() : nullptr; }

// Reads one entry per text line, a key followed by a quoted value: the line mac_family "Geneva";
// gives the key mac_family and the value Geneva. What follows the closing quote is ignored, and a
// repeated key keeps its last value.
bool FFAM_SetSpec(kit::FontFamily* family, const std::string& spec) {
    if (!family) return false;
    std::map<std::string, std::string> values;
    std::size_t pos = 0;
    while (pos < spec.size()) {
        std::size_t end = spec.find('\n', pos);
        if (end == std::string::npos) end = spec.size();
        const std::string line = spec.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t open = line.find('"');
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        // Reached with no position both when the line has no quote and when it has only one; such
        // lines are skipped.
        if (close == std::string::npos) continue;
        std::string key = line.substr(0, open);
        key.erase(std::remove_if(key.begin(), key.end(),
                                 [](unsigned char c) { return std::isspace(c); }),
                  key.end());
        values[kit::Lower(key)] = line.substr(open + 1, close - open - 1);
    }
    // Checked before the family is touched, so a text without a name leaves it unchanged.
    if (values.find("name") == values.end()) return false;
    family->name = values["name"];
    // A key that was not given reads as empty here, so the old value is cleared, not kept.
    family->macFamily = values["mac_family"];
    family->xFamily = values["x_family"];
    family->mswFacename = values["msw_facename"];
    return true;
}

// FFAM_SetSpec can read this text back as long as the names hold no quotes or line breaks.
std::string FFAM_QuerySpec(const kit::FontFamily* family) {
    if (!family) return {};
    return "name \"" + family->name + "\";\nmac_family \"" + family->macFamily +
           "\";\nx_family \"" + family->xFamily + "\";\nmsw_facename \"" + family->mswFacename +
           "\"\n";
}

kit::FontSpec FONT_QuerySpec(const kit::Font* font) {
    if (!font) return {};
    return {font->Family() ? font->Family()->name : std::string(), font->sizeTenths, font->style};
}

void FONT_SetSpec(kit::Font* font, const kit::FontSpec& spec) {
    if (!font) return;
    // A family that already has this name is kept, along with the separate platform names it may
    // have been given.
    if (!font->Family() || font->Family()->name != spec.face) {
        font->SetFamily(kit::FamilyByName(spec.face));
    }
    font->sizeTenths = spec.sizeTenths;
    font->style = spec.style;
}

void FONT_SetPtSize(kit::Font* font, int tenths) {
    // A size of zero or less is ignored and the old one stays.
    if (font && tenths > 0) font->sizeTenths = tenths;
}

int FONT_QueryPtSize(const kit::Font* font) { return font ? font->sizeTenths : 0; }

void FONT_SetStyle(kit::Font* font, int style) {
    if (font) font->style = style;
}

int FONT_QueryStyle(const kit::Font* font) { return font ? font->style : 0; }

void FONT_QuerySize(const kit::Font* font, std::int16_t* ascent, std::int16_t* descent,
                    std::int16_t* leading) {
    double a = 0, d = 0, l = 0;
    if (font) {
        cairo_t* cr = kit::MeasureContext();
        font->Apply(cr);
        cairo_font_extents_t ext;
        cairo_font_extents(cr, &ext);
        a = std::ceil(ext.ascent);
        d = std::ceil(ext.descent);
        // Leading is what the line height has beyond ascent and descent, never below zero. Ascent
        // 11.2, descent 2.9 and height 16.3 give 12, 3 and 2; with height 14.5 the leading is 0.
        l = std::max(0.0, std::ceil(ext.height) - a - d);
    }
    // Each output may be null, and a null font answers zeros.
    if (ascent) *ascent = kit::ClampCoord(int(a));
    if (descent) *descent = kit::ClampCoord(int(d));
    if (leading) *leading = kit::ClampCoord(int(l));
}

std::int16_t FONT_QueryTextWidth(const kit::Font* font, const std::string& text) {
    // Rounds to the nearest pixel, whereas FONT_QuerySize rounds up.
    return kit::ClampCoord(int(std::lround(kit::TextWidth(font, text))));
}

std::int16_t FONT_QueryCharWidth(const kit::Font* font, char c) {
    return FONT_QueryTextWidth(font, std::string(1, c));
}

std::vector<std::string> FFAM_ListSystemFamilies() {
    // The set drops duplicates and puts the names in order.
    std::set<std::string> names;
    kit::RegisterFontCleanup();
    {
        FcPattern* pattern = FcPatternCreate();
        // The null ends the variable argument list. Only the family is asked for, so styles of one
        // family are not listed separately.
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                // The string belongs to the font set, so it is copied into names before the set is
                // destroyed. Index 0 takes the first name of a family that has several.
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                    names.insert(reinterpret_cast<const char*>(family));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    return {names.begin(), names.end()};
}

// An empty list stands for no restriction, not for a family without sizes.
std::vector<int> FFAM_QuerySizes(const std::string&) {
    // The fonts the kit draws with are scalable: every size is available.
    return {};
}
