// The part of every overlay settings dialog that all charts share: the
// source layer, the two exclusion conditions, the frame, axes, legend and
// title switches, and the size page (also the separate dialog
// "dScaleNOffsetDBox").  The dialog works on scratch copies of the bound
// rectangle, the placement and the overlay flag until it is applied.
#include "overlays/AOverlay.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "framework/ACBoxView.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "framework/base/AObject.h"
#include "geometry/Predicates.h"

#include <algorithm>
#include <iterator>

namespace {

// Moves an overlay's settings into dialog controls and back. ChartDialogSetUp loads the scratch
// fields and the controls and binds the click handlers; ChartDialogApply reads the controls,
// stores the result in the overlay and notifies the document. The size page has its own pair,
// FillSizePage and ReadSizePage, which are inverses of each other and serve both dialogs.
// CurrentScales has to run before either, because it measures the source data that turns
// percentages into sizes. A newly chosen source layer does not wait for the apply step:
// SourceLayerChosen writes it to the overlay at once.
constexpr const char* kModule = "OverlayMod";
constexpr const char* kScaleDialog = "dScaleNOffsetDBox";
// The bare control name, as the combo and text calls take it. Calls that address a child directly
// need the class suffix as well, such as "*CBox".
constexpr const char* kSourceCombo = "SourceLayer";
// The change code that the document takes for "the overlay changed".
constexpr std::int32_t kOverlayChanged = 15;
// The scale of a chart that has no size yet.
constexpr double kDefaultScale = 0.25;
constexpr const char* kNoData = "No Data";
// The exclusion choices, indexed by the exclude type.
constexpr const char* kExcludeChoices[] = {"-", ">", ">=", "<>", "<=", "<", "="};

// The value starts at 0, so a field that GetFieldReal does not fill reads as 0.
double FieldReal(ADialogBox& dialog, const std::string& name) {
    double value = 0.0;
    dialog.GetFieldReal(name, value);
    return value;
}

void FillExcludeChoices(ADialogBox& dialog, const std::string& name) {
    // A box that already has items is left alone; filling it again would double the choices and
    // break the match between item index and exclude type.
    auto* combo = dynamic_cast<ACBoxView*>(dialog.FindChild(name + "*CBox"));
    if (combo == nullptr || combo->GetItemCount() > 0) return;
    // Each is added at the front, so the last goes first: item i is then
    // the choice of type i.
    for (auto label = std::rbegin(kExcludeChoices); label != std::rend(kExcludeChoices); ++label) {
        dialog.AddComboItem(name, *label, 0);
    }
}

void SetShown(ADialogBox& dialog, const std::string& child, bool shown) {
    if (shown) {
        dialog.ShowChild(child);
    } else {
        dialog.HideChild(child);
    }
}

void SetEnabled(ADialogBox& dialog, const std::string& child, bool enabled) {
    if (enabled) {
        dialog.EnableChild(child);
    } else {
        dialog.DisableChild(child);
    }
}

// The panel rules of the size page's buttons.
void ApplyOverlayPanels(ADialogBox& dialog) {
    // The "Inactive" panels are the counterparts of the real ones, shown exactly while those are
    // disabled. A chart lying over its source data has no size or position of its own to type.
    const bool on = dialog.IsButtonSelected("Overlay") != 0;
    SetEnabled(dialog, "Scale*Panel", !on);
    SetEnabled(dialog, "Position*Panel", !on);
    SetShown(dialog, "InactiveScale*Panel", on);
    SetShown(dialog, "InactivePosition*Panel", on);
}

// Sets the state of four panels, the exact opposite of ApplyExtentChosen, so the user can switch
// between the two modes in either order without a panel keeping its old state.
void ApplyScaleChosen(ADialogBox& dialog) {
    dialog.DisableChild("ExtentFields*Panel");
    dialog.EnableChild("ScaleFields*Panel");
    dialog.HideChild("InactiveScaleFields*Panel");
    dialog.ShowChild("InactiveExtentFields*Panel");
}

void ApplyExtentChosen(ADialogBox& dialog) {
    dialog.EnableChild("ExtentFields*Panel");
    dialog.DisableChild("ScaleFields*Panel");
    dialog.ShowChild("InactiveScaleFields*Panel");
    dialog.HideChild("InactiveExtentFields*Panel");
}

// With one common scale the X field stands for both directions, so its label loses the "X" and the
// Y controls disappear. The label areas are tested first because a dialog may lack them.
void ApplyProportional(ADialogBox& dialog) {
    const bool on = dialog.IsButtonSelected("Proportional") != 0;
    dialog.SetFieldLabel("XScale", on ? "Scale:" : "X Scale:");
    if (dialog.ChildExists("XScaleLabel*TArea") != 0) dialog.SetAreaText("XScaleLabel", on ? "Scale:" : "X Scale:");
    if (dialog.ChildExists("YScaleLabel*TArea") != 0) SetShown(dialog, "YScaleLabel*TArea", !on);
    SetShown(dialog, "YScale*TField", !on);
    SetShown(dialog, "YPercent*TArea", !on);
}

}  // namespace

