// The drawable mesh that a mesh layer embeds: owns its nodes and elements,
// keeps both sorted by number (equal numbers in the order they came),
// numbers what is added without a number, and keeps icons and override
// values of nodes and elements in its two override tables.  Stream body
// "gmsh".
#pragma once

#include <cstdint>
#include <vector>

#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/XSaveable.h"
#include "geometry/AMesh.h"
#include "geometry/ARealRect.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AElementBoundsIndex.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshArray.h"
#include "meshlayers/ANodeOverrideValues.h"

class AInfoDialog;
class AKeptEdges;
class ALayer;
class ANodeInfoDialogInformationRecord;
class AMeshDragInformation;
class AMeshLayer;
class ParametersInfoBlock;
class XProgress;

class AGraphicMesh : public AMesh, public XGraphicObject, public XSelectionHandler {
public:
    // The pseudo-parameter under which both tables keep icons, as reals.
    static AExpression* IconParameter() { return AOverrideValues::ReservedKey(-3); }
    // Cached-count bits.
    static constexpr std::uint32_t kNodeCountValid = 1;
    static constexpr std::uint32_t kElementCountValid = 2;
    // Override table kinds of AddOverrideParameter and its kin.
    static constexpr std::int32_t kNodeTable = 1;
    static constexpr std::int32_t kElementTable = 2;

    AGraphicMesh();
    explicit AGraphicMesh(ALayer* layer);
    AGraphicMesh(const AGraphicMesh&) = delete;
    AGraphicMesh& operator=(const AGraphicMesh&) = delete;
    // Deletes every node and element.
    ~AGraphicMesh() override;
    // Binds both override tables to the layer, which hears of the mesh's
    // changes.
    void BindToLayer(ALayer* layer);

    // --- The abstract mesh ---
    std::int32_t NodeCount() const override { return nodes_.Count(); }
    ANode* GetNode(std::int32_t i) const override { return nodes_.Get(i); }
    std::int32_t ElementCount() const override { return elements_.Count(); }
    AElement* GetElement(std::int32_t i) const override { return elements_.Get(i)->GetElement(); }
    void SortNodesByNumber() override { nodes_.MarkUnsorted(); }
    // The questions of one point, side or element look only at the elements
    // whose boxes are near it (AGraphicMeshSearch.cpp); the answers are the
    // abstract mesh's.
    std::int32_t ElementContaining(const ARealPoint& p) const override;
    bool OverlapsAnyElement(const AElement& element) const override;
    bool SegmentCrossesElements(const ARealSegment& segment) const override;
    // Whoever takes back what it added puts the numbering flag back too.
    using AMesh::SetOptimized;
    // Every notification drops the cached selection counts; the mesh layer
    // shows the mesh anew in its open values windows.
    void Update(std::int32_t what, AObject* sender, AChangeData data) override;

    // --- Look-ups by number: the index of the node or element with the
    // number, 0 (the first) when none has it, -1 when the mesh is empty ---
    std::int32_t FindNodeIndex(std::int32_t number) const;
    AGraphicNode* FindNode(std::int32_t number) const;
    std::int32_t FindElementIndex(std::int32_t number) const;
    AGraphicElement* FindElement(std::int32_t number) const;
    AGraphicNode* GetGraphicNode(std::int32_t i) const { return nodes_.Get(i); }
    const std::vector<AGraphicNode*>& Nodes() const { return nodes_.Items(); }
    const std::vector<AGraphicElement*>& Elements() const { return elements_.Items(); }
    // Change whenever a node or element comes or goes or the order may
    // change (AMeshArray::Arrangement).
    std::uint64_t NodeArrangement() const { return nodes_.Arrangement(); }
    std::uint64_t ElementArrangement() const { return elements_.Arrangement(); }
    // Whether the address is one of the mesh's nodes or element handles
    // (nothing is read through it).
    bool HoldsNode(const void* address) const { return nodes_.HoldsAddress(address); }
    bool HoldsElement(const void* address) const { return elements_.HoldsAddress(address); }
    AGraphicElement* GetElementHandle(std::int32_t i) const { return elements_.Get(i); }
    // Change whenever a node (an element) comes or goes.
    std::uint64_t NodeListVersion() const { return nodes_.Version(); }
    std::uint64_t ElementListVersion() const { return elements_.Version(); }

