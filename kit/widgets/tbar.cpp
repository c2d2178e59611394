/*
 * Keeps a row or several rows of tool buttons, read from a resource block, and reports hovering
 * and clicks on them. Layout turns the button list into boxes that share its indexes, and both
 * drawing and hit testing call it afresh, so a change of size or visibility needs no cached
 * geometry to be updated. Tell makes a button current before it notifies, which lets a handler use
 * the TBAR_Cur functions on the button concerned. The program moves the same cursor with
 * TBAR_GoIndex and TBAR_GoId.
 */
#include "kit/widgets/tbar.h"

#include "kit/draw/DrawResources.h"
#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <algorithm>

namespace kit {
namespace {

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<ToolBar>("toolbar");

ToolBar* AsBar(Widget* w) { return dynamic_cast<ToolBar*>(w); }

// The range is checked at each use, so an index that no longer fits counts as no current button.
// The pointer leads into the vector and must not be kept while buttons are added.
ToolBar::Button* Current(Widget* w) {
    ToolBar* bar = AsBar(w);
    if (bar == nullptr || bar->current < 0 || bar->current >= static_cast<int>(bar->buttons.size())) return nullptr;
    return &bar->buttons[static_cast<std::size_t>(bar->current)];
}

std::int16_t Clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, 0, 32767)); }

}  // namespace

ToolBar::ToolBar() : Widget("toolbar") {}

ToolBar::~ToolBar() {
    // A button holds a reference to the icon that ReadResource loaded for it, given back here.
    for (Button& button : buttons) Unref(button.icon);
}

void ToolBar::ReadResource(const res::Node& node) {
    for (const res::Node& line : node.children) {
        Button button;
        button.info.label = line.name;
        button.info.id = static_cast<std::int32_t>(line.Int("id"));
        button.info.type = static_cast<int>(line.Int("type"));
        button.info.iconName = line.Text("icon");
        const bool separator = button.info.type == kToolSeparator;
        // Without a size, a separator becomes 8 by 24 and a button 24 by 24. Negative sizes become
        // 0, which Layout treats as no space.
        button.width = Clamp16(line.Int("size", 0, separator ? kToolSeparatorWidth : kToolSize));
        button.height = Clamp16(line.Int("size", 1, kToolSize));
        if (button.info.type == kToolBreak && !line.Has("size")) button.width = button.height = 0;
        button.visible = line.Int("visible", 0, 1) != 0;
        button.enabled = line.Int("enabled", 0, 1) != 0;
        button.selected = line.Int("selected") != 0;
        // An icon name means something only within a module; without one the button keeps a null
        // icon and Draw shows its caption instead.
        if (!button.info.iconName.empty() && !module.empty()) button.icon = ICON_Load(module, button.info.iconName);
        buttons.push_back(std::move(button));
    }
}

std::vector<Rect> ToolBar::Layout() const {
    std::vector<Rect> boxes;
    // x and y are where the next box starts. Two 24 pixel buttons land at x = 2 and x = 2 + 24 + 2
    // = 28.
    int x = kToolSpacing, y = kToolSpacing, rowHeight = 0;
    for (const Button& button : buttons) {
        if (button.info.type == kToolBreak) {
            // Buttons without a box still push an empty one, because callers use the same index
            // for both lists.
            boxes.push_back({});
            x = kToolSpacing;
            // An empty or low row still counts as 24 high, so a break at the top moves y from 2 to
            // 2 + 24 + 2 = 28.
            y += std::max(rowHeight, static_cast<int>(kToolSize)) + kToolSpacing;
            rowHeight = 0;
            continue;
        }
        // A hidden button leaves no gap either: x stays where it was and the next button moves up.
        if (!button.visible || button.width <= 0 || button.height <= 0) {
            boxes.push_back({});
            continue;
        }
        boxes.push_back({Clamp16(x), Clamp16(y), button.width, button.height});
        x += button.width + kToolSpacing;
        rowHeight = std::max<int>(rowHeight, button.height);
    }
    return boxes;
}

int ToolBar::ButtonAt(Point pos) const {
    const std::vector<Rect> boxes = Layout();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Separators are never hit. Disabled buttons are, so they still get the hover notices; the
        // press handling tests enabled itself.
        const int type = buttons[i].info.type;
        if ((type == kToolButton || type == kToolToggle) && !boxes[i].Empty() && boxes[i].Contains(pos))
            return static_cast<int>(i);
    }
    return -1;
}

