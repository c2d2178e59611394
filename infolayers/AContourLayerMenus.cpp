// The information and domain layers' menu: finding and going to contours,
// their icons, their values and statistics, the intersection rule and the
// display toggles.
#include <string>

#include "document/layers/AScaleManager.h"
#include "document/layers/LayerInformationDialog.h"
#include "document/project/XDialogServices.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/Alerts.h"
#include "framework/AMenuManager.h"
#include "framework/AToolManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGotoContourCommand.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ASetContourIconCommand.h"
#include "infolayers/Commands.h"
#include "kit/backend/dsply.h"

namespace {

// The layer kind that the search command is told.
constexpr std::int32_t kSearchOfContours = 3;

constexpr const char* kModule = "Contour";
// The change code with which a document marks itself changed.
constexpr std::int32_t kMarkDocumentChanged = 15;


}  // namespace

// The base class sets up its items first. For a layer that is not current the work ends there, and
// DoMenuCommand likewise hands such a layer's commands straight to ALayer.
void AContourLayer::SetUpMenus() {
    ALayer::SetUpMenus();
    if (IsCurrent() == 0) return;
    if (toolButtonsStale_ != 0 && GetToolManager() != nullptr) {
        // Cleared only once there is a tool manager to update, so a request made without one stays
        // pending until a later call.
        toolButtonsStale_ = 0;
        GetToolManager()->UpdateButtons();
    }
    AGraphicContourFamily* family = family_.get();
    // Twice the contours; the whole count, so that a large family still
    // counts as having contours.
    const bool hasContours = family != nullptr && family->CountObjects() > 0;
    const bool anyContour = family != nullptr && family->ContourCount() > 0;
    // The search command is made by the installed dialog services, so without them there is
    // nothing to offer even when contours exist.
    EnableMenuCommand(cmd::kFindContours, anyContour && XDialogServices::Installed() != nullptr);
    SetMenuCommandSeparatorAfter(cmd::kContourIcons, true);
    EnableMenuCommand(cmd::kGotoContour, hasContours);
    const bool changeable = IsAllowIntersectionChangeable() != 0;
    SetMenuCommandVisible(cmd::kAllowIntersection, changeable);
    if (changeable) {
        EnableMenuCommand(cmd::kAllowIntersection, true);
        SetMenuCommandChecked(cmd::kAllowIntersection, GetAllowIntersection() != 0);
    }
    EnableMenuCommand(cmd::kContourValuesDialog, family != nullptr && family->CountSelected() != 0);
    EnableMenuCommand(cmd::kContourStatistics, anyContour);
    SetMenuCommandSeparatorAfter(cmd::kGotoPosition, true);
    SetMenuCommandLabel(cmd::kContourIconMenu, "Contour Icon");
    EnableMenuCommand(cmd::kContourIconMenu, hasContours);
    // Each icon item, from 1 up to the highest icon, loses its check mark here, and so does the
    // no-icon item below. The scan of the selection then has to set one mark at most and never has
    // to remove an old one.
    for (std::int32_t n = cmd::kContourIconBase + 1; n <= cmd::kContourIconBase + AGraphicContourFamily::kHighestIcon;
         ++n) {
        EnableMenuCommand(n, hasContours);
        SetMenuCommandChecked(n, false);
    }
    EnableMenuCommand(cmd::kNoContourIcon, hasContours);
    SetMenuCommandChecked(cmd::kNoContourIcon, false);
    // The icon that every selected contour shows is checked.
    if (family != nullptr) {
        int selected = 0;
        std::int32_t common = -1;
        bool same = true;
        for (int i = 0; i < family->ContourCount() && same; ++i) {
            AGraphicContour* contour = family->GraphicContourAt(i);
            if (contour->IsSelected() == 0) continue;
            const std::int32_t icon = family->GetContourIcon(contour);
            // The comparison must come before common and selected are updated. The first selected
            // contour passes whatever its icon, since selected is still 0. With icons 3 and 3 the
            // mark goes on icon 3; with 3 and 5, same turns false, the loop stops and no item is
            // checked.
            same = selected == 0 || icon == common;
            common = icon;
            ++selected;
        }
        if (selected > 0 && same) {
            // Icon 0 means no icon and has an item of its own, because the numbered items begin at
            // kContourIconBase + 1. Icon 3 gives kContourIconBase + 3.
            SetMenuCommandChecked(common == 0 ? cmd::kNoContourIcon : cmd::kContourIconBase + common, true);
        }
    }
    EnableMenuCommand(cmd::kIconSizeMenu, true);
}

