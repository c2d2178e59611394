/*
 * Keeps a tree of nodes and presents its visible part as the rows of a list box. A node's number
 * is its index in nodes_, and parents, children, roots_ and shown_ all refer to nodes by that
 * number. Changes to the tree's shape go through Relayout, which flattens the expanded part into
 * shown_, sizes the list box to match and restores the selection by node. Input is turned into
 * notifications, and the default answer to the expand notification is what opens or closes a node.
 * TellSelection compares the selection with the last one told, so it can be called after anything
 * that might have moved it.
 */
#include "kit/widgets/olbox.h"

#include "kit/draw/Look.h"
#include "kit/draw/draw.h"
#include "kit/draw/icon.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

#include <cairo.h>
#include <algorithm>
#include <cassert>

namespace kit {
namespace {

const std::string kOutlineClass = "outlinelist";

[[maybe_unused]] const bool gRegistered = RegisterWidgetClassOf<OutlineList>(kOutlineClass);

OutlineList* AsOutline(Widget* lb) { return dynamic_cast<OutlineList*>(lb); }

constexpr int kPictureGap = 3;

}  // namespace

OutlineList::OutlineList() : ListBox(kOutlineClass) {}

int OutlineList::AddNode(int parent, const std::string& text, int picture, std::intptr_t data) {
    Node node;
    // An unknown parent number makes a top node of depth 0, the same as -1 does. Depth is fixed
    // here, one more than the parent's.
    node.parent = NodeAt(parent) != nullptr ? parent : -1;
    node.depth = node.parent >= 0 ? nodes_[static_cast<std::size_t>(parent)].depth + 1 : 0;
    node.text = text;
    node.picture = picture;
    node.data = data;
    const int number = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(node));
    if (parent >= 0 && NodeAt(parent) != nullptr) {
        nodes_[static_cast<std::size_t>(parent)].children.push_back(number);
    } else {
        roots_.push_back(number);
    }
    // Rebuilds all the rows for each node added, even one that lands inside a collapsed parent.
    Relayout();
    return number;
}

// Numbering starts again at 0 afterwards, so node numbers held from before must be dropped.
// Relayout can still read the old selection, because it needs only shown_, which is not yet
// cleared.
void OutlineList::ClearNodes() {
    nodes_.clear();
    roots_.clear();
    Relayout();
}

const OutlineList::Node* OutlineList::NodeAt(int node) const {
    return node >= 0 && node < static_cast<int>(nodes_.size()) ? &nodes_[static_cast<std::size_t>(node)] : nullptr;
}

// The pointer leads into nodes_, so it must not be kept across AddNode or ClearNodes: growing the
// vector may move every node.
OutlineList::Node* OutlineList::NodeAt(int node) {
    return node >= 0 && node < static_cast<int>(nodes_.size()) ? &nodes_[static_cast<std::size_t>(node)] : nullptr;
}

void OutlineList::SetExpanded(int node, bool expanded) {
    Node* n = NodeAt(node);
    if (n == nullptr || n->expanded == expanded) return;
    n->expanded = expanded;
    Relayout();
}

// Rows count from 1 and shown_ from 0, so row 3 is shown_[2]. Any row outside the list gives -1,
// which NodeAt in turn answers with null.
int OutlineList::NodeOfRow(int row) const {
    return row >= 1 && row <= static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row - 1)] : -1;
}

int OutlineList::RowOf(int node) const {
    const auto at = std::find(shown_.begin(), shown_.end(), node);
    return at == shown_.end() ? 0 : static_cast<int>(at - shown_.begin()) + 1;
}

// Walks depth first, a parent before its children, and stops at a collapsed node. Descendants keep
// their own expanded flags meanwhile, so reopening the node brings back the same shape below it.
void OutlineList::AddShown(int node) {
    shown_.push_back(node);
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (!n.expanded) return;
    for (int child : n.children) AddShown(child);
}

