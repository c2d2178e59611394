/*
 * Draws and operates a button that shows one icon out of a list, the one its value points at. Load
 * parses the text into three parallel lists (icons, names, enabled flags) that share one index; it
 * runs once, on the first drawing or the first call of an accessor, so text and module must be set
 * before that. A press is followed until release and then turned into an activation. The IBUT_
 * functions accept a widget of another class and then change nothing themselves or give an empty
 * result.
 */
#include "kit/widgets/ibut.h"

#include "kit/draw/DrawResources.h"
#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace kit {

namespace {

// How much of the face covers the icon of a disabled button.
constexpr double kDisabledFade = 0.6;
// The sides of the corner triangle that marks a button with variants.
constexpr double kVariantMarkSize = 5.0;

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<IconButton>("iconbutton");

IconButton* AsIconButton(Widget* w) { return dynamic_cast<IconButton*>(w); }

// Colour components are 16 bits wide, so 65535 becomes 1.0. A missing colour, or one of another
// kind than Rgb, gives the fallback.
look::Rgb RgbOf(const Color* c, const look::Rgb& fallback) {
    if (c == nullptr || c->GetKind() != Color::Kind::Rgb) return fallback;
    return {c->Red() / 65535.0, c->Green() / 65535.0, c->Blue() / 65535.0};
}

}  // namespace

IconButton::IconButton() : Widget("iconbutton") {}

// The array stores plain pointers and releases nothing by itself, so the icons loaded by Load are
// given back here.
IconButton::~IconButton() {
    for (void* icon : icons_.elements) Unref(static_cast<Icon*>(icon));
}

void IconButton::Load() {
    // The flag is set before parsing and is not cleared again, so a text changed later does not
    // reload the list.
    if (loaded_) return;
    loaded_ = true;
    // A name with blanks is quoted inside the text ("pColor Map*PPIcon").
    std::istringstream words(text);
    for (std::string name; words >> std::quoted(name);) {
        Icon* icon = module.empty() ? nullptr : ICON_Load(module, name);
        // Without a module a null icon is still appended, which keeps the indexes in step: "iArrow
        // iArrowPop" gives entries 0 and 1 in the three lists either way.
        icons_.Append(icon);
        names_.push_back(name);
        enabled_.push_back(true);
    }
}

Array& IconButton::Icons() {
    Load();
    return icons_;
}

std::vector<std::string>& IconButton::Names() {
    Load();
    return names_;
}

std::vector<bool>& IconButton::Enabled() {
    Load();
    return enabled_;
}

