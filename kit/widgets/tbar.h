// TBAR_ tool bars.  A tool bar holds a row of buttons read from its
// resource block (one "tool" line each): a command id, a type (0 a button,
// 1 a toggle, 2 a separator, 3 a break that starts a new row), a label
// "text<NDSEP>help", an icon of the bar's module, a geometry pair (the
// width and height of the button's space; 0, 0 gives it no space) and the
// visible, enabled and selected states.  The TBAR_Cur functions act on a
// current-button cursor, set by index (from 0) or by id.
//
// Default handling:
//  - the pointer over the bar (100 to 102) tells 223 when it comes over a
//    button, 225 while it moves over the same button and 224 when it leaves
//    one, the button being current;
//  - a press on an enabled button of type 0 or 1 follows the pointer until
//    the button comes up; released over the same button, a toggle changes
//    its selected state and the bar tells 221 with the button current.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr int kNfyToolbarActivated = 221;
inline constexpr int kNfyToolbarOver = 223;
inline constexpr int kNfyToolbarLeft = 224;
inline constexpr int kNfyToolbarMoving = 225;

inline constexpr int kToolButton = 0;
inline constexpr int kToolToggle = 1;
inline constexpr int kToolSeparator = 2;
inline constexpr int kToolBreak = 3;

inline constexpr int kToolSize = 24;
inline constexpr int kToolSeparatorWidth = 8;
inline constexpr int kToolSpacing = 2;

struct ToolInfo {
    std::int32_t id = 0;
    int type = kToolButton;
    std::string label;
    std::string iconName;
};

class ToolBar : public Widget {
public:
    ToolBar();
    ~ToolBar() override;
    void Draw() override;
    std::intptr_t HandleInput(int code) override;
    void ReadResource(const res::Node& node) override;

    struct Button {
        ToolInfo info;
        Icon* icon = nullptr;
        std::int16_t width = kToolSize;
        std::int16_t height = kToolSize;
        bool visible = true;
        bool enabled = true;
        bool selected = false;
    };
    // The buttons' boxes in the bar (an empty box for a button without
    // space), in button order.
    std::vector<Rect> Layout() const;
    // The button under a point of the bar; -1 when none.
    int ButtonAt(Point pos) const;

    std::vector<Button> buttons;
    int current = -1;

private:
    void Tell(int code, int index);
    int hot_ = -1;
    int pressed_ = -1;
};

}  // namespace kit

int TBAR_GetNumButtons(kit::Widget* bar);
void TBAR_GoIndex(kit::Widget* bar, int index);
void TBAR_GoId(kit::Widget* bar, std::int32_t id);
bool TBAR_IsCurOk(kit::Widget* bar);
// The current button's index; -1 when none is current.
int TBAR_CurGetIndex(kit::Widget* bar);
std::int32_t TBAR_CurGetId(kit::Widget* bar);
int TBAR_CurGetButtonType(kit::Widget* bar);
void TBAR_CurQueryGeo(kit::Widget* bar, std::int16_t& width, std::int16_t& height);
void TBAR_CurSetGeo(kit::Widget* bar, std::int16_t width, std::int16_t height);
void TBAR_CurSetVisible(kit::Widget* bar, bool visible);
bool TBAR_CurIsVisible(kit::Widget* bar);
void TBAR_CurSetEnabled(kit::Widget* bar, bool enabled);
bool TBAR_CurIsEnabled(kit::Widget* bar);
void TBAR_CurSetSelected(kit::Widget* bar, bool selected);
bool TBAR_CurIsSelected(kit::Widget* bar);
kit::ToolInfo TBAR_CurQueryInfo(kit::Widget* bar);
