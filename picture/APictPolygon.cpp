/*
 * Keeps a vertex list in real coordinates together with two values derived from it, a closed copy
 * and the bounds. Whatever changes the list must call UpdateGeometry afterwards, because hit tests
 * and bounds queries read the stored bounds without computing them again. Drawing and drag
 * feedback share DrawShifted, which converts the vertices to pixels and adds a pixel offset, so a
 * drag in progress leaves the real coordinates alone. Write and Read must keep the same field
 * order.
 */
#include "picture/APictPolygon.h"

#include "document/layers/ALayer.h"
#include "framework/base/AStream.h"
#include "geometry/AXformMatrix.h"
#include "picture/APictObjectExtraData.h"

#include <ostream>

namespace {

XSaveable* MakePolygon() { return new APictPolygon; }
// Runs at static initialisation. The tag must stay equal to the one StreamTag returns, or saved
// polygons would not find this factory.
const int registered = RegisterStreamFactory(&MakePolygon, AStreamTag("Pcpg"));

}  // namespace

APictPolygon::APictPolygon(const APolygon& polygon) : fPolygon(polygon) {
    (void)registered;
    // A virtual call in a constructor runs this class's version, never an override of a derived
    // class.
    UpdateGeometry();
}

void APictPolygon::SetPolygon(const APolygon& polygon) {
    fPolygon = polygon;
    UpdateGeometry();
}

void APictPolygon::UpdateGeometry() {
    fClosed = fPolygon;
    const int n = fPolygon.VertexCount();
    fBounds = n > 0 ? fPolygon.Bounds() : ARealRect();
    // The comparison is exact. An open triangle of 3 vertices gets a closed copy of 4, while a
    // single vertex equals itself and stays alone.
    if (n > 0 && !(fPolygon.GetVertex(0) == fPolygon.GetVertex(n - 1))) fClosed.AppendVertex(fPolygon.GetVertex(0));
}

bool APictPolygon::HitTest(ALayer*, ALocalPoint, const ARealPoint& real, const ARealPoint& tolerance) {
    // The negated comparisons also refuse a tolerance that is not a number, which a plain "<= 0"
    // would let through.
    if (fPolygon.VertexCount() == 0 || !(tolerance.x > 0.0) || !(tolerance.y > 0.0)) return false;
    // Far from the bounds nothing is near the line: a click over many
    // objects measures only those around it.
    if (real.x < fBounds.x - tolerance.x || real.x > fBounds.x + fBounds.width + tolerance.x ||
        real.y < fBounds.y - tolerance.y || real.y > fBounds.y + fBounds.height + tolerance.y) {
        return false;
    }
    // The y differences count in x units: the tolerance ellipse becomes a
    // circle of radius tx.
    return fPolygon.DistanceToPointScaled(real, tolerance) <= tolerance.x;
}

void APictPolygon::Draw(ALayer* layer, std::int32_t) { DrawShifted(layer, ALocalPoint{0, 0}); }

void APictPolygon::DrawShifted(ALayer* layer, ALocalPoint offset) {
    if (layer == nullptr) return;
    const int n = fPolygon.VertexCount();
    if (n == 0) return;
    std::vector<ALocalPoint> pixels(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The offset is in pixels and is added after the conversion, so it shifts the picture
        // equally at any zoom.
        layer->RealToScreen(fPolygon.GetVertex(i), pixels[static_cast<std::size_t>(i)]);
        pixels[static_cast<std::size_t>(i)].x += offset.x;
        pixels[static_cast<std::size_t>(i)].y += offset.y;
    }
    // One point makes no line, so it shows as a cross: at pixel 10 the arms run from 8 to 12.
    if (n == 1) {
        const ALocalPoint p = pixels[0];
        layer->DrawLine(ALocalPoint{p.x - kCrossHalf, p.y}, ALocalPoint{p.x + kCrossHalf, p.y});
        layer->DrawLine(ALocalPoint{p.x, p.y - kCrossHalf}, ALocalPoint{p.x, p.y + kCrossHalf});
        return;
    }
    layer->DrawPolyline(pixels);
}