    // --- Building ---
    // Numbers an unnumbered element after the last one and adds it with its
    // nodes.
    void AddElement(AGraphicElement* handle);
    // Takes the element out, and those of its nodes that no other element
    // uses; the element stays attached to its nodes and is not deleted.
    void RemoveElement(AGraphicElement* handle);
    // Numbers an unnumbered node after the last one and adds it.
    void AddNode(AGraphicNode* node);
    // AddElement for each in turn, for a command that adds many.
    void AddElements(const std::vector<AGraphicElement*>& handles);
    // Room for this many more nodes and elements, for a command that knows
    // how many it will add.
    void ReserveMore(std::size_t nodes, std::size_t elements);
    void RemoveNode(AGraphicNode* node);
    // Deletes every element and every node.
    void RemoveAll();
    // The target takes over every element of the node, which leaves the mesh.
    void MergeNode(AGraphicNode* node, AGraphicNode* target);
    // The listed elements go from `from` over to `to`, which takes `from`'s
    // position; with swapNumbers the two exchange their numbers.
    std::int32_t UnmergeNode(AGraphicNode* from, AGraphicNode* to, const std::vector<AGraphicElement*>& elements,
                             bool swapNumbers);
    // After a drag: the moved elements update, the partly moved ones turn
    // counter-clockwise again.
    void ElementsMoved(const std::vector<AGraphicElement*>& moved, const std::vector<AGraphicElement*>& partlyMoved);
    void OrientAllElements();

    // --- Polygons ---
    std::int32_t AnyElementInside(const APolygon& polygon) const;
    std::vector<AGraphicElement*> CollectElementsInside(const APolygon& polygon) const;

    // --- Selection counts ---
    std::int32_t SelectedNodeCount();
    std::int32_t SelectedElementCount();
    std::int32_t CountSelectedNodes() const;
    std::int32_t CountSelectedElements() const;

    // --- Working marks and caches ---
    void ClearRefineMarks();
    void RecomputeTriangles(const std::vector<AGraphicElement*>& handles);
    void InvalidateNodeGeometry();
    void InvalidateNodeLabels();

    // --- Smoothing (AGraphicMeshSmoothing.cpp) ---
    // One pass of ANode::Smooth over the selected nodes in node order, each
    // seeing the nodes moved before it; the progress (optional) steps by 1
    // per node.
    void SmoothSelectedNodes(XProgress* progress);
    // One pass over the listed nodes (null entries skipped), the progress
    // value set to each index; answers the count.
    std::int32_t SmoothNodes(const ANodePtrBlock& nodes, XProgress* progress);

    // --- Quadrilateral clean-up (AGraphicMeshQuadCleanUp.cpp) ---
    // Re-meshes every quadrilateral with a corner above 140 degrees together
    // with one neighbour into three or four better quadrilaterals; with the
    // straight-corner flag a nearly straight corner is re-meshed whenever a
    // template fits.  Elements it makes or changes carry user mark 1 (kept
    // until the next drawing).  Answers 1.  The generator runs it between
    // its smoothing passes, on the layer's elements; the clean-up of its
    // quadrilateral table before the mesh is built is meshgen's
    // quadmesh::CleanUpQuads.  No two elements are merged across an inner
    // edge between two fixed nodes that `kept` holds, or across any such
    // edge without `kept` (a drawn line the mesh has to keep).
    std::int32_t CleanUpQuads(std::int32_t straightCorners, const AKeptEdges* kept = nullptr);
    // Re-meshes large corners at boundary nodes with a neighbour into three
    // quadrilaterals around the pair's centre, or, beside a straight ring
    // node, into four with two new nodes; never across the edges that
    // CleanUpQuads keeps.
    void CleanUpBoundaryQuads(const AKeptEdges* kept = nullptr);
    // The clean-up's templates applied to the quadrilateral q, with its
    // large corner, and its neighbour n across edge `edge` (corner + 1 or
    // corner + 2): three quadrilaterals with one new node, or four with two.
    void ApplyThreeQuads(AGraphicElement* q, AGraphicElement* n, int corner, int edge);
    void ApplyFourQuads(AGraphicElement* q, AGraphicElement* n, int corner, int edge);

