// A point, a polyline or a closed polygon on a "Maps" layer: its vertices in
// real coordinates (closed when the last repeats the first), drawn as one
// polyline (a 5-pixel cross for a single vertex), hit within the pick
// tolerance of its polyline, written to plain polygon lists and picture
// descriptions.  Saved under "Pcpg".
#pragma once

#include "geometry/APolygon.h"
#include "picture/APictObject.h"

class APictPolygon : public APictObject {
public:
    // Half the arms of the cross of a single vertex, in pixels.
    static constexpr std::int32_t kCrossHalf = 2;

    APictPolygon() = default;
    explicit APictPolygon(const APolygon& polygon);

    // Replaces the vertices by a copy.
    virtual void SetPolygon(const APolygon& polygon);
    // Rebuilds the closed copy and the bounds after a change of the
    // vertices.
    virtual void UpdateGeometry();
    virtual std::int32_t VertexCount() const { return fPolygon.VertexCount(); }
    virtual ARealPoint VertexAt(std::int32_t i) const { return fPolygon.GetVertex(i); }
    const APolygon& Polygon() const { return fPolygon; }
    // The vertices, closed by the first one again when the polygon is open.
    const APolygon& ClosedCopy() const { return fClosed; }

    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    // The base corners with more than two vertices, else a square on each.
    void DrawSelectionHandles(ALayer* layer, std::int32_t flag) override;
    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    bool CanExport(std::int32_t form, std::int32_t selectedOnly) override;
    // The plain polygon entry: the extra-info text, the vertex count and
    // the vertices.
    void ExportPlain(std::ostream& out, ALayer* layer, std::int32_t flag, std::int32_t selectedOnly) override;
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    bool IsValid() override { return fPolygon.VertexCount() > 0; }
    std::int32_t KindCode() const override { return kPolygonKind; }

    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;

    // The base, the vertex count and the vertices.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("Pcpg"); }

private:
    void DrawShifted(ALayer* layer, ALocalPoint offset);

    APolygon fPolygon;
    APolygon fClosed;
    // The vertices' bounding rectangle (empty without vertices).
    ARealRect fBounds;
};
