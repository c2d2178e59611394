/*
 * Works a kit tool bar through the kit's current button: a method moves to a button by index or id
 * and then queries or changes it. Attach records the button sizes by index; SetButtonVisible takes
 * the space from a button it hides and gives the recorded size back when it shows it. Such changes
 * raise a flag, which UpdateSeparators turns into a single repaint, so that call belongs after the
 * button states have been set.
 */
#include "framework/AOIToolbar.h"

#include "framework/ADocument.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/tbar.h"

namespace {

constexpr const char* kHelpSeparator = "<NDSEP>";

const AWidgetClassRegistrar gToolbarClass("Toolbar", &CreateAttachedWrapper<AOIToolbar>);

}  // namespace

AOIToolbar::~AOIToolbar() {
    // Otherwise the document's list would go on naming a bar that no longer exists.
    if (fDocument != nullptr) fDocument->RemoveToolbar(this);
}

void AOIToolbar::Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject) {
    AttachChildren(nextHandler, superView, kitObject);
    kit::Widget* bar = GetKitWidget();
    // Attaching again must start from an empty list, or the new sizes would land behind the old
    // ones and the indices would no longer match the buttons.
    fSavedGeometry.clear();
    for (int i = 0; i < TBAR_GetNumButtons(bar); ++i) {
        TBAR_GoIndex(bar, i);
        std::int16_t width = 0, height = 0;
        TBAR_CurQueryGeo(bar, width, height);
        fSavedGeometry.emplace_back(width, height);
    }
    // Any other kind of handler gives null here, and the bar then joins no list and has none to
    // leave.
    fDocument = dynamic_cast<ADocument*>(nextHandler);
    if (fDocument != nullptr) fDocument->AddToolbar(this);
}

std::intptr_t AOIToolbar::Notify(int code) {
    switch (code) {
        case kit::kNfyToolbarActivated:
            // The id is stored before the report goes out, so that the superview can ask
            // GetLastButtonId while handling it.
            fLastButtonId = TBAR_CurGetId(GetKitWidget());
            NotifyActivated(code);
            return 1;
        case kit::kNfyToolbarOver:
        case kit::kNfyToolbarMoving:
        case kit::kNfyToolbarLeft: {
            const std::intptr_t answer = AOIPanel::Notify(code);
            ShowHelp(code);
            return answer;
        }
        default:
            return AOIPanel::Notify(code);
    }
}

void AOIToolbar::ShowHelp(int code) {
    kit::Widget* bar = GetKitWidget();
    // Leaving needs no current button, since it only clears the status text; the other codes need
    // one to take the label from.
    if (code != kit::kNfyToolbarLeft && !TBAR_IsCurOk(bar)) return;
    std::string text = code != kit::kNfyToolbarLeft ? TBAR_CurQueryInfo(bar).label : std::string();
    // A label "Open<NDSEP>Open a project" gives "Open a project"; a label without the marker is
    // shown whole.
    if (const std::size_t marker = text.find(kHelpSeparator); marker != std::string::npos)
        text = text.substr(marker + std::char_traits<char>::length(kHelpSeparator));
    ShowStatusHelp(code == kit::kNfyToolbarLeft, text);
}

void AOIToolbar::NotifyActivated(int code) { ChildNotify(GetName(), this, code, kChildClick); }

void AOIToolbar::SetButtonState(std::int32_t id, int visible, int enabled, int selected) {
    kit::Widget* bar = GetKitWidget();
    TBAR_GoId(bar, id);
    // If the search found nothing, the current button may be a different one, and its state must
    // not be touched.
    if (!TBAR_IsCurOk(bar) || TBAR_CurGetId(bar) != id) return;
    SetButtonVisible(visible);
    TBAR_CurSetEnabled(bar, enabled != 0);
    // The selected argument counts for toggle buttons only and is ignored for the others.
    if (TBAR_CurGetButtonType(bar) == kit::kToolToggle) TBAR_CurSetSelected(bar, selected != 0);
}

void AOIToolbar::SetButtonVisible(int visible) {
    kit::Widget* bar = GetKitWidget();
    // A button already in the wanted state is left alone, so the flag is not raised and no repaint
    // follows.
    if (!TBAR_IsCurOk(bar) || TBAR_CurIsVisible(bar) == (visible != 0)) return;
    TBAR_CurSetVisible(bar, visible != 0);
    std::int16_t width = 0, height = 0;
    const int index = TBAR_CurGetIndex(bar);
    // A hidden button keeps the size 0 by 0, and so does a shown one whose index lies outside the
    // recorded list.
    if (visible != 0 && index >= 0 && index < static_cast<int>(fSavedGeometry.size())) {
        width = fSavedGeometry[static_cast<std::size_t>(index)].first;
        height = fSavedGeometry[static_cast<std::size_t>(index)].second;
    }
    TBAR_CurSetGeo(bar, width, height);
    fLayoutChanged = 1;
}

void AOIToolbar::UpdateSeparators() {
    kit::Widget* bar = GetKitWidget();
    // True once a visible button has been met since the last separator or break. For a visible
    // button, a separator, a hidden button and another separator, the first separator is shown and
    // the second hidden.
    bool seen = false;
    for (int i = 0; i < TBAR_GetNumButtons(bar); ++i) {
        TBAR_GoIndex(bar, i);
        const int type = TBAR_CurGetButtonType(bar);
        if (type == kit::kToolSeparator) {
            SetButtonVisible(seen ? 1 : 0);
            seen = false;
        } else if (type == kit::kToolBreak) {
            seen = false;
        } else if (TBAR_CurIsVisible(bar)) {
            seen = true;
        }
    }
    if (fLayoutChanged != 0) {
        WGT_Inval(bar, nullptr);
        fLayoutChanged = 0;
    }
}

// Separators are hidden along with the buttons. The repaint is left to the next UpdateSeparators,
// through the flag.
void AOIToolbar::HideAllButtons() {
    kit::Widget* bar = GetKitWidget();
    for (int i = TBAR_GetNumButtons(bar) - 1; i >= 0; --i) {
        TBAR_GoIndex(bar, i);
        SetButtonVisible(0);
    }
}
