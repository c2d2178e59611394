// The information dialogs of picture texts: the text, its size and angle
// (vector texts) or its font, size, styles, background and frame (font
// texts), and the expression button that opens the expression editor on the
// expression at the caret.
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/project/XDialogServices.h"
#include "framework/ACBoxView.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/DialogFrame.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/draw/font.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/ted.h"
#include "picture/APictText.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr const char* kModule = "OverlayMod";
constexpr const char* kVectorDialog = "dTextInfoDBox";
constexpr const char* kFontDialog = "dRealTextInfoDBox";
constexpr const char* kTextField = "Text*TField";
// The style check boxes, bit 1 first.
constexpr const char* kStyleBoxes[] = {"Bold",   "Italic",    "Underline", "Outline",
                                       "Shadow", "Condensed", "Expanded",  "Strikethrough"};
// Offered by FontChosen when the kit reports no sizes for the chosen family.
constexpr int kDefaultSizes[] = {8, 10, 12, 14, 16, 18, 20, 24, 36, 48};
constexpr std::int32_t kLayerParameters = 16;

// Strips blanks and tabs at both ends; a string of nothing else gives an empty string, which keeps
// npos out of the length sum below.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Null when the dialog has no such child, so callers test the result before they use a kit call on
// it. The vector and font dialogs differ in their fields.
kit::Widget* FieldOf(ADialogBox& dialog, const char* name) {
    AOIWidget* child = dialog.FindChild(name);
    return child != nullptr ? child->GetKitWidget() : nullptr;
}

// The text editor of the size combo box.
kit::Widget* SizeEditor(ADialogBox& dialog) {
    kit::Widget* combo = FieldOf(dialog, "Size*CBox");
    return combo != nullptr ? CBOX_GetTEd(combo) : nullptr;
}

}  // namespace

// Refills the size list for the family now shown in the font combo box and keeps the size already
// in the editor. It runs from the combo box's click handler and once from InfoDialog before the
// dialog is shown, after the family has been selected there.
void APictText::FontChosen(ADialogBox& dialog) {
    const std::string family = dialog.GetComboLabel("Font");
    std::vector<int> sizes;
    // The kit gives sizes in tenths of a point and the division drops the fraction: 120 becomes
    // 12, while 100 and 105 both become 10.
    for (const int tenths : FFAM_QuerySizes(kit::MapFamilyName(family))) sizes.push_back(tenths / 10);
    if (sizes.empty()) sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
    // Drops repeats that the division produced; it compares neighbours only, so it depends on
    // equal sizes standing next to each other.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    kit::Widget* editor = SizeEditor(dialog);
    // Read before the list is emptied, so that the size can be put back after the refill.
    std::string kept = editor != nullptr ? TED_GetStr(editor) : std::string();
    dialog.RemoveAllComboItems("Size");
    // Items go in at the front: the last size first.
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) dialog.AddComboItem("Size", std::to_string(*it), *it);
    // An empty editor starts from the text's own height, cut to a whole number.
    if (kept.empty()) kept = std::to_string(static_cast<int>(fHeight));
    if (editor != nullptr) TED_SetStr(editor, kept);
    // The kit draws every style with every family.
    for (const char* box : kStyleBoxes) dialog.EnableChild(std::string(box) + "*TButton");
}

// Edits the expression around the caret, or inserts a new one at the selection, and writes the
// result to the dialog's text field only. The text object itself changes when InfoDialog is
// confirmed, so cancelling the dialog drops the edit as well.
void APictText::ExpressionButton(ADialogBox& dialog) {
    kit::Widget* field = FieldOf(dialog, kTextField);
    if (field == nullptr) return;
    const std::string text = TED_GetStr(field);
    std::int32_t caret = 0;
    std::int32_t selectionEnd = 0;
    TED_QuerySelRange(field, caret, selectionEnd);
    // The segment between at signs around the caret, when there is one.
    std::size_t open = std::string::npos;
    std::size_t close = std::string::npos;
    // At signs are taken in pairs from the left, so text between two expressions never counts as
    // one, and a last unpaired sign is ignored. In "a @X()@ b" the signs are at 2 and 6, and
    // carets 3 to 6 select the expression: just after the opening sign up to just before the
    // closing one.
    for (std::size_t at = text.find('@'); at != std::string::npos;) {
        const std::size_t end = text.find('@', at + 1);
        if (end == std::string::npos) break;
        if (static_cast<std::size_t>(caret) > at && static_cast<std::size_t>(caret) <= end) {
            open = at;
            close = end;
            break;
        }
        at = text.find('@', end + 1);
    }
    ALayerManager* manager = fDialogLayer != nullptr ? fDialogLayer->GetLayerManager() : nullptr;
    AExpressionEditRequest request;
    request.layers = manager;
    request.kinds = kLayerParameters;
    request.resultHandler = ADataHandlerManager::FindByName("String");
    request.layerChoice = true;
    request.layer = fDialogLayer;
    if (open != std::string::npos) {
        const std::string segment = text.substr(open + 1, close - open - 1);
        request.text = segment;
        // Only a prefix that names an existing layer is split off. Otherwise the comma belongs to
        // the expression, for example between two arguments, and the whole segment goes to the
        // editor with the dialog's layer.
        const std::size_t comma = segment.find(',');
        if (comma != std::string::npos && manager != nullptr) {
            if (ALayer* named = manager->FindLayerByName(Trimmed(segment.substr(0, comma)))) {
                request.layer = named;
                request.text = Trimmed(segment.substr(comma + 1));
            }
        }
    } else {
        // Here open and close bound the selected characters, close being the last one replaced.
        // Without a selection close is caret - 1, so nothing is replaced; at caret 0 it wraps to
        // the largest size_t, and close + 1 below wraps back to 0, which keeps the whole text.
        open = static_cast<std::size_t>(caret);
        close = static_cast<std::size_t>(selectionEnd > caret ? selectionEnd - 1 : caret - 1);
    }
    // The request carries the answer too: text and chosenLayer are read from it afterwards. When
    // the editor is cancelled the field stays as it was.
    if (!XDialogServices::RunExpressionEditor(request)) return;
    std::string inserted = "@";
    // The layer name is written only for a layer other than the dialog's own, in the "Layer,
    // expression" form that the comma search above takes apart again.
    if (request.chosenLayer != nullptr && request.chosenLayer != fDialogLayer)
        inserted += request.chosenLayer->GetName() + ", ";
    inserted += request.text + "@";
    // Both at signs of an old expression are replaced along with it, since inserted brings its own
    // pair. With open 2 and close 6, "a @X()@ b" keeps "a " and " b".
    const std::string updated = text.substr(0, open) + inserted + text.substr(close + 1);
    TED_SetStr(field, updated);
    TED_SelectRange(field, static_cast<std::int32_t>(open), static_cast<std::int32_t>(inserted.size()));
}