// Measures the width and height that the source points span, in data units, into fDataWidth and
// fDataHeight. Points at x = 100, 250 and 900 give a width of 800; no points give 0.
void AOverlay::ComputeDataSize() {
    ALayer* source = FindSourceLayer();
    ARealBlock fetchedX;
    ARealBlock fetchedY;
    const ARealBlock* xs = &fSourceX;
    const ARealBlock* ys = &fSourceY;
    // The kept points are used unless there are none or the layer found bears another name than
    // the stored one, as when the search fell back to a different layer. Fresh points then go into
    // local lists, so that measuring for the dialog does not replace the chart's own data.
    if (source != nullptr && (source->GetName() != fSourceLayerName || fSourceX.Count() == 0)) {
        BuildSourceTopology(source, fetchedX, fetchedY, nullptr);
        xs = &fetchedX;
        ys = &fetchedY;
    }
    auto span = [](const ARealBlock& values) {
        if (values.Count() == 0) return 0.0;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    };
    fDataWidth = span(*xs);
    fDataHeight = span(*ys);
}

// The caller must set both scales beforehand, since they stay untouched for a rectangle without
// width. A rectangle 200 wide over data 800 wide gives 0.25. Data without extent in a direction
// gives 1 there, which avoids a division by zero.
void AOverlay::CurrentScales(double& scaleX, double& scaleY) {
    ComputeDataSize();
    if (fDialogRect.width == 0.0) return;
    scaleX = fDataWidth != 0.0 ? fDialogRect.width / fDataWidth : 1.0;
    scaleY = fDataHeight != 0.0 ? fDialogRect.height / fDataHeight : 1.0;
}