    // --- Icons: the IconParameter overrides; 0 is no icon ---
    void SetIconOfSelectedNodes(AView* layer, std::int32_t icon);
    void SetIconOfSelectedElements(AView* layer, std::int32_t icon);
    void SetNodeIcon(AGraphicNode* node, std::int32_t icon);
    void SetElementIcon(AGraphicElement* handle, std::int32_t icon);
    std::int32_t GetNodeIcon(AGraphicNode* node);
    std::int32_t GetElementIcon(AGraphicElement* handle);
    std::int32_t NodeHasIcon(const AGraphicNode* node);
    std::int32_t ElementHasIcon(const AGraphicElement* handle);
    // The icon number of a stored value: a number within the int range,
    // truncated; anything else is no icon.
    static std::int32_t IconOfValue(const GeneralValue& value);
    // Icons of files older than real-valued icons (stream versions before
    // 29), in the icon table: integers become reals, numbers outside 0 to 10
    // become 0.  The grid's block icons share it.
    static void ConvertOldIcons(AOverrideValues& table);

    // --- Override parameters: kind 1 the node table, 2 the element table ---
    void AddOverrideParameter(std::int32_t kind, AExpression* parameter, ADataHandler* valueType);
    void RemoveOverrideParameter(std::int32_t kind, AExpression* parameter);
    std::int32_t OverrideParameterExists(std::int32_t kind, AExpression* parameter);
    GeneralValue NodeValue(AExpression* parameter, AGraphicNode* node, ADocument* document);
    GeneralValue NodeValueAt(AExpression* parameter, std::int32_t index, ADocument* document);
    GeneralValue ElementValue(AExpression* parameter, AGraphicElement* handle, ADocument* document);
    GeneralValue ElementValueAt(AExpression* parameter, std::int32_t index, ADocument* document);
    // Both tables add the parameters they lack.
    void AddOverrideParametersOf(ParametersInfoBlock& parameters);
    // The node table, then the element table, takes a table for every
    // listed parameter and drops those of the removed expressions.
    void SyncOverrideTables(ALayer& layer, const ParametersInfoBlock& parameters,
                            const std::vector<AExpression*>& removed);
    // The element table's value cache: switched on or off, emptied, and
    // filled with the parameter's value of every element, evaluated in the
    // layer's context at the element's interior point.
    void SetElementCacheContext(std::int32_t caching) { elementOverrides_.SetCaching(caching); }
    void ClearElementValueCache() { elementOverrides_.ClearCaches(); }
    void CacheElementValues(ALayer& layer, AExpression* parameter);
    // The context's object becomes the element, at its interior point, or
    // the node, at its position: placed as an object of the element or the
    // node table (the table itself is not bound).
    void PlaceOn(AEvaluateContext& context, AGraphicElement* handle);
    void PlaceOn(AEvaluateContext& context, AGraphicNode* node);
    // The context consults the node or the element table.
    void NodeOverridesInto(AEvaluateContext& context) { context.fOverrides = &nodeOverrides_; }
    void ElementOverridesInto(AEvaluateContext& context) { context.fOverrides = &elementOverrides_; }
    // Both: the context is the node's or the element's, its table and all.
    void PlaceContextOn(AEvaluateContext& context, AGraphicNode* node) {
        NodeOverridesInto(context);
        PlaceOn(context, node);
    }
    void PlaceContextOn(AEvaluateContext& context, AGraphicElement* handle) {
        ElementOverridesInto(context);
        PlaceOn(context, handle);
    }
    ANodeOverrideValues& GetNodeOverrides() { return nodeOverrides_; }
    AElemOverrideValues& GetElementOverrides() { return elementOverrides_; }

