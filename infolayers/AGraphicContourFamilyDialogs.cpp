// The value dialogs of contours and vertices, and the dialog of a contour's
// typed vertices.
#include <string>
#include <vector>

#include "document/project/AInfoDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "framework/ADialogBox.h"
#include "framework/AListBox.h"
#include "framework/Alerts.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "expression/ExpressionValues.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourOverrideKeys.h"
#include "kit/objects/menu.h"
#include "kit/widgets/cbox.h"
#include "kit/widgets/lbox.h"

namespace {

constexpr const char* kModule = "Contour";
constexpr const char* kIcons = "Icons*CBox";
constexpr const char* kVertices = "VerticesList*ListBox";
// The item of the icon box that stands for no icon.
constexpr int kNoIconItem = 11;

constexpr const char* kNotANumber = "Please type a valid number";
constexpr const char* kCrossesAnother =
    "The new vertices causes the contour to intersect anothr contour. Please check them again.";
constexpr const char* kCrossesItself = "The new vertices make the contour cross itself. Please check them again.";

// Number texts in these dialogs go out through this handler and come back through it in
// ReadTypedVertices, so a cell filled by RealText is written and parsed under the same type.
ADataHandler* RealType() { return ADataHandlerManager::FindByName("Real"); }

std::string RealText(double value) {
    GeneralValue text;
    RealType()->Format(GeneralValue::Real(value), text, nullptr, nullptr);
    return expr::TextOf(text);
}

// After the values changed: the coloured layers are drawn again when the
// document shows colours (the open values windows follow the document).
void ShowNewValues(ALayer* layer) {
    if (layer->ColorsShown() == 0) return;
    if (ALayerManager* manager = layer->GetLayerManager()) manager->RefreshColoredLayers();
}

// One row a vertex: x in column 1, y in column 2.
void FillVertexList(ADialogBox& dialog, const std::vector<std::string>& cells) {
    // Cells come in pairs, so cell i belongs to row i / 2 + 1 and column i % 2 + 1: cell 3 is the
    // y of the second vertex, row 2, column 2. Rows and columns count from 1. The row is inserted
    // when its x cell is reached, before anything is written into it.
    auto* list = dynamic_cast<AListBox*>(dialog.FindChild(kVertices));
    if (list == nullptr) return;
    list->Reset();
    kit::Widget* kit = list->GetKitWidget();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = static_cast<int>(i / 2) + 1;
        if (i % 2 == 0) LBOX_InsertRow(kit, row);
        LBOX_GoColRow(kit, static_cast<int>(i % 2) + 1, row);
        list->SetCurrentText(LBOX_CurQueryCell(kit), cells[i]);
    }
}

}  // namespace

// Copies the items of a menu resource into the combo box: separators, labels, check modes and
// icons. The loaded menu is a temporary that has to be terminated on both ways out, also when the
// box is absent from the dialog.
void AGraphicContourFamily::FillIconBox(ADialogBox& dialog) {
    AOIWidget* child = dialog.FindChild(kIcons);
    kit::Widget* box = child != nullptr ? child->GetKitWidget() : nullptr;
    kit::Menu* target = box != nullptr ? CBOX_GetMenu(box) : nullptr;
    kit::Menu* source = MENU_Load("DialogMod", "mIconsMenu");
    if (target == nullptr || source == nullptr) {
        if (source != nullptr) MENU_Terminate(source);
        return;
    }
    // Both menus in step; the box gets the elements it lacks.
    for (int i = 0; i < MENU_GetNumItems(source); ++i) {
        if (i >= MENU_GetNumItems(target)) {
            // The new element goes to the end of the box, so the target menu grows by one and item
            // i exists before the menu is positioned on it.
            CBOX_GoIndex(box, -1);
            CBOX_CurAddElt(box);
        }
        MENU_GoIndex(source, i);
        MENU_GoIndex(target, i);
        if (MENU_CurIsSeparator(source)) {
            MENU_CurMakeSeparator(target, MENU_CurGetSepStyle(source));
            continue;
        }
        CBOX_GoIndex(box, i);
        CBOX_CurSetLabel(box, MENU_CurGetLabel(source));
        // The target is positioned again after the box calls, so that the check mode and icon land
        // on item i whatever those calls did to the menu's current item.
        MENU_GoIndex(target, i);
        MENU_CurSetCheckedMode(target, MENU_CurGetCheckedMode(source));
        MENU_CurSetIcon(target, MENU_CurGetIcon(source));
    }
    MENU_Terminate(source);
    // The item before the last is not offered; a separator closes the list.
    CBOX_GoIndex(box, MENU_GetNumItems(target) - 2);
    CBOX_CurRemoveElt(box);
    CBOX_GoIndex(box, -1);
    CBOX_CurAddElt(box);
    MENU_GoIndex(target, MENU_GetNumItems(target) - 1);
    MENU_CurMakeSeparator(target, 0);
}