// Connects the size page's buttons. The handlers keep the dialog's address and, for "Validate",
// the overlay, so both must outlive the clicks.
void AOverlay::BindSizePage(ADialogBox& dialog) {
    const int click = AOIWidget::kChildClick;
    ADialogBox* d = &dialog;
    dialog.SetChildHandler("Validate*TButton", this,
                           AChildAction([this, d](AOIWidget*, std::intptr_t) { ScaleAndOffsetValidate(*d); }), click);
    dialog.SetChildHandler("Overlay*TButton", this,
                           AChildAction([d](AOIWidget*, std::intptr_t) { ApplyOverlayPanels(*d); }), click);
    // A common scale has meaning only when the size is given by scale, so a click here also
    // switches the page from extent to scale mode, buttons and panels alike.
    dialog.SetChildHandler("Proportional*TButton", this, AChildAction([d](AOIWidget*, std::intptr_t) {
                               ApplyProportional(*d);
                               d->InvalidateChild("XScale*TField");
                               d->SetButtonSelected("Scale", 1);
                               d->SetButtonSelected("Extent", 0);
                               ApplyScaleChosen(*d);
                           }),
                           click);
    dialog.SetChildHandler("Scale*TButton", this, AChildAction([d](AOIWidget*, std::intptr_t) {
                               d->SetButtonSelected("Extent", 0);
                               ApplyScaleChosen(*d);
                           }),
                           click);
    dialog.SetChildHandler("Extent*TButton", this, AChildAction([d](AOIWidget*, std::intptr_t) {
                               d->SetButtonSelected("Scale", 0);
                               ApplyExtentChosen(*d);
                           }),
                           click);
    // The radio pairs of the anchors.
    dialog.SetChildHandler("Top*TButton", this,
                           AChildAction([d](AOIWidget*, std::intptr_t) { d->SetButtonSelected("Bottom", 0); }), click);
    dialog.SetChildHandler("Bottom*TButton", this,
                           AChildAction([d](AOIWidget*, std::intptr_t) { d->SetButtonSelected("Top", 0); }), click);
    dialog.SetChildHandler("Left*TButton", this,
                           AChildAction([d](AOIWidget*, std::intptr_t) { d->SetButtonSelected("Right", 0); }), click);
    dialog.SetChildHandler("Right*TButton", this,
                           AChildAction([d](AOIWidget*, std::intptr_t) { d->SetButtonSelected("Left", 0); }), click);
}

void AOverlay::FillSizePage(ADialogBox& dialog, double scaleX, double scaleY) {
    // A kind that cannot lie over its source loses the button, and the scratch flag is cleared so
    // that the page does not start in the overlay state.
    if (!CanOverlay()) {
        dialog.HideChild("Overlay*TButton");
        fDialogOverlaySourceData = 0;
    }
    dialog.SetButtonSelected("Overlay", fDialogOverlaySourceData);
    ApplyOverlayPanels(dialog);
    const bool byScale = (fDialogPlacement & kSizeByScale) != 0;
    dialog.SetButtonSelected("Scale", byScale ? 1 : 0);
    dialog.SetButtonSelected("Extent", byScale ? 0 : 1);
    // Changes just the two panels that differ from the state in which a dialog opens, whereas the
    // click handlers set all four. It therefore counts on a freshly opened dialog.
    if (byScale) {
        dialog.DisableChild("ExtentFields*Panel");
        dialog.HideChild("InactiveScaleFields*Panel");
    } else {
        dialog.DisableChild("ScaleFields*Panel");
        dialog.HideChild("InactiveExtentFields*Panel");
    }
    dialog.SetFieldReal("XExtent", fDialogRect.width);
    dialog.SetFieldReal("YExtent", fDialogRect.height);
    const bool proportional = (fDialogPlacement & kProportional) != 0;
    dialog.SetButtonSelected("Proportional", proportional ? 1 : 0);
    // The page shows percent: a scale of 0.25 appears as 25, and ReadSizePage multiplies by 0.01
    // to get back.
    dialog.SetFieldReal("XScale", scaleX * 100.0);
    if (proportional) {
        ApplyProportional(dialog);
    } else {
        dialog.SetFieldReal("YScale", scaleY * 100.0);
    }
    const bool top = (fDialogPlacement & kAnchorTop) != 0;
    const bool left = (fDialogPlacement & kAnchorLeft) != 0;
    dialog.SetButtonSelected("Top", top ? 1 : 0);
    dialog.SetButtonSelected("Bottom", top ? 0 : 1);
    dialog.SetButtonSelected("Left", left ? 1 : 0);
    dialog.SetButtonSelected("Right", left ? 0 : 1);
    const ARealRect& r = fDialogRect;
    // The fields show the anchored corner, not the rectangle's origin. With x running right, a
    // rectangle at x = 100 and 50 wide shows 100 for the left anchor and 150 for the right one;
    // with x running left the two swap, because the left edge on screen then has the larger x. The
    // y line works the same way with top and the upward direction.
    dialog.SetFieldReal("XOrigin", left == XRight() ? r.x : r.x + r.width);
    dialog.SetFieldReal("YOrigin", top == YUp() ? r.y + r.height : r.y);
}