// Fills the dialog from the fields, runs it, and copies the values back only when RunModal returns
// 1; the return value tells whether that happened.
bool APictText::InfoDialog(ALayer* layer) {
    const bool font = fFontMode != 0;
    auto* scale = layer != nullptr ? dynamic_cast<AScaleManager*>(layer->GetScaleManager()) : nullptr;
    // Vector heights are stored in real units but shown in points. With z = 2 a height of 12
    // appears as 24, and 24 is divided back to 12 on confirmation. Without a scale manager the
    // factor is 1.
    const double z = scale != nullptr ? scale->PointsPerRealUnit(1) : 1.0;
    // ExpressionButton reads this layer while the dialog runs; it is cleared again at the end so
    // that no pointer outlives the dialog.
    fDialogLayer = layer;
    bool confirmed = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, font ? kFontDialog : kVectorDialog), [&](ADialogBox& dialog) {
        dialog.SetChildHandler("Font*CBox", this,
                               AChildAction([this, &dialog](AOIWidget*, std::intptr_t) { FontChosen(dialog); }),
                               AOIWidget::kChildClick);
        dialog.SetChildHandler("Expression*IButton", this,
                               AChildAction([this, &dialog](AOIWidget*, std::intptr_t) { ExpressionButton(dialog); }),
                               AOIWidget::kChildClick);
        dialog.SetFieldText("Text", fText);
        if (font) {
            dialog.RemoveAllComboItems("Font");
            const std::vector<std::string> families = FFAM_ListSystemFamilies();
            // Added last to first, as items go in at the front, so the list keeps the kit's order.
            for (auto it = families.rbegin(); it != families.rend(); ++it) dialog.AddComboItem("Font", *it, 0);
            dialog.SelectComboLabel("Font", fFamily);
            for (int bit = 0; bit < 8; ++bit) dialog.SetButtonSelected(kStyleBoxes[bit], (fStyle >> bit) & 1);
            dialog.SetButtonSelected("Opaque", fOpaque ? 1 : 0);
            dialog.SetButtonSelected("Frame", fDrawFrame ? 1 : 0);
            FontChosen(dialog);
        } else {
            dialog.SetFieldReal("Size", fHeight * z);
            dialog.SetFieldReal("Angle", fAngle);
        }
        confirmed = dialog.RunModal() == 1;
        if (confirmed) {
            ALocalRect bounds;
            if (layer != nullptr) {
                // The old area is invalidated before any field changes, the new one after all have
                // changed; without the first, remains of a larger or moved text could stay on
                // screen.
                GetBounds(layer, bounds);
                layer->InvalidateScreenRect(bounds);
            }
            std::string text;
            dialog.GetFieldText("Text", text);
            SetText(text);
            if (font) {
                double size = fHeight;
                kit::Widget* editor = SizeEditor(dialog);
                // If the editor holds no number, sscanf leaves size at the current height.
                if (editor != nullptr) std::sscanf(TED_GetStr(editor).c_str(), "%lf", &size);
                std::int32_t style = 0;
                // Packs the boxes in the order of kStyleBoxes: Bold and Underline together give 1
                // + 4 = 5.
                for (int bit = 0; bit < 8; ++bit)
                    if (dialog.IsButtonSelected(kStyleBoxes[bit]) != 0) style |= 1 << bit;
                fOpaque = dialog.IsButtonSelected("Opaque") != 0;
                fDrawFrame = dialog.IsButtonSelected("Frame") != 0;
                SetHeight(size);
                SetStyle(style);
                SetFontFamilySpec(dialog.GetComboLabel("Font"));
                // Comes after height, style and family are set, so that the font is built from the
                // new values.
                RecomputeFont(layer);
            } else {
                double size = 0.0;
                double angle = 0.0;
                dialog.GetFieldReal("Size", size);
                dialog.GetFieldReal("Angle", angle);
                // A size of zero or below, or a scale that cannot be divided by, leaves the old
                // height in place.
                if (z > 0.0 && size > 0.0) SetHeight(size / z);
                SetAngle(angle);
            }
            // The stored display text was made from the earlier expressions, so it must be built
            // anew.
            fCached = false;
            if (layer != nullptr) {
                GetBounds(layer, bounds);
                layer->InvalidateScreenRect(bounds);
                if (ADocument* document = layer->GetDocument()) document->Changed(0, 0);
            }
        }
    });
    fDialogLayer = nullptr;
    return confirmed;
}