// Fills the information areas from the contour and remembers it in shownContour_, from which
// EditContourPoints later takes its contour. A single point is tested before closed, so it is
// described as a point whichever way its closed flag stands.
void AGraphicContourFamily::ShowContour(AInfoDialog& dialog, AGraphicContour& contour) {
    const bool closed = contour.IsClosed();
    const bool point = contour.IsPoint();
    dialog.SetAreaText("ContourType", point ? "One point" : closed ? "Closed" : "Open");
    dialog.SetAreaText("LengthTitle", closed && !point ? "Contour perimeter:" : "Contour length:");
    // A closed contour stores its first vertex again at the end, so a square holds 5 vertices and
    // shows 4.
    dialog.SetAreaInteger("NumVertices", point ? 1 : closed ? contour.VertexCount() - 1 : contour.VertexCount());
    dialog.SetAreaMeasure("Length", contour.Length());
    dialog.SetAreaMeasure("Area", contour.Area());
    // Dialogs without a name field, and so without something to edit here, skip both the icon and
    // the name.
    if (dialog.FindChild("Name*TField") != nullptr) {
        const std::int32_t icon = GetContourIcon(&contour);
        // Icon numbers start at 1 and box items at 0: icon 3 selects item 2. Zero and numbers
        // above kHighestIcon select the item for no icon.
        dialog.SelectComboIndex("Icons", icon >= 1 && icon <= kHighestIcon ? icon - 1 : kNoIconItem);
        dialog.SetFieldText("Name", contour.GetName());
    }
    shownContour_ = &contour;
}

// Writes the dialog's icon and name back into the contour. The bounds are invalidated before and
// after, so that both the old and the new appearance are covered by the redraw.
void AGraphicContourFamily::ApplyContour(ALayer* layer, AInfoDialog& dialog, AGraphicContour& contour) {
    contour.InvalidateBounds(layer);
    if (dialog.FindChild(kIcons) != nullptr) {
        const int item = dialog.GetComboIndex("Icons");
        // The reverse of the mapping in ShowContour: item 2 stores icon 3, and the no-icon item
        // stores 0, which SetContourIcon turns into a removal. A negative index means no item is
        // chosen, and the icon stays as it is.
        if (item >= 0) SetContourIcon(&contour, item == kNoIconItem ? 0 : item + 1);
    }
    if (dialog.FindChild("Name*TField") != nullptr) {
        std::string name;
        dialog.GetFieldText("Name", name);
        contour.SetName(name);
    }
    contour.InvalidateBounds(layer);
}

// No icon is kept as the absence of a table entry, not as a stored zero.
void AGraphicContourFamily::SetContourIcon(AContour* contour, std::int32_t icon) {
    if (icon == 0) {
        contourTable_.RemoveValueFor(AOverrideValues::ReservedKey(kIconParameter), contour);
        return;
    }
    contourTable_.SetValueFor(AOverrideValues::ReservedKey(kIconParameter), contour, GeneralValue::Real(icon));
}