void AOverlay::ReadSizePage(ADialogBox& dialog, ARealRect& rect, std::int32_t& placement, std::int32_t& overlay) {
    // Over the source data the typed size and position do not count: rect and placement keep what
    // the caller put in them, so callers that use them afterwards must fill them first.
    if (dialog.IsButtonSelected("Overlay") != 0) {
        overlay = 1;
        return;
    }
    overlay = 0;
    const bool byScale = dialog.IsButtonSelected("Scale") != 0;
    const bool proportional = dialog.IsButtonSelected("Proportional") != 0;
    const bool top = dialog.IsButtonSelected("Top") != 0;
    const bool left = dialog.IsButtonSelected("Left") != 0;
    double width = 0.0;
    double height = 0.0;
    if (byScale) {
        const double xs = FieldReal(dialog, "XScale") * 0.01;
        const double ys = proportional ? xs : FieldReal(dialog, "YScale") * 0.01;
        // Uses the data size from the last ComputeDataSize. With data 800 wide, 25 percent gives a
        // width of 200.
        width = fDataWidth * xs;
        height = fDataHeight * ys;
    } else {
        width = FieldReal(dialog, "XExtent");
        height = FieldReal(dialog, "YExtent");
    }
    // The proportional bit is kept only together with sizing by scale; in extent mode it is
    // dropped even if the button is still selected.
    placement = (top ? kAnchorTop : 0) | (left ? kAnchorLeft : 0) | (byScale ? kSizeByScale : 0) |
                (byScale && proportional ? kProportional : 0);
    const double x = FieldReal(dialog, "XOrigin");
    const double y = FieldReal(dialog, "YOrigin");
    // Undoes the anchoring of FillSizePage: a right anchor at 150 with a width of 50 gives x = 100
    // again when x runs right.
    rect = ARealRect(left == XRight() ? x : x - width, top == YUp() ? y - height : y, width, height);
}