    // --- Drawing and bounds (AGraphicMeshDrawing.cpp) ---
    // Everything in the update rectangle: fills by colour bucket, shared
    // edges once, labels and icons, then the nodes.
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;
    void Draw(AView* view, const ALocalRect& area, int plain) override;
    void DrawMesh(AMeshLayer& layer, int plain, const ALocalRect& update);
    // A pending Ctrl+C or mouse press switches the document's colouring off
    // for the rest of the drawing; true when it did.
    static bool CheckDrawingBreak(ALayer& layer);
    // (0, 0, 1, 1) without elements; else the union of the elements' and
    // the nodes' bounds.
    void GetBounds(AView* view, ALocalRect& bounds) override;
    // The real rectangle of every node (only the selected ones); negative
    // extent when there is none.
    ARealRect RealBounds(bool selectedOnly) const;
    ARealRect GetRealBounds(AView*) override { return RealBounds(false); }
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;

    // --- Finders (AGraphicMeshSelection.cpp) ---
    AGraphicNode* FindNodeNearPoint(ALayer& layer, const ARealPoint& point) const;
    AGraphicNode* FindNodeAtScreenPoint(ALayer& layer, const ALocalPoint& point) const;
    AGraphicElement* FindElementAtScreenPoint(AMeshLayer& layer, const ALocalPoint& point) const;

    // --- The selection handler (AGraphicMeshSelection.cpp) ---
    // Part kinds of hit results.
    static constexpr int kNodePart = 1;
    static constexpr int kElementPart = 2;
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    ACursorId GetCursor(AView* view, ASelectionPart part, int partKind) override;
    XSelectionHandler* GetEffectiveHandler() override { return this; }
    int CountObjects() override { return ElementCount() + NodeCount(); }
    int CountSelected() override { return SelectedNodeCount() + SelectedElementCount(); }
    // A clear takes the selected elements (and the nodes only they used):
    // a selection of nodes alone has nothing to clear.
    int CanDeleteSelection() override { return HasSelectedElements() != 0 ? 1 : 0; }
    std::int32_t HasSelectedElements() const;
    AObject* TakeSnapshot(AObject* previous) override;
    void RestoreSnapshot(AView* view, AObject* snapshot) override;
    ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record) override;
    void UndoClear(AView* view, ADragSelectInfo*& record) override;
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    using XGraphicObject::DrawDragFeedback;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    void EndDrag(AView* view, ADragSelectInfo* info, int undoing) override;

    // --- Information dialogs (AGraphicMeshInfoDialogs.cpp) ---
    // The node (element) dialog on the node (element), or on the first
    // selected one when none is given, browsing the selected ones; nothing
    // without either.  1 after OK.
    std::int32_t NodeInfoDialog(AMeshLayer* layer, AGraphicNode* node);
    std::int32_t ElementInfoDialog(AMeshLayer* layer, AGraphicElement* handle);
    // Fill the dialog for one object and answer the position at which its
    // values are evaluated; take over the user's edits of one object.
    ARealPoint SetUpNodeInfoDialog(AInfoDialog& dialog, AGraphicNode& node, ANodeInfoDialogInformationRecord& record);
    void ApplyNodeInfoDialog(AMeshLayer* layer, AInfoDialog& dialog, AGraphicNode& node,
                             const ANodeInfoDialogInformationRecord& record);
    ARealPoint SetUpElementInfoDialog(AInfoDialog& dialog, AGraphicElement& handle);
    void ApplyElementInfoDialog(AMeshLayer* layer, AInfoDialog& dialog, AGraphicElement& handle);
    // Moves the node if the elements around it stay valid; otherwise puts
    // it back and reports the validation's error.  True when it moved.
    bool MoveNodeChecked(AMeshLayer* layer, AGraphicNode& node, const ARealPoint& position);
    // A double click on a node or an element opens its dialog.
    void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;

    // --- Validation of new or moved elements (AGraphicMeshValidation.cpp) ---
    // Message ids of code kRefusedCode.
    static constexpr int kRefusedCode = 2002;
    static constexpr int kTooAcute = 2010;
    static constexpr int kTooObtuse = 2011;
    static constexpr int kOverlapping = 2012;
    static constexpr int kDegenerate = 2013;
    // 1 when the reshaped elements may stand; otherwise the pending error
    // is set (not raised) and the answer is 0.  Uses the minimum and
    // maximum angles in radians.
    static std::int32_t ValidateNewElements(ALayer* layer, const std::vector<AGraphicElement*>& others,
                                            const std::vector<AGraphicElement*>& moved,
                                            const std::vector<AGraphicElement*>& reshaped, double minAngle,
                                            double maxAngle);
    // The same with the angles of the layer's project (the defaults
    // without one).
    static std::int32_t ValidateNewElements(ALayer* layer, const std::vector<AGraphicElement*>& others,
                                            const std::vector<AGraphicElement*>& moved,
                                            const std::vector<AGraphicElement*>& reshaped);

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("gmsh"); }

