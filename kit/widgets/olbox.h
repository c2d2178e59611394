// OLBOX_ list boxes in outline form: a list box whose rows are the shown
// nodes of a tree.  A row is drawn with its node's indent (kOutlineIndent a
// level), an expand marker ("+" or "-") when the node has children, the
// node's picture (an index into the list's pictures, -1 for none) and its
// text.  Only the children of expanded nodes are shown.
//
// Default handling, besides the list box's:
//  - a press on a marker expands or collapses the node (tells 242), and
//    leaves the selection;
//  - a press on a picture selects the node's row and tells 240 with the
//    node (a double click: the record's kind is 1); it never expands or
//    collapses the node, a double click neither;
//  - a double click on the rest of a row of a node with children expands or
//    collapses it;
//  - whenever the selected node changes (pointer, keys or OLBOX_Select) the
//    list tells 241 with the node (-1 when none is selected).
// The notifications carry the node in the record's index.
#pragma once

#include "kit/widgets/lbox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr int kNfyOutlinePicture = 240;
inline constexpr int kNfyOutlineSelect = 241;
inline constexpr int kNfyOutlineExpand = 242;

inline constexpr int kOutlineIndent = 16;
inline constexpr int kOutlineMarkerSize = 9;

class OutlineList : public ListBox {
public:
    struct Node {
        int parent = -1;
        int depth = 0;
        std::string text;
        int picture = -1;
        std::intptr_t data = 0;
        bool expanded = false;
        std::vector<int> children;
    };
    enum class Part { None, Marker, Picture, Text };

    OutlineList();
    std::intptr_t HandleInput(int code) override;
    std::intptr_t DefaultNotify(int code) override;

    int AddNode(int parent, const std::string& text, int picture, std::intptr_t data);
    void ClearNodes();
    const Node* NodeAt(int node) const;
    Node* NodeAt(int node);
    void SetExpanded(int node, bool expanded);
    // The node shown in a row (1 on), -1 for none; the row of a node, 0 when
    // it is hidden in a collapsed parent.
    int NodeOfRow(int row) const;
    int RowOf(int node) const;
    // The part of a row under a point of the list.
    Part PartAt(Point pos) const;
    // The node of the selected row, -1 for none.
    int SelectedNode();
    void Select(int node);
    std::vector<Icon*> pictures;  // not owned

private:
    // The rows again after nodes were added, expanded or collapsed; the
    // selected node keeps its selection while it is shown.
    void Relayout();
    void AddShown(int node);
    // Tells 241 when the selected node is no longer the one last told.
    void TellSelection();
    void DrawRow();
    int PictureX(int node) const;

    std::vector<Node> nodes_;
    std::vector<int> roots_;
    std::vector<int> shown_;  // the node of each row
    int toldSelection_ = -1;
};

}  // namespace kit

const std::string& OLBOX_Class();
// A new node under `parent` (-1: a top node), after its other children;
// answers its number.  A node is shown when all its ancestors are expanded.
int OLBOX_AddNode(kit::Widget* lb, int parent, const std::string& text, int picture, std::intptr_t data);
// Removes every node.
void OLBOX_Reset(kit::Widget* lb);
void OLBOX_Expand(kit::Widget* lb, int node, bool expanded);
bool OLBOX_IsExpanded(kit::Widget* lb, int node);
void OLBOX_SetPicture(kit::Widget* lb, int node, int picture);
int OLBOX_GetPicture(kit::Widget* lb, int node);
std::intptr_t OLBOX_GetData(kit::Widget* lb, int node);
std::string OLBOX_GetText(kit::Widget* lb, int node);
int OLBOX_GetParent(kit::Widget* lb, int node);
// The list's pictures (not owned; they must outlive the list's drawing).
void OLBOX_SetPictures(kit::Widget* lb, const std::vector<kit::Icon*>& pictures);
// Selects the node's row (nothing when it is hidden; -1 clears the
// selection) and scrolls it into view.
void OLBOX_Select(kit::Widget* lb, int node);
int OLBOX_GetSelected(kit::Widget* lb);
// The row of a node (0 when hidden) and the node of a row (-1 for none).
int OLBOX_RowOf(kit::Widget* lb, int node);
int OLBOX_NodeOfRow(kit::Widget* lb, int row);