void IconButton::Draw() {
    Load();
    const bool on = IsEffectivelyEnabled();
    const look::Rgb face = selected ? look::kPressedColor : RgbOf(bgColor, look::kFaceColor);
    look::InPort(this, [&](cairo_t* cr) { look::FillBox(cr, 0, 0, box.w, box.h, face); });
    // A value outside the list, or an entry without an icon, leaves the bare face.
    if (value >= 0 && value < icons_.count) {
        if (const Icon* icon = static_cast<const Icon*>(icons_.elements[static_cast<std::size_t>(value)])) {
            std::int16_t w = 0, h = 0;
            ICON_QuerySize(icon, &w, &h);
            // Centred: a 20-pixel icon in a 28-pixel box starts at 4. A larger icon gets a
            // negative start and hangs over both sides alike.
            DRAW_Icon(this, icon, Point{static_cast<std::int16_t>((box.w - w) / 2),
                                        static_cast<std::int16_t>((box.h - h) / 2)});
        }
    }
    // A second pass over the port, since the fade has to lie over the icon just drawn, and the
    // frame and the mark over the fade.
    look::InPort(this, [&](cairo_t* cr) {
        if (!on) {
            // A disabled button shows its icon faded into the face, so that
            // it reads as not to be used, not only by its frame.
            cairo_set_source_rgba(cr, face.r, face.g, face.b, kDisabledFade);
            cairo_rectangle(cr, 0, 0, box.w, box.h);
            cairo_fill(cr);
        }
        const look::Rgb frame = on ? RgbOf(fgColor, look::kBorderColor) : look::kDimmedColor;
        const int width = pen != nullptr ? std::max(1, pen->Width()) : 1;
        // A thick frame is built of nested one-pixel frames: width 3 in a 28-pixel box gives sides
        // of 28, 26 and 24.
        for (int i = 0; i < width; ++i) look::FrameBox(cr, i, i, box.w - 2 * i, box.h - 2 * i, frame);
        if (variantMark) {
            // Inside the frame, clear of the icon of a 28-pixel button.
            const double right = box.w - width - 1.0, bottom = box.h - width - 1.0;
            look::Set(cr, on ? look::kTextColor : look::kDimmedColor);
            // With a 28-pixel box and a frame of 1, right and bottom are 26, and the corners are
            // (26,21), (26,26) and (21,26).
            cairo_move_to(cr, right, bottom - kVariantMarkSize);
            cairo_line_to(cr, right, bottom);
            cairo_line_to(cr, right - kVariantMarkSize, bottom);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    });
}

std::intptr_t IconButton::HandleInput(int code) {
    if (code != kNfyPress) return Widget::HandleInput(code);
    // The call lasts until the button comes up; when it reports false, the press ends without an
    // activation.
    if (!EVENT_TrackPressOver(this)) return 0;
    Notify(kNfyButtonActivate);
    return 1;
}

}  // namespace kit

// The result points at the button's own array, so it is good only while the button lives.
kit::Array* IBUT_GetIcons(kit::Widget* button) {
    kit::IconButton* b = kit::AsIconButton(button);
    return b != nullptr ? &b->Icons() : nullptr;
}

std::int32_t IBUT_GetValue(kit::Widget* button) { return WGT_GetValue(button); }

void IBUT_SetValue(kit::Widget* button, std::int32_t value) { WGT_SetValue(button, value); }

void IBUT_Select(kit::Widget* button) {
    kit::IconButton* b = kit::AsIconButton(button);
    // Returning when nothing changes saves a redraw.
    if (b == nullptr || b->selected) return;
    b->selected = true;
    WGT_Inval(button, nullptr);
}

void IBUT_Unselect(kit::Widget* button) {
    kit::IconButton* b = kit::AsIconButton(button);
    if (b == nullptr || !b->selected) return;
    b->selected = false;
    WGT_Inval(button, nullptr);
}

bool IBUT_IsSelected(kit::Widget* button) {
    kit::IconButton* b = kit::AsIconButton(button);
    return b != nullptr && b->selected;
}

void IBUT_SetVariantMark(kit::Widget* button, bool shown) {
    kit::IconButton* b = kit::AsIconButton(button);
    if (b == nullptr || b->variantMark == shown) return;
    b->variantMark = shown;
    WGT_Inval(button, nullptr);
}

bool IBUT_HasVariantMark(kit::Widget* button) {
    kit::IconButton* b = kit::AsIconButton(button);
    return b != nullptr && b->variantMark;
}

std::string IBUT_GetIconName(kit::Widget* button, int index) {
    kit::IconButton* b = kit::AsIconButton(button);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->Names().size())) return {};
    return b->Names()[static_cast<std::size_t>(index)];
}

void IBUT_SetIconEnabled(kit::Widget* button, int index, bool enabled) {
    kit::IconButton* b = kit::AsIconButton(button);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->Enabled().size())) return;
    // Stored without a redraw: Draw goes by the widget's own enabled state, not by that of the
    // icon.
    b->Enabled()[static_cast<std::size_t>(index)] = enabled;
}

bool IBUT_IsIconEnabled(kit::Widget* button, int index) {
    kit::IconButton* b = kit::AsIconButton(button);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->Enabled().size())) return false;
    return b->Enabled()[static_cast<std::size_t>(index)];
}