void APictPolygon::DrawSelectionHandles(ALayer* layer, std::int32_t flag) {
    if (layer == nullptr) return;
    const int n = fPolygon.VertexCount();
    // One or two vertices can have bounds without width or height, where corner handles would fall
    // together; the vertices are marked instead.
    if (n > 2) {
        APictObject::DrawSelectionHandles(layer, flag);
        return;
    }
    const std::int32_t half = kHandleSize / 2;
    for (int i = 0; i < n; ++i) {
        ALocalPoint p;
        layer->RealToScreen(fPolygon.GetVertex(i), p);
        // The layer's rectangle covers |d| + 1 pixels: a side of 3 draws 4.
        layer->DrawRect(ALocalRect{p.x - half, p.y - half, kHandleSize - 1, kHandleSize - 1});
    }
}

void APictPolygon::MoveBy(ALayer*, const ARealPoint& offset) {
    for (int i = 0; i < fPolygon.VertexCount(); ++i) {
        const ARealPoint p = fPolygon.GetVertex(i);
        fPolygon.SetVertex(i, ARealPoint(p.x + offset.x, p.y + offset.y));
    }
    // One rebuild after the loop is enough; until then the bounds and the closed copy still
    // describe the old position.
    UpdateGeometry();
}

bool APictPolygon::CanExport(std::int32_t, std::int32_t) { return true; }

void APictPolygon::ExportPlain(std::ostream& out, ALayer*, std::int32_t, std::int32_t) {
    // The count and any extra text share the first line, and an empty line ends the entry.
    out << fPolygon.VertexCount() << ' ';
    if (APictObjectExtraData* extra = GetExtraData()) extra->WriteText(out);
    out << "\r\n";
    for (int i = 0; i < fPolygon.VertexCount(); ++i) {
        const ARealPoint p = fPolygon.GetVertex(i);
        out << p.x << ' ' << p.y << "\r\n";
    }
    out << "\r\n";
}

void APictPolygon::WriteDescriptionBegin(std::ostream& out) {
    out << "Polygon:";
    APictObject::WriteDescriptionBegin(out);
}

void APictPolygon::WriteDescriptionBody(std::ostream& out) {
    for (int i = 0; i < fPolygon.VertexCount(); ++i) {
        const ARealPoint p = fPolygon.GetVertex(i);
        out << "Vertex:{ x: " << p.x << "\r\ny: " << p.y << "}\r\n";
    }
    APictObject::WriteDescriptionBody(out);
}

void APictPolygon::GetScreenBounds(AView* view, ALocalRect& bounds) {
    ALayer* layer = LayerOf(view);
    // Without a layer the caller's rectangle is left untouched, whereas a polygon without vertices
    // sets it to an empty one.
    if (layer == nullptr) return;
    if (fPolygon.VertexCount() == 0) {
        bounds = ALocalRect{};
        return;
    }
    layer->RealRectToScreen(fBounds, bounds);
}

ARealRect APictPolygon::GetRealBounds(AView*) { return fBounds; }

std::function<void()> APictPolygon::KeepShape(int) {
    // The function holds its own copy of the vertices but refers to this object by pointer, so it
    // must not be called after the object is gone.
    return [this, polygon = fPolygon] {
        fPolygon = polygon;
        UpdateGeometry();
    };
}

int APictPolygon::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    for (int i = 0; i < fPolygon.VertexCount(); ++i) fPolygon.SetVertex(i, matrix.MapPoint(fPolygon.GetVertex(i)));
    UpdateGeometry();
    // Taken after UpdateGeometry, so the caller receives the bounds of the mapped vertices.
    newBounds = GetRealBounds(nullptr);
    return 1;
}

void APictPolygon::DrawDragFeedback(AView* view, ALocalPoint offset) { DrawShifted(LayerOf(view), offset); }

void APictPolygon::Write(AStream& stream) {
    APictObject::Write(stream);
    stream.WriteInt(fPolygon.VertexCount());
    for (int i = 0; i < fPolygon.VertexCount(); ++i) {
        const ARealPoint p = fPolygon.GetVertex(i);
        WriteFiniteRealPoint(stream, p);
    }
}

void APictPolygon::Read(AStream& stream) {
    APictObject::Read(stream);
    std::int32_t count = 0;
    stream.ReadCount(count);
    // Reading replaces the vertices; without this they would be appended to those already held.
    fPolygon.Clear();
    for (std::int32_t i = 0; i < count; ++i) {
        ARealPoint p;
        // The vertices become pixels: a NaN or an infinity is a damaged file.
        stream.ReadFiniteDouble(p.x).ReadFiniteDouble(p.y);
        fPolygon.AppendVertex(p);
    }
    UpdateGeometry();
}