void OutlineList::Relayout() {
    // Must be read before shown_ is rebuilt, since it translates the selected row through the old
    // contents.
    const int selected = SelectedNode();
    shown_.clear();
    for (int root : roots_) AddShown(root);
    Clear();
    if (!shown_.empty()) EnsureRow(static_cast<int>(shown_.size()));
    // The node may now be on another row: if node 5 was on row 3 and two rows appear above it, row
    // 5 is selected. A node hidden by a collapse has row 0 and is not selected again.
    if (const int row = RowOf(selected); row > 0) SelectRows(row, row, true);
    WGT_Inval(this, nullptr);
    TellSelection();
}

int OutlineList::SelectedNode() {
    // Bounded by both counts, as shown_ and the list box's rows are separate. With several rows
    // selected, the topmost counts.
    for (int row = 1; row <= static_cast<int>(shown_.size()) && row <= Rows(); ++row) {
        if (IsSelected({1, row})) return NodeOfRow(row);
    }
    return -1;
}

void OutlineList::Select(int node) {
    // Deselects every row first, so a hidden node or -1 leaves nothing selected. The range is at
    // least 1 to 1 even when the list has no rows.
    SelectRows(1, std::max(Rows(), 1), false);
    if (const int row = RowOf(node); row > 0) {
        SelectRows(row, row, true);
        cursor = anchor = {1, row};
        LBOX_CurShow(this);
    }
    WGT_Inval(this, nullptr);
    TellSelection();
}

void OutlineList::TellSelection() {
    const int selected = SelectedNode();
    // Remembers the node before telling, so a listener that causes another call here does not get
    // the same selection told twice.
    if (selected == toldSelection_) return;
    toldSelection_ = selected;
    NotifyRecord record;
    record.index = selected;
    Notify(kNfyOutlineSelect, record);
}

// Every node leaves one indent for the marker, with or without children, so siblings line up. At
// depth 2 the marker's strip starts 32 pixels from the column's left and the picture 48.
int OutlineList::PictureX(int node) const {
    const Node* n = NodeAt(node);
    return ColumnX(1) + (n != nullptr ? n->depth : 0) * kOutlineIndent + kOutlineIndent;
}

OutlineList::Part OutlineList::PartAt(Point pos) const {
    const Cell cell = CellAt(pos);
    const int node = NodeOfRow(cell.row);
    const Node* n = NodeAt(node);
    if (n == nullptr || !CellsBox().Contains(pos)) return Part::None;
    const int markerX = PictureX(node) - kOutlineIndent;
    // The whole strip counts as the marker, not just the drawn box. For a node without children it
    // belongs to no part.
    if (pos.x >= markerX && pos.x < markerX + kOutlineIndent) return n->children.empty() ? Part::None : Part::Marker;
    const int pictureX = PictureX(node);
    if (n->picture >= 0 && n->picture < static_cast<int>(pictures.size()) && pictures[static_cast<std::size_t>(n->picture)]) {
        std::int16_t w = 0, h = 0;
        ICON_QuerySize(pictures[static_cast<std::size_t>(n->picture)], &w, &h);
        // Only the horizontal position is compared, so the row's full height beside a small
        // picture counts too. With a picture 16 wide at 48, x from 48 to 63 is the picture and 64
        // on is text, including the gap.
        if (pos.x >= pictureX && pos.x < pictureX + w) return Part::Picture;
    }
    return pos.x >= pictureX ? Part::Text : Part::None;
}