// Edits the override values of the selected contours together with the given one. The hooks tie
// the table's generic dialog to contours: one shows a contour, one yields its position, one
// applies the fields. Returns 0 without opening a dialog when there is no layer or no contour to
// edit.
std::int32_t AGraphicContourFamily::EditContourValues(ALayer* layer, AGraphicContour* contour,
                                                      const ARealPoint* position) {
    std::vector<AValueKey> keys;
    for (int i = 0; i < ContourCount(); ++i) {
        if (Member(i)->IsSelected() != 0) keys.push_back({0, contourkeys::KeyOf(Member(i))});
    }
    // The given contour is added just when the loop above did not collect it, because it is
    // unselected or outside the family, so its key does not appear twice.
    if (contour != nullptr && (contour->IsSelected() == 0 || !IsMember(contour))) {
        keys.push_back({0, contourkeys::KeyOf(contour)});
    }
    // Without a given contour, the first selected one takes its place as the one the dialog starts
    // with.
    if (contour == nullptr && !keys.empty()) contour = static_cast<AGraphicContour*>(contourkeys::ContourOf(keys[0].word1));
    if (contour == nullptr || layer == nullptr) return 0;
    ARealPoint at;
    // The caller's position, such as the point of a double click, takes precedence over the
    // contour's first vertex.
    if (position != nullptr) {
        at = *position;
    } else if (contour->VertexCount() > 0) {
        contour->GetVertex(at, 0);
    }
    auto* dialog = new AInfoDialog(nullptr, 0, kModule, "dGetValuesDBox1", layer, at, &contourTable_, nullptr,
                                   keys.size() > 1 ? 1 : 0);
    dialog->OpenWindow();
    dialog->HideChild("EditPoints*TButton");
    FillIconBox(*dialog);
    contour->InvalidateBounds(layer);
    auto contourOf = [](AValueKey key) { return static_cast<AGraphicContour*>(contourkeys::ContourOf(key.word1)); };
    contourTable_.SetShowHook([&](AInfoDialog* shown, AValueKey key) { ShowContour(*shown, *contourOf(key)); });
    // The show hook captures locals of this method by reference, so it must be gone from the table
    // before they are. Being declared after them, this object is destroyed first and clears the
    // hook on each way out.
    struct ClearHook {
        ACntrOverrideValues& table;
        ~ClearHook() { table.SetShowHook({}); }
    } clear{contourTable_};
    const int accepted = contourTable_.RunOverrideDialog(
        dialog, {0, contourkeys::KeyOf(contour)}, keys, at,
        [&](AValueKey key) {
            ARealPoint first;
            // Other contours are evaluated at their own first vertex. The starting contour, and
            // one without vertices, use the position worked out above.
            if (key.word1 != contourkeys::KeyOf(contour) && contourOf(key)->VertexCount() > 0) {
                contourOf(key)->GetVertex(first, 0);
                return first;
            }
            return at;
        },
        [&](AInfoDialog* shown, AValueKey key) { ApplyContour(layer, *shown, *contourOf(key)); });
    if (accepted != 0) MarkDirty();
    dialog->Close(0);
    if (accepted != 0) ShowNewValues(layer);
    return accepted;
}

// Edits the values of one vertex, whose index forms the first word of the key where whole contours
// use 0. An index outside 0 to VertexCount() - 1 returns 0 before anything is opened.
std::int32_t AGraphicContourFamily::EditVertexValues(ALayer* layer, AGraphicContour* contour, int vertex,
                                                     const ARealPoint* position) {
    if (layer == nullptr || contour == nullptr || vertex < 0 || vertex >= contour->VertexCount()) return 0;
    ARealPoint at;
    contour->GetVertex(at, vertex);
    // The vertex's own coordinates are kept apart for display, since the evaluation position may
    // be replaced by the caller's on the next line.
    const ARealPoint place = at;
    if (position != nullptr) at = *position;
    std::vector<AValueKey> keys;
    auto* dialog = new AInfoDialog(nullptr, 0, kModule, "dGetVertexValuesDBox", layer, at, &vertexTable_, nullptr, 0);
    dialog->OpenWindow();
    FillIconBox(*dialog);
    vertexTable_.SetShowHook([&](AInfoDialog* shown, AValueKey) {
        shown->SetAreaText("XPosValue", RealText(place.x));
        shown->SetAreaText("YPosValue", RealText(place.y));
        shown->SelectComboIndex("Icons", kNoIconItem);
    });
    // The hook refers to the local place, so it is cleared before that variable goes out of scope.
    struct ClearHook {
        AVrtxOverrideValues& table;
        ~ClearHook() { table.SetShowHook({}); }
    } clear{vertexTable_};
    const int accepted =
        vertexTable_.RunOverrideDialog(dialog, {vertex, contourkeys::KeyOf(contour)}, keys, at, {}, {});
    if (accepted != 0) MarkDirty();
    dialog->Close(0);
    if (accepted != 0) ShowNewValues(layer);
    return accepted;
}