// The scratch fields are loaded first because the size page and the scales below read them, not
// the overlay's own fields.
void AOverlay::ChartDialogSetUp(ADialogBox& dialog) {
    fDialogOverlaySourceData = fOverlaySourceData;
    fDialogRect = fBoundRect;
    fDialogPlacement = fPlacement;
    const int click = AOIWidget::kChildClick;
    ADialogBox* d = &dialog;
    dialog.SetChildHandler(std::string(kSourceCombo) + "*CBox", this,
                           AChildAction([this, d](AOIWidget*, std::intptr_t) {
                               SourceLayerChosen(*d, d->GetComboIndex(kSourceCombo));
                           }),
                           click);
    dialog.SetChildHandler("ScaleNOffset*TButton", this,
                           AChildAction([this, d](AOIWidget*, std::intptr_t) { ScaleAndOffsetDialog(*d); }), click);
    dialog.SetChildHandler("NBook*Notebook", this,
                           AChildAction([this, d](AOIWidget*, std::intptr_t) { UpdateRevertButtons(*d); }), click);
    for (const char* name : {"ExcludeWhat1", "ExcludeWhat2"}) FillExcludeChoices(dialog, name);
    // The boxes must be filled before this, since the selection goes by item index and that index
    // is the exclude type.
    dialog.SelectComboIndex("ExcludeWhat1", fConditions.GetType1());
    dialog.SelectComboIndex("ExcludeWhat2", fConditions.GetType2());
    dialog.SetFieldReal("Exclude1", fConditions.GetValue1());
    dialog.SetFieldReal("Exclude2", fConditions.GetValue2());

    // The layers that may be sources, those inside groups included, the
    // last first.
    dialog.RemoveAllComboItems(kSourceCombo);
    std::int32_t added = 0;
    if (ALayerManager* manager = fHostLayer != nullptr ? fHostLayer->GetLayerManager() : nullptr) {
        const std::vector<ALayer*> layers = manager->LayersInOrder();
        // Walking backwards while adding at the front leaves the box in the order of
        // LayersInOrder.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            ALayer* layer = *it;
            if (!QualifiesAsSource(layer)) continue;
            dialog.AddComboItem(kSourceCombo, layer->GetName(), 0);
            ++added;
        }
    }
    if (added > 0) {
        dialog.HideChild("NoLayer*Panel");
        if (dialog.ChildExists("NoLayer2*Panel") != 0) dialog.HideChild("NoLayer2*Panel");
        dialog.SelectComboLabel(kSourceCombo, fSourceLayerName);
        if (dialog.ChildExists("SourceLayer*TArea") != 0) dialog.SetAreaText(kSourceCombo, fSourceLayerName);
        // If the stored name is not what the box shows, the cached layer is dropped, so that
        // FindSourceLayer searches again instead of returning a layer that is not offered.
        if (dialog.GetComboLabel(kSourceCombo) != fSourceLayerName) fSourceLayer = nullptr;
    } else {
        dialog.HideChild("Layer*Panel");
        if (dialog.ChildExists("Layer2*Panel") != 0) dialog.HideChild("Layer2*Panel");
        fSourceLayer = nullptr;
    }

    dialog.SetButtonSelected("ShowBox", fDrawBoundingBox);
    if (HasAxes()) {
        dialog.SetButtonSelected("xRevert", fRevertX);
        dialog.SetButtonSelected("yRevert", fRevertY);
        dialog.SetButtonSelected("ShowAxes", fDrawAxes);
    }
    if (HasLegend()) dialog.SetButtonSelected("ShowLegend", fShowLegend);
    if (CanKeepRatio()) dialog.SetButtonSelected("KeepRatio", fKeepRatio);
    UpdateRevertButtons(dialog);
    // The size page is part of this dialog and is filled below, so the button that opens the
    // separate one is hidden.
    dialog.HideChild("ScaleNOffset*TButton");

    // These starting values survive CurrentScales when the chart has no width yet.
    double scaleX = kDefaultScale;
    double scaleY = kDefaultScale;
    CurrentScales(scaleX, scaleY);
    BindSizePage(dialog);
    FillSizePage(dialog, scaleX, scaleY);
    // A hidden title is shown as an empty field, matching ChartDialogApply, where an empty field
    // means that no title is shown.
    if (dialog.ChildExists("Title*TField") != 0)
        dialog.SetFieldText("Title", fShowHeadTitle != 0 ? fHeadTitle : std::string());
    // Index -1 makes this a set-up call: the kind fills its value fields, but no new source is
    // taken from the box.
    SourceLayerChosen(dialog, -1);
}

void AOverlay::SourceLayerChosen(ADialogBox& dialog, std::int32_t index) {
    if (FindSourceLayer() == nullptr) return;
    if (index < 0) {
        SetUpValueFields(dialog, 0);
        return;
    }
    // The layer is looked up by its label, not by the index, as the box leaves out layers that do
    // not qualify and its positions do not match the manager's.
    const std::string label = dialog.GetComboLabel(kSourceCombo);
    ALayerManager* manager = fHostLayer != nullptr ? fHostLayer->GetLayerManager() : nullptr;
    ALayer* chosen = manager != nullptr && !label.empty() ? manager->FindLayerByName(label) : nullptr;
    // Choosing the current layer again does nothing, so the choices already made in the kind's
    // fields stay. Pointer and name change together, because ComputeDataSize compares the name
    // with the found layer's to decide whether the kept points apply.
    if (chosen != nullptr && chosen != fSourceLayer) {
        fSourceLayer = chosen;
        fSourceLayerName = chosen->GetName();
        SetUpValueFields(dialog, 1);
    } else if (label.empty()) {
        SetUpValueFields(dialog, 0);
    }
}

// Empty here, for kinds without fields of their own. The flag is 1 after the user chose another
// layer and 0 when the fields are filled for the present one.
void AOverlay::SetUpValueFields(ADialogBox&, std::int32_t) {}