std::intptr_t OutlineList::HandleInput(int code) {
    if (code != kNfyPress) {
        // Keys and other input may move the selection inside the list box, so it is compared
        // afterwards.
        const std::intptr_t handled = ListBox::HandleInput(code);
        TellSelection();
        return handled;
    }
    const Point at = WGT_QueryUserEventLoc(this);
    const int node = NodeOfRow(CellAt(at).row);
    const bool twice = EVENT_MouseUserIsClickDouble();
    switch (PartAt(at)) {
        case Part::Marker: {
            if (!WGT_HasFocus(this, 0)) WGT_GainFocus(this);
            WGT_MouseHandled(this);
            NotifyRecord record;
            record.index = node;
            // kind carries the state wanted, not the present one: 1 to expand, 0 to collapse. The
            // index is valid here because PartAt answers Marker only for an existing node.
            record.kind = nodes_[static_cast<std::size_t>(node)].expanded ? 0 : 1;
            Notify(kNfyOutlineExpand, record);
            return 1;
        }
        case Part::Picture: {
            if (!WGT_HasFocus(this, 0)) WGT_GainFocus(this);
            WGT_MouseHandled(this);
            // Select tells a changed selection itself, so the program hears of the selection
            // before the picture press.
            if (SelectedNode() != node) Select(node);
            NotifyRecord record;
            record.index = node;
            record.kind = twice ? 1 : 0;
            Notify(kNfyOutlinePicture, record);
            return 1;
        }
        default: {
            const std::intptr_t handled = ListBox::HandleInput(code);
            TellSelection();
            // Looked up only after the list box and TellSelection have run: a listener that adds
            // nodes would leave an earlier pointer dangling. This branch also takes presses in the
            // indent left of the marker, so a double click there toggles the node as well.
            const Node* n = NodeAt(node);
            if (twice && n != nullptr && !n->children.empty()) {
                NotifyRecord record;
                record.index = node;
                record.kind = n->expanded ? 0 : 1;
                Notify(kNfyOutlineExpand, record);
            }
            return handled;
        }
    }
}

void OutlineList::DrawRow() {
    // The row to draw is the one the list box's cursor stands on while it asks for a cell.
    const int node = NodeOfRow(cursor.row);
    const Node* n = NodeAt(node);
    if (n == nullptr) return;
    Rect cell, clip;
    LBOX_CurQueryRects(this, cell, clip);
    if (clip.Empty()) return;
    const int pictureX = PictureX(node);
    int textX = pictureX;
    look::InPort(this, [&](cairo_t* cr) {
        cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
        cairo_clip(cr);
        if (!n->children.empty()) {
            // With an indent of 16 and a marker of 9 the box starts 3 pixels into its strip. The
            // extra half pixel puts cairo's one-pixel lines on pixel centres, where they stay
            // sharp; s is 8, so the middle at 4 keeps that half.
            const double x = pictureX - kOutlineIndent + (kOutlineIndent - kOutlineMarkerSize) / 2 + 0.5;
            const double y = cell.y + (cell.h - kOutlineMarkerSize) / 2 + 0.5;
            const double s = kOutlineMarkerSize - 1;
            look::FillBox(cr, x, y, s, s, {1, 1, 1});
            look::FrameBox(cr, x, y, s, s, look::kBorderColor);
            look::Set(cr, look::kTextColor);
            cairo_set_line_width(cr, 1);
            cairo_move_to(cr, x + 2, y + s / 2);
            cairo_line_to(cr, x + s - 2, y + s / 2);
            // The upright stroke turns the minus into a plus for a collapsed node.
            if (!n->expanded) {
                cairo_move_to(cr, x + s / 2, y + 2);
                cairo_line_to(cr, x + s / 2, y + s - 2);
            }
            cairo_stroke(cr);
        }
    });
    // An index outside the list or a null entry is treated as no picture, and the text then starts
    // where the picture would. A picture 16 wide pushes the text 19 pixels to the right.
    if (n->picture >= 0 && n->picture < static_cast<int>(pictures.size()) && pictures[static_cast<std::size_t>(n->picture)]) {
        Icon* icon = pictures[static_cast<std::size_t>(n->picture)];
        std::int16_t w = 0, h = 0;
        ICON_QuerySize(icon, &w, &h);
        DRAW_Icon(this, icon, Point{static_cast<std::int16_t>(pictureX), static_cast<std::int16_t>(cell.y + (cell.h - h) / 2)});
        textX = pictureX + w + kPictureGap;
    }
    look::InPort(this, [&](cairo_t* cr) {
        cairo_rectangle(cr, clip.x, clip.y, clip.w, clip.h);
        cairo_clip(cr);
        look::ShowText(cr, this, n->text, textX, cell.y, cell.x + cell.w - textX, cell.h, look::Align::Left, true);
    });
}