// Builds a polygon from x, y text pairs; a last cell without a partner is ignored. With closed
// set, the cells 0, 0, 4, 0, 4, 3 give four vertices, the fourth repeating 0, 0. After a cell that
// is no number, out holds just the rows read before it, so callers should use it on kTypedAccepted
// alone.
int AGraphicContourFamily::ReadTypedVertices(const std::vector<std::string>& cells, bool closed, APolygon& out) {
    out = APolygon();
    ADataHandler* real = RealType();
    for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
        GeneralValue x, y;
        // Special values parse successfully but have no place in a polygon, so they count as not
        // being numbers.
        if (real->FromString(cells[i], x, nullptr) == 0 || x.IsSpecial() ||
            real->FromString(cells[i + 1], y, nullptr) == 0 || y.IsSpecial()) {
            return kTypedNotANumber;
        }
        out.AppendVertex(ARealPoint(expr::RealOf(x), expr::RealOf(y)));
    }
    // A closed contour keeps its closing vertex.
    if (closed && out.VertexCount() > 0) {
        const ARealPoint first = out.GetVertex(0);
        // Nothing is added when the user typed the closing vertex as well, or when there is a
        // single vertex, which is its own last one.
        if (!(first == out.GetVertex(out.VertexCount() - 1))) out.AppendVertex(first);
    }
    if (out.VertexCount() > 1 && out.IsSimple() == 0) return kTypedCrossesItself;
    return kTypedAccepted;
}

// Lets the user retype the vertices of the contour last shown by ShowContour, repeating until the
// input is valid or the dialog is cancelled. Returns 1 when a new polygon was set, otherwise 0.
std::int32_t AGraphicContourFamily::EditContourPoints(ALayer* layer) {
    AGraphicContour* contour = shownContour_;
    // The remembered contour may have left the family since it was shown, so membership is checked
    // before it is used.
    if (contour == nullptr || !IsMember(contour)) return 0;
    const APolygon saved = contour->GetPolygon();
    const bool closed = contour->IsClosed();
    const bool point = contour->IsPoint();
    // The contour is taken out so that the crossing test below compares the typed polygon with the
    // other contours and not with its own old shape.
    AContourFamily::RemoveContour(contour, true);
    // The contour comes back whatever happens to the dialog.
    struct PutBack {
        AGraphicContourFamily* family;
        AGraphicContour* contour;
        ~PutBack() { family->AContourFamily::AddContour(contour, true); }
    } putBack{this, contour};
    // The texts live outside the loop, so after a rejection the next dialog shows what the user
    // typed and not the stored vertices.
    std::vector<std::string> cells;
    // A closed contour shows its closing vertex once.
    const int rows = closed && !point ? saved.VertexCount() - 1 : saved.VertexCount();
    for (int i = 0; i < rows; ++i) {
        const ARealPoint p = saved.GetVertex(i);
        cells.push_back(RealText(p.x));
        cells.push_back(RealText(p.y));
    }
    std::int32_t accepted = 0;
    for (;;) {
        auto* dialog = new AInfoDialog(nullptr, 0, kModule, "dEditPointsDBox", layer);
        dialog->OpenWindow();
        ShowContour(*dialog, *contour);
        FillVertexList(*dialog, cells);
        const std::int32_t answer = dialog->RunModal();
        // The list is read before Close, as the dialog is not used after that. On cancel the cells
        // are left alone and the contour keeps its polygon.
        if (answer != 0) dialog->GetListStrings("VerticesList", cells, 0);
        dialog->Close(0);
        if (answer == 0) break;
        APolygon polygon;
        const int verdict = ReadTypedVertices(cells, closed, polygon);


        // The crossing test runs just for a polygon that parsed and is simple. That leaves
        // kCrossesAnother as the message when the verdict was accepted but this condition failed.
        if (verdict == kTypedAccepted && NoContourCrossesPolygon(polygon, closed ? 1 : 0, point ? 1 : 0)) {
            contour->SetPolygon(polygon);
            accepted = 1;
            break;
        }
        InfoAlert(verdict == kTypedNotANumber ? kNotANumber
                  : verdict == kTypedCrossesItself ? kCrossesItself
                                                   : kCrossesAnother);
    }
    if (layer != nullptr) layer->InvalidateAll();
    return accepted;
}