void AOverlay::FillParameterCBox(ADialogBox& dialog, const std::string& name) {
    dialog.RemoveAllComboItems(name);
    ALayer* source = FindSourceLayer();
    const std::int32_t n = source != nullptr ? source->CountParameters(kSourceParameterKinds) : 0;
    // Each is added at the front: the last goes first, so that the box
    // lists them in the parameters' order.
    for (std::int32_t i = n - 1; i >= 0; --i) {
        std::string parameter;
        source->GetParameterName(parameter, kSourceParameterKinds, i);
        dialog.AddComboItem(name, parameter, 0);
    }
    if (n == 0) {
        dialog.AddComboItem(name, kNoData, 0);
        dialog.SelectComboIndex(name, 0);
        dialog.DisableChild(name + "*CBox");
        return;
    }
    // Needed when the source changes: a former layer without parameters may have left the box
    // disabled.
    dialog.EnableChild(name + "*CBox");
    dialog.SelectComboIndex(name, 0);
}

void AOverlay::FillParameterList(ADialogBox& dialog, const std::string& name,
                                 const std::vector<std::string>* selected) {
    std::vector<std::string> rows;
    ALayer* source = FindSourceLayer();
    const std::int32_t n = source != nullptr ? source->CountParameters(kSourceParameterKinds) : 0;
    for (std::int32_t i = 0; i < n; ++i) {
        std::string parameter;
        source->GetParameterName(parameter, kSourceParameterKinds, i);
        rows.push_back(parameter);
    }
    dialog.SetListStrings(name, rows);
    dialog.UnselectAllInList(name);
    // A null pointer and an empty list differ: null selects the first row, an empty list selects
    // none. List rows count from 1, so rows[0] is row 1. Names that the source does not have are
    // passed over.
    if (selected == nullptr) {
        if (!rows.empty()) dialog.SelectListRow(name, 1);
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::find(selected->begin(), selected->end(), rows[i]) != selected->end())
            dialog.SelectListRow(name, static_cast<int>(i) + 1);
    }
}

// The axes can be reverted only while the chart stands apart from its source data;
// ChartDialogApply clears both flags for a chart that lies over it.
void AOverlay::UpdateRevertButtons(ADialogBox& dialog) {
    if (!HasAxes()) return;
    SetEnabled(dialog, "xRevert*TButton", fOverlaySourceData == 0);
    SetEnabled(dialog, "yRevert*TButton", fOverlaySourceData == 0);
}