std::intptr_t OutlineList::DefaultNotify(int code) {
    switch (code) {
        case kNfyListDrawCell:
            DrawRow();
            return 1;
        case kNfyOutlineExpand: {
            const NotifyRecord& record = CurrentNotify();
            // HandleInput only tells the program; the node opens or closes here. Setting the state
            // it already has does nothing.
            SetExpanded(record.index, record.kind != 0);
            return 1;
        }
        case kNfyOutlinePicture:
        case kNfyOutlineSelect:
            return 0;
        default:
            return ListBox::DefaultNotify(code);
    }
}

}  // namespace kit

using kit::OutlineList;

// The OLBOX_ functions below accept any widget: one that is not an outline list is ignored, or
// answered with the same value as an unknown node.
const std::string& OLBOX_Class() { return kit::kOutlineClass; }

int OLBOX_AddNode(kit::Widget* lb, int parent, const std::string& text, int picture, std::intptr_t data) {
    OutlineList* list = kit::AsOutline(lb);
    return list ? list->AddNode(parent, text, picture, data) : -1;
}

void OLBOX_Reset(kit::Widget* lb) {
    if (OutlineList* list = kit::AsOutline(lb)) list->ClearNodes();
}

void OLBOX_Expand(kit::Widget* lb, int node, bool expanded) {
    if (OutlineList* list = kit::AsOutline(lb)) list->SetExpanded(node, expanded);
}

bool OLBOX_IsExpanded(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    const OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    return n != nullptr && n->expanded;
}

void OLBOX_SetPicture(kit::Widget* lb, int node, int picture) {
    OutlineList* list = kit::AsOutline(lb);
    OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    if (n == nullptr || n->picture == picture) return;
    n->picture = picture;
    // A repaint is enough, since a picture does not affect which nodes have rows.
    WGT_Inval(list, nullptr);
}

int OLBOX_GetPicture(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    const OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    return n != nullptr ? n->picture : -1;
}

std::intptr_t OLBOX_GetData(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    const OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    // An unknown node answers 0, which cannot be told from a node whose data is 0.
    return n != nullptr ? n->data : 0;
}

std::string OLBOX_GetText(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    const OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    return n != nullptr ? n->text : std::string();
}

int OLBOX_GetParent(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    const OutlineList::Node* n = list ? list->NodeAt(node) : nullptr;
    return n != nullptr ? n->parent : -1;
}

void OLBOX_SetPictures(kit::Widget* lb, const std::vector<kit::Icon*>& pictures) {
    if (OutlineList* list = kit::AsOutline(lb)) {
        // Nodes keep their picture indexes, so a new list changes what they show; an index past
        // its end shows nothing.
        list->pictures = pictures;
        WGT_Inval(list, nullptr);
    }
}

void OLBOX_Select(kit::Widget* lb, int node) {
    if (OutlineList* list = kit::AsOutline(lb)) list->Select(node);
}

int OLBOX_GetSelected(kit::Widget* lb) {
    OutlineList* list = kit::AsOutline(lb);
    return list ? list->SelectedNode() : -1;
}

int OLBOX_RowOf(kit::Widget* lb, int node) {
    OutlineList* list = kit::AsOutline(lb);
    return list ? list->RowOf(node) : 0;
}

int OLBOX_NodeOfRow(kit::Widget* lb, int row) {
    OutlineList* list = kit::AsOutline(lb);
    return list ? list->NodeOfRow(row) : -1;
}