void ToolBar::Draw() {
    const std::vector<Rect> boxes = Layout();
    look::InPort(this, [&](cairo_t* cr) {
        look::FillBox(cr, 0, 0, box.w, box.h, look::kWindowColor);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Rect& r = boxes[i];
            if (r.Empty()) continue;
            const Button& button = buttons[i];
            if (button.info.type == kToolSeparator) {
                look::FillBox(cr, r.x + r.w / 2, r.y + 2, 1, r.h - 4, look::kBorderColor);
                continue;
            }
            const bool down = button.selected || static_cast<int>(i) == pressed_;
            look::FillBox(cr, r.x, r.y, r.w, r.h, down ? look::kPressedColor : look::kFaceColor);
            look::FrameBox(cr, r.x, r.y, r.w, r.h, button.enabled ? look::kBorderColor : look::kDimmedColor);
            if (button.icon == nullptr) {
                // "Save<NDSEP>Save the file" gives "Save"; without the mark, find returns npos and
                // the whole label is used.
                const std::string caption = button.info.label.substr(0, button.info.label.find("<NDSEP>"));
                const bool wasEnabled = enabled;
                // ShowText is handed the bar, not the button, so the bar's own flag carries the
                // button's state during the call. It must be restored, or one disabled button
                // would disable the whole bar.
                enabled = wasEnabled && button.enabled;
                look::ShowText(cr, this, caption, r.x, r.y, r.w, r.h, look::Align::Center, true);
                enabled = wasEnabled;
            }
        }
    });
    // Icons are drawn after the faces, which would otherwise cover them, and are centred by their
    // own size: 16 pixels in a 24 pixel box start 4 in.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Rect& r = boxes[i];
        if (r.Empty() || buttons[i].icon == nullptr) continue;
        std::int16_t w = 0, h = 0;
        ICON_QuerySize(buttons[i].icon, &w, &h);
        DRAW_Icon(this, buttons[i].icon,
                  Point{static_cast<std::int16_t>(r.x + (r.w - w) / 2), static_cast<std::int16_t>(r.y + (r.h - h) / 2)});
    }
}

void ToolBar::Tell(int code, int index) {
    // Set before Notify, so that the handler finds this button current; it stays current
    // afterwards.
    current = index;
    NotifyRecord record;
    record.index = index;
    Notify(code, record);
}

std::intptr_t ToolBar::HandleInput(int code) {
    switch (code) {
        case kNfyEnter:
        case kNfyCursor:
        case kNfyMouseOver: {
            const int over = ButtonAt(WGT_QueryUserEventLoc(this));
            if (over == hot_) {
                if (over >= 0 && code == kNfyMouseOver) Tell(kNfyToolbarMoving, over);
                return 1;
            }
            const int left = hot_;
            // Stored before either notice goes out, so hot_ is already right if a handler brings
            // on more input. Going from button 2 to button 3 tells 224 for 2, then 223 for 3.
            hot_ = over;
            if (left >= 0) Tell(kNfyToolbarLeft, left);
            if (over >= 0) Tell(kNfyToolbarOver, over);
            return 1;
        }
        case kNfyLeave:
            if (hot_ >= 0) {
                const int left = hot_;
                hot_ = -1;
                Tell(kNfyToolbarLeft, left);
            }
            return 1;
        case kNfyPress: {
            const int index = ButtonAt(WGT_QueryUserEventLoc(this));
            WGT_MouseHandled(this);
            if (index < 0 || !buttons[static_cast<std::size_t>(index)].enabled) return 1;
            pressed_ = index;
            WGT_Inval(this, nullptr);
            // Holds control until the mouse button comes up; pressed_ lets Draw show the button
            // down meanwhile.
            const bool overBar = EVENT_TrackPressOver(this);
            pressed_ = -1;
            WGT_Inval(this, nullptr);
            // The bar may have changed during tracking. Asking ButtonAt again checks the release
            // point and also that the index still names a button before it is used below.
            if (!overBar || ButtonAt(WGT_QueryUserEventLoc(this)) != index) return 1;
            Button& button = buttons[static_cast<std::size_t>(index)];
            // Flipped before Tell, so the handler reads the new state.
            if (button.info.type == kToolToggle) button.selected = !button.selected;
            Tell(kNfyToolbarActivated, index);
            return 1;
        }
        default:
            return Widget::HandleInput(code);
    }
}

}  // namespace kit