private:
    // An element whose body failed goes, with the nodes that only it held.
    void DropHalfElement(AGraphicElement* half);
    // Whether the element read holds a node that some element outside this
    // mesh holds too.
    bool UsesNodeOfAnotherMesh(AGraphicElement* handle) const;
    struct NodeTraits {
        static bool Less(const AGraphicNode* a, const AGraphicNode* b);
        static std::int32_t Slot(const AGraphicNode* node) { return node->MeshSlot(); }
        static void SetSlot(AGraphicNode* node, std::int32_t slot) { node->SetMeshSlot(slot); }
    };
    struct ElementTraits {
        static bool Less(const AGraphicElement* a, const AGraphicElement* b);
        static std::int32_t Slot(const AGraphicElement* handle) { return handle->MeshSlot(); }
        static void SetSlot(AGraphicElement* handle, std::int32_t slot) { handle->SetMeshSlot(slot); }
    };
    void RegisterIconTables();
    // Takes both elements out of the mesh and deletes them.
    void ReplacePair(AGraphicElement* element, AGraphicElement* neighbour);

    std::uint32_t countBits_ = 0;
    AMeshArray<AGraphicElement, ElementTraits> elements_;
    AMeshArray<AGraphicNode, NodeTraits> nodes_;
    ANodeOverrideValues nodeOverrides_;
    AElemOverrideValues elementOverrides_;
    std::int32_t selectedNodes_ = 0;
    std::int32_t selectedElements_ = 0;
    // The elements near a place, built when first asked.
    const AElementBoundsIndex* NearIndex() const;
    mutable AElementBoundsIndex nearIndex_;
    // The screen boxes of the elements or of the nodes, in array order, as
    // a drawing pass found them in their caches: a later pass over a part of
    // the map tests these instead of reaching every element and node, while
    // neither the array nor any screen cache changed since.
    struct ScreenBoxes {
        bool current = false;
        std::uint64_t arrangement = 0;
        std::uint64_t screen = 0;
        std::vector<ALocalRect> boxes;
    };
    ScreenBoxes elementBoxes_;
    ScreenBoxes nodeBoxes_;
    // The nodes that were hidden when their boxes were kept.
    std::vector<std::uint8_t> nodeHidden_;
    // Whether no element may carry the in-area mark of a drawing pass: the
    // element array and the mark generation when the last pass ended.
    struct {
        bool known = false;
        std::uint64_t arrangement = 0;
        std::uint64_t marks = 0;
    } marksClear_;
    // The nodes' part of a drawing pass.
    void DrawNodes(AMeshLayer& layer, int plain, const ALocalRect& update);
    // The slots of the elements across the edges of each element, in array
    // order (three a slot, four once a quadrilateral is met), as the drawing
    // of edges asked for them: each element's are found on its first
    // drawing and kept while neither the array, a corner nor a node's list
    // of elements changes.  Elements keep no neighbours of their own.
    struct EdgeNeighbours {
        std::uint64_t arrangement = 0;
        std::uint64_t corners = 0;
        std::uint64_t links = 0;
        std::size_t stride = 3;
        std::vector<std::int32_t> across;
    };
    EdgeNeighbours edgeNeighbours_;
    // Forgets the kept slots when what they were found from changed.
    void PrepareEdgeNeighbours();
    // The element across edge i of an element of the array, or null.
    AGraphicElement* AcrossEdge(AGraphicElement* handle, std::int16_t i);
};