void AOverlay::ChartDialogApply(ADialogBox& dialog) {
    fConditions.SetValue1(FieldReal(dialog, "Exclude1"));
    fConditions.SetValue2(FieldReal(dialog, "Exclude2"));
    // The clamp keeps the type within the seven choices; a negative index becomes 0, the "-"
    // entry.
    fConditions.SetType1(std::clamp(dialog.GetComboIndex("ExcludeWhat1"), 0, 6));
    fConditions.SetType2(std::clamp(dialog.GetComboIndex("ExcludeWhat2"), 0, 6));
    // Contradictory conditions are reported but still stored, and the rest of the dialog is
    // applied.
    if (!fConditions.CheckConsistency()) {
        InfoAlert("The condition \"" + fConditions.Describe() +
                  "\" is logically incorrect, it does not correspond to any value!");
    }
    // A scale or a size that would carry the chart beyond the coordinates a
    // project keeps (or make its size no number) is refused with a word;
    // the chart keeps its place.
    ARealRect rect = fDialogRect;
    std::int32_t placement = fDialogPlacement;
    // Reads into copies, so a refused rectangle leaves the scratch rectangle and placement as they
    // were. The overlay flag goes straight to its scratch field and counts either way.
    ReadSizePage(dialog, rect, placement, fDialogOverlaySourceData);
    if (rect.IsStorable()) {
        fDialogRect = rect;
        fDialogPlacement = placement;
    } else {
        // If the origin can be stored, the size is what carries the chart too far, so the message
        // names the corner; otherwise it names the origin.
        const bool originHeld = geo::IsStorableCoordinate(rect.x) && geo::IsStorableCoordinate(rect.y);
        InfoAlert("With the size and position typed the chart " + FarOutText(originHeld ? rect.Corner() : rect.Origin()) +
                  ". The chart keeps its size and position.");
    }
    if (dialog.ChildExists("Title*TField") != 0) {
        std::string title;
        dialog.GetFieldText("Title", title);
        fHeadTitle = title;
        fShowHeadTitle = title.empty() ? 0 : 1;
    }
    fBoundRect = fDialogRect;
    fPlacement = fDialogPlacement;
    fOverlaySourceData = fDialogOverlaySourceData;
    fDrawBoundingBox = dialog.IsButtonSelected("ShowBox");
    if (HasAxes()) {
        fRevertX = dialog.IsButtonSelected("xRevert");
        fRevertY = dialog.IsButtonSelected("yRevert");
        fDrawAxes = dialog.IsButtonSelected("ShowAxes");
    }
    if (HasLegend()) fShowLegend = dialog.IsButtonSelected("ShowLegend");
    if (CanKeepRatio()) fKeepRatio = dialog.IsButtonSelected("KeepRatio");
    // Has to follow the reading of the buttons above, which would otherwise set the flags again.
    if (fOverlaySourceData != 0) {
        fRevertX = 0;
        fRevertY = 0;
    }
    if (fHostLayer != nullptr) {
        // The document is reached as the host layer's next handler. Without a host, or if that
        // handler is no AObject, the settings are stored without a notice.
        if (auto* document = dynamic_cast<AObject*>(fHostLayer->GetNextHandler())) document->Changed(kOverlayChanged);
    }
}

void AOverlay::ScaleAndOffsetDialog(ADialogBox& chartDialog) {
    double scaleX = kDefaultScale;
    double scaleY = kDefaultScale;
    CurrentScales(scaleX, scaleY);
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, kScaleDialog), [&](ADialogBox& dialog) {
        BindSizePage(dialog);
        FillSizePage(dialog, scaleX, scaleY);
        // A result other than 1 leaves the rectangle and placement untouched. After 1 the page
        // goes into the scratch fields, and the chart itself changes when ChartDialogApply runs.
        if (dialog.RunModal() != 1) return;
        ReadSizePage(dialog, fDialogRect, fDialogPlacement, fDialogOverlaySourceData);
        if (HasAxes()) {
            // Taken from the button because fOverlaySourceData, which UpdateRevertButtons goes by,
            // still holds the old setting until the chart dialog is applied.
            const bool over = dialog.IsButtonSelected("Overlay") != 0;
            SetEnabled(chartDialog, "xRevert*TButton", !over);
            SetEnabled(chartDialog, "yRevert*TButton", !over);
        }
    });
}

void AOverlay::ScaleAndOffsetValidate(ADialogBox& dialog) {
    // A chart over its source data has no typed rectangle to test, so the dialog ends directly.
    if (dialog.IsButtonSelected("Overlay") != 0) {
        dialog.DoOK(nullptr, 0);
        return;
    }
    ARealRect rect;
    std::int32_t placement = 0;
    std::int32_t overlay = 0;
    // Reads into locals, so a rectangle that fails the test leaves the scratch fields as they were
    // and the dialog stays open for correction.
    ReadSizePage(dialog, rect, placement, overlay);
    auto* scale = fHostLayer != nullptr ? dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager()) : nullptr;
    // Without a host layer or a scale manager there is no drawing area to compare with, and the
    // rectangle is accepted as typed.
    if (scale == nullptr || scale->GetDrawingArea().Contains(rect)) {
        dialog.DoOK(nullptr, 0);
        return;
    }
    InfoAlert("The position you specified is not inside the document extent. Please check the parameters "
              "carefully.");
}