using kit::ToolBar;

int TBAR_GetNumButtons(kit::Widget* bar) {
    ToolBar* b = kit::AsBar(bar);
    return b != nullptr ? static_cast<int>(b->buttons.size()) : 0;
}

void TBAR_GoIndex(kit::Widget* bar, int index) {
    if (ToolBar* b = kit::AsBar(bar)) b->current = index >= 0 && index < TBAR_GetNumButtons(bar) ? index : -1;
}

void TBAR_GoId(kit::Widget* bar, std::int32_t id) {
    ToolBar* b = kit::AsBar(bar);
    if (b == nullptr) return;
    // Cleared first, so an unknown id leaves no current button. With duplicate ids the first one
    // wins.
    b->current = -1;
    for (std::size_t i = 0; i < b->buttons.size(); ++i) {
        const int type = b->buttons[i].info.type;
        if ((type == kit::kToolButton || type == kit::kToolToggle) && b->buttons[i].info.id == id) {
            b->current = static_cast<int>(i);
            return;
        }
    }
}

bool TBAR_IsCurOk(kit::Widget* bar) { return kit::Current(bar) != nullptr; }

int TBAR_CurGetIndex(kit::Widget* bar) { return kit::Current(bar) != nullptr ? kit::AsBar(bar)->current : -1; }

std::int32_t TBAR_CurGetId(kit::Widget* bar) {
    const auto* button = kit::Current(bar);
    // 0 can also be a real id; TBAR_IsCurOk tells the two cases apart.
    return button != nullptr ? button->info.id : 0;
}

int TBAR_CurGetButtonType(kit::Widget* bar) {
    const auto* button = kit::Current(bar);
    // -1 rather than 0, since 0 is the type of a plain button.
    return button != nullptr ? button->info.type : -1;
}

namespace {

// Changes the current button (nothing without one) and redraws the bar
// when the change answers true.
template <class F>
void ChangeCurrent(kit::Widget* bar, F&& change) {
    if (auto* button = kit::Current(bar); button != nullptr && change(*button)) WGT_Inval(bar, nullptr);
}

// Sets a flag of the current button; true when it changed.
auto SetFlag(bool ToolBar::Button::*flag, bool on) {
    return [flag, on](ToolBar::Button& button) {
        // An unchanged flag answers false, which spares the redraw in ChangeCurrent.
        if (button.*flag == on) return false;
        button.*flag = on;
        return true;
    };
}

bool CurrentFlag(kit::Widget* bar, bool ToolBar::Button::*flag) {
    const auto* button = kit::Current(bar);
    return button != nullptr && button->*flag;
}

}  // namespace

void TBAR_CurQueryGeo(kit::Widget* bar, std::int16_t& width, std::int16_t& height) {
    const auto* button = kit::Current(bar);
    width = button != nullptr ? button->width : 0;
    height = button != nullptr ? button->height : 0;
}

void TBAR_CurSetGeo(kit::Widget* bar, std::int16_t width, std::int16_t height) {
    ChangeCurrent(bar, [&](ToolBar::Button& button) {
        // A width or height of 0 takes the button out of the layout while its index remains valid.
        button.width = std::max<std::int16_t>(width, 0);
        button.height = std::max<std::int16_t>(height, 0);
        return true;
    });
}

void TBAR_CurSetVisible(kit::Widget* bar, bool visible) { ChangeCurrent(bar, SetFlag(&ToolBar::Button::visible, visible)); }

bool TBAR_CurIsVisible(kit::Widget* bar) { return CurrentFlag(bar, &ToolBar::Button::visible); }

void TBAR_CurSetEnabled(kit::Widget* bar, bool enabled) { ChangeCurrent(bar, SetFlag(&ToolBar::Button::enabled, enabled)); }

bool TBAR_CurIsEnabled(kit::Widget* bar) { return CurrentFlag(bar, &ToolBar::Button::enabled); }

void TBAR_CurSetSelected(kit::Widget* bar, bool selected) {
    ChangeCurrent(bar, SetFlag(&ToolBar::Button::selected, selected));
}

bool TBAR_CurIsSelected(kit::Widget* bar) { return CurrentFlag(bar, &ToolBar::Button::selected); }

kit::ToolInfo TBAR_CurQueryInfo(kit::Widget* bar) {
    const auto* button = kit::Current(bar);
    return button != nullptr ? button->info : kit::ToolInfo{};
}