void AContourLayer::DoMenuCommand(std::int32_t number) {
    // Only the low 16 bits choose the command here; ALayer still receives the full number.
    const std::int32_t n = number & 0xffff;
    if (IsCurrent() == 0) {
        ALayer::DoMenuCommand(number);
        return;
    }
    // Names and icons change the label and icon boxes: redrawn before and
    // after; fills and outlines only after.
    auto toggle = [this](void (AContourLayer::*set)(std::int32_t), std::int32_t now, bool before) {
        // The first call covers the boxes as they are under the old setting, the one after the
        // setter covers them under the new. Without the first, a label that is being switched off
        // could stay on the screen.
        if (before && family_) family_->InvalidateBounds(this);
        (this->*set)(now == 0 ? 1 : 0);
        if (family_) family_->InvalidateBounds(this);
        if (ADocument* document = GetDocument()) document->Changed(kMarkDocumentChanged, 0);
    };
    switch (n) {
        case cmd::kFindNext: ShowNextSelectedContour(); return;
        case cmd::kFindContours:
            if (family_) {
                // The services may return no command, in which case nothing is posted.
                if (ACommand* search = XDialogServices::MakeSearchCommand(this, family_.get(), kSearchOfContours)) {
                    PostCommand(search);
                }
            }
            return;
        case cmd::kContourDisplay:
            toggle(&AContourLayer::SetSpareDisplayOption, spareDisplayOption_, true);
            return;
        case cmd::kContourNames: toggle(&AContourLayer::SetShowContourNames, showContourNames_, true); return;
        case cmd::kContourValues: toggle(&AContourLayer::SetShowContourValues, showContourValues_, true); return;
        case cmd::kContourIcons: toggle(&AContourLayer::SetShowContourIcons, showContourIcons_, true); return;
        case cmd::kFillClosedContours:
            toggle(&AContourLayer::SetFillClosedContours, fillClosedContours_, false);
            return;
        case cmd::kBlackOutline: toggle(&AContourLayer::SetBlackOutline, blackOutline_, false); return;
        // This is a rule about contours and not a display setting, so it does not go through
        // toggle: neither the redraw nor the marking of the document is done at this place.
        case cmd::kAllowIntersection: SetAllowIntersection(allowIntersection_ == 0 ? 1 : 0, 0); return;
        case cmd::kGotoContour:
            // SetUpMenus enables this item and the icon items only while the family has contours,
            // so a choice from the menu comes with a family present.
            PostCommand(new AGotoContourCommand(this, family_.get()));
            return;
        case cmd::kContourValuesDialog:
            if (family_) family_->EditContourValues(this, nullptr, nullptr);
            return;
        case cmd::kContourStatistics: ContoursInfoDialog(); return;
        case cmd::kNoContourIcon: PostCommand(new ASetContourIconCommand(this, family_.get(), 0)); return;
        default: break;
    }
    // The base number itself is no icon and is left out of the range. kContourIconBase + 3 sets
    // icon 3, the reverse of the sum SetUpMenus uses for its check mark.
    if (n > cmd::kContourIconBase && n <= cmd::kContourIconBase + AGraphicContourFamily::kHighestIcon) {
        PostCommand(new ASetContourIconCommand(this, family_.get(), n - cmd::kContourIconBase));
        return;
    }
    ALayer::DoMenuCommand(number);
}

// Goes through the family once and puts each contour in exactly one of the closed, point and open
// counts, so these three add up to the total. Without a family the fresh Statistics is returned.
AContourLayer::Statistics AContourLayer::CountStatistics() {
    Statistics s;
    if (!family_) return s;
    for (int i = 0; i < family_->ContourCount(); ++i) {
        AGraphicContour* contour = family_->GraphicContourAt(i);
        ++s.contours;
        if (contour->IsSelected() != 0) ++s.selectedContours;
        const bool closed = contour->IsClosed();
        // A closed contour counts one vertex fewer than it stores, so a triangle held as four
        // vertices counts three. The selection loop stops at the same number and leaves out the
        // last stored vertex too.
        const int counted = closed ? contour->VertexCount() - 1 : contour->VertexCount();
        s.vertices += counted;
        for (int v = 0; v < counted; ++v) {
            if (contour->IsVertexSelected(v) != 0) ++s.selectedVertices;
        }
        if (closed) {
            ++s.closed;
            // Only a closed contour without a parent adds to the area. If an outer contour's
            // Area() is 100 and one nested in it gives 20, the total is 100. The length below is
            // summed over nested contours as well.
            if (contour->GetParent() == nullptr) s.area += contour->Area();
        } else if (contour->IsPoint()) {
            ++s.points;
        } else {
            ++s.open;
        }
        s.length += contour->Length();
    }
    return s;
}

std::int32_t AContourLayer::ContoursInfoDialog() {
    // Counted once before the dialog runs; the fields show this snapshot.
    const Statistics s = CountStatistics();
    return RunLayerInformationDialog(kModule, "dContoursInfoDBox", [&](ADialogBox& dialog) {
        dialog.SetAreaInteger("NumContours", s.contours);
        dialog.SetAreaInteger("SelectedContours", s.selectedContours);
        dialog.SetAreaInteger("NumVertices", s.vertices);
        dialog.SetAreaInteger("SelectedVertices", s.selectedVertices);
        dialog.SetAreaInteger("OpenContours", s.open);
        dialog.SetAreaInteger("CloseContours", s.closed);
        dialog.SetAreaInteger("PointContours", s.points);
        dialog.SetAreaMeasure("TotalArea", s.area);
        dialog.SetAreaMeasure("TotalLength", s.length);
        FillScaleFields(dialog, GetScaleManager());
    });
}

// Continues from where the previous find ended and does not wrap round. With contours 2 and 5
// selected and the index at 0, the calls show 2, then 5, then beep. The index stays at 6 after
// that, so further calls beep until it is set back, as RestartFindNext does.
void AContourLayer::ShowNextSelectedContour() {
    if (family_) {
        for (int i = searchResumeIndex_; i < family_->ContourCount(); ++i) {
            AGraphicContour* contour = family_->GraphicContourAt(i);
            if (contour->IsSelected() == 0) continue;
            // Stored before the position is shown, so that the next call starts behind this
            // contour and does not find it again.
            searchResumeIndex_ = i + 1;
            ARealPoint first;
            contour->GetVertex(first, 0);
            ShowPosition(first, 1);
            return;
        }
    }
    DSPLY_Beep();
}
