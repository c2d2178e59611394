// The contour of information and domain layers: a point, an open polyline or
// a closed polygon with a name, per-vertex selection marks, vertex selection
// and editing, and its stream form.  Its family owns it; deleting it tells
// the family's override tables (code 2000) so that they forget its values.
#pragma once

#include <string>
#include <vector>

#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/base/XSaveable.h"
#include "geometry/AContour.h"

class AEvaluateContext;
class AGraphicContourFamily;
class APattern;
class APen;
class ALayer;
class GeneralValue;

class AGraphicContour : public AContour, public XGraphicObject, public XSelectionHandler {
public:
    // Selection mark characters.
    static constexpr char kSelectedMark = '1';
    static constexpr char kUnselectedMark = ' ';
    // Streams of this version or older carry no name.
    static constexpr int kLastVersionWithoutName = 1;

    AGraphicContour();
    explicit AGraphicContour(const APolygon& polygon);
    // Tells its dependents that it is being destroyed.
    ~AGraphicContour() override;

    // Vertex i in the layer's pixels.
    virtual void VertexToScreen(AView* view, int i, ALocalPoint& point);
    // Appends the pixel of every vertex, in order.
    virtual void AppendScreenPoints(AView* view, std::vector<ALocalPoint>& points);
    // The pixel box of the selected vertices (a zero width or height
    // becomes 1); all zero without a selected vertex.
    virtual void GetSelectedVerticesScreenBounds(AView* view, ALocalRect& bounds);
    // The layer's first layer parameter for this contour, evaluated in the
    // layer's own context at the first vertex.
    virtual void ValueOfLayerParameter(GeneralValue& out, ALayer* layer);
    // Adds the offset to every vertex, or, with onlySelected and selected
    // vertices, to the selected ones.
    virtual void MoveBy(const ARealPoint& offset, bool onlySelected);
    // The context's parameter for this contour: its override in the family's
    // contour table, else the parameter evaluated for it.  Empty while an
    // error is pending.
    virtual void ValueFor(GeneralValue& out, AEvaluateContext& context);
    // 1 when the contour is selected.
    virtual int IsDragged(int vertexDrag) const;
    virtual void MarkDragged() { SetUserFlag(0); }
    virtual void UnmarkDragged() { ClearUserFlag(0); }
    virtual int IsMarkedDragged() const { return TestUserFlag(0); }
    virtual void SetName(const std::string& name) { name_ = name; }
    virtual const std::string& GetName() const { return name_; }
    // The 9 by 9 pixel square around vertex i in the layer.
    virtual void InvalidateVertexMarker(AView* view, int i);

    // Removes the selected vertices (at least one must stay unselected); a
    // closed contour stays closed or, with too few vertices, becomes an open
    // line or a point.  Clears the marks.
    virtual void DeleteSelectedVertices();
    virtual int CountSelectedRuns() const;
    // The vertices of run n (from 0); the run across the closing vertex of
    // a closed contour is run 0.
    virtual APolygon ExtractSelectedRun(int n) const;

    // The selection marks.  On a closed contour vertex 0 and the closing
    // duplicate are one vertex.
    virtual void SelectVertex(int i);
    virtual void DeselectVertex(int i);
    virtual void ToggleVertex(int i);
    virtual void ClearVertexSelection() { marks_.clear(); }
    virtual void SelectAllVertices() { marks_.assign(static_cast<std::size_t>(VertexCount()), kSelectedMark); }
    virtual int IsVertexSelected(int i) const;
    virtual int HasSelectedVertices() const;
    virtual int AllVerticesSelected() const;
    virtual const std::string& GetSelectionMarks() const { return marks_; }
    virtual void SetSelectionMarks(const std::string& marks) { marks_ = marks; }
    // Reverses the first VertexCount marks (padding with blanks first).
    virtual void ReverseSelectionMarks();

    // Keeps the same geometric vertices selected when it reverses.
    bool MakeCounterClockwise() override;

    // Maps every vertex; newBounds are the contour's new bounds.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // Deselects the contour and its vertices.
    void Deselect(AView* view) override;

    // Parts are the vertex numbers from 1 (part k is vertex k-1).
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    int IsPartSelected(ASelectionPart part, int partKind) override;
    void SelectPart(AView* view, ASelectionPart part, int partKind) override;
    void DeselectPart(AView* view, ASelectionPart part, int partKind) override;
    // Select, or toggle, every vertex whose pixel lies in the rectangle
    // (left and top inclusive).
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    // Select, or toggle, every vertex strictly inside the real polygon.
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    // The drag record's rubber band.
    using XGraphicObject::DrawDragFeedback;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    // A vertex drag record of the layer's family.
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    void EndDrag(AView* view, ADragSelectInfo* info, int undoing) override;

    // "the contour "Lake"", or by its first point when it has no name.
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // The family of a layer of contours, or null.
    static AGraphicContourFamily* FamilyOf(AView* view);

    // --- Drawing and hit testing (AGraphicContourDrawing.cpp) ---
    // The outline's pen and the fill pattern of a closed contour.
    virtual const APen& GetPen() const;
    virtual const APattern& GetPattern() const;
    // Whether a closed contour is filled when the layer does not colour it.
    virtual int IsFilled() const { return 0; }
    // The rubber band of a drag: a point's square, the whole line, or with
    // onlySelected the pieces that move with the selected vertices.
    virtual void DrawOutline(AView* view, ALocalPoint offset, int onlySelected);
    // The name and the shown value, one per line (" " for an empty value).
    virtual std::string GetLabelText(AView* view);
    virtual ALocalRect GetLabelRect(AView* view);
    virtual int ShowsLabel(AView* view);
    virtual int HasIcon(AView* view);
    // Empty without an icon.
    virtual ALocalRect GetIconRect(AView* view);
    // Invalidates the label and the icon, and with whole a coloured contour.
    virtual void InvalidateDecorations(AView* view, int whole);
    // The pixels of the vertices (a zero width or height becomes 1).
    virtual ALocalRect GetShapeBounds(AView* view);
    // The shape with its vertex markers, label and icon.
    void GetBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    void Draw(AView* view, const ALocalRect& area, int plain) override;
    void DrawOverview(AView* view) override;
    // Part: the vertex number from 1 under the point; kPointerMoved and
    // kPointerMovedTracking name this contour as the owner too.
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;

private:
    // The one mark index of a closed contour's first vertex besides 0, or -1.
    int ClosingIndex(int i) const;
    void SetMark(int i, char mark);
    void MarkInRect(AView* view, const ALocalRect& rect, bool toggle);

    std::string name_;
    std::string marks_;
};
