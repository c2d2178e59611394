/*
 * Keeps a contour's editable state: the vertices live in the AContour base, while this class adds
 * a name and a string of selection marks indexed by vertex. The string may be shorter than the
 * vertex list, and a missing mark counts as unselected. Selection requests come as parts numbered
 * from 1, as a rectangle or as a polygon; changes to single vertices end in SetMark and then
 * invalidate the marker. Moving, deleting and run extraction read the marks back. A closed contour
 * repeats vertex 0 as its last vertex, so a change to vertex 0 is mirrored there.
 */
#include "infolayers/AGraphicContour.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "document/layers/ALayer.h"
#include "expression/AEvaluateContext.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "geometry/ARealRect.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/ACntrOverrideValues.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/AVertexDragInforamtion.h"
#include "infolayers/ContourOverrideKeys.h"
#include "kit/core/err.h"

namespace {

// Vertices closer than this on both axes close a polygon again after a
// deletion.
constexpr double kClosingDistance = 1e-6;

XSaveable* MakeContour() { return new AGraphicContour; }
// The constant exists to force the registration during static initialisation. The tag must equal
// the one StreamTag returns, or a written contour would not lead back to this factory.
const int gRegistered = RegisterStreamFactory(&MakeContour, AStreamTag("gctr"));

}  // namespace

AGraphicContour::AGraphicContour() : XGraphicObject(true, true, false) {}

AGraphicContour::AGraphicContour(const APolygon& polygon) : AContour(polygon), XGraphicObject(true, true, false) {}

// The notice goes out from the destructor body, while the name, the marks and the base classes
// still exist.
AGraphicContour::~AGraphicContour() { Changed(AOverrideValues::kObjectDeleted, AsChangeData<AObject>(this)); }

// A view that is not an ALayer leaves the point as the caller passed it.
void AGraphicContour::VertexToScreen(AView* view, int i, ALocalPoint& point) {
    if (auto* layer = dynamic_cast<ALayer*>(view)) {
        ARealPoint p;
        layer->RealToScreen(GetVertex(p, i), point);
    }
}

// Does not clear the vector first. The added pixels follow vertex order, which DrawOutline relies
// on when it pairs pixels with marks.
void AGraphicContour::AppendScreenPoints(AView* view, std::vector<ALocalPoint>& points) {
    ALocalPoint pixel;
    for (int i = 0; i < VertexCount(); ++i) {
        VertexToScreen(view, i, pixel);
        points.push_back(pixel);
    }
}

// Selected pixels (10,20) and (14,20) give {10, 20, 4, 1}: the flat height is raised to 1.
void AGraphicContour::GetSelectedVerticesScreenBounds(AView* view, ALocalRect& bounds) {
    bounds = ALocalRect{};
    bool any = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    ALocalPoint pixel;
    for (int i = 0; i < VertexCount(); ++i) {
        if (IsVertexSelected(i) == 0) continue;
        VertexToScreen(view, i, pixel);
        // The first selected vertex seeds all four sides; starting from the zeros would stretch
        // the box to the origin.
        if (!any) {
            left = right = pixel.x;
            top = bottom = pixel.y;
            any = true;
        }
        left = std::min(left, pixel.x);
        right = std::max(right, pixel.x);
        top = std::min(top, pixel.y);
        bottom = std::max(bottom, pixel.y);
    }
    if (!any) return;
    bounds = ALocalRect{left, top, std::max(right - left, 1), std::max(bottom - top, 1)};
}

void AGraphicContour::ValueOfLayerParameter(GeneralValue& out, ALayer* layer) {
    out = GeneralValue();
    if (layer == nullptr || VertexCount() == 0) return;
    // This is a reference to the layer's own context, so the keys, the position and the expression
    // set below remain there after the call. EvaluateFor in the drawing code works on a copy
    // instead.
    AEvaluateContext& context = layer->GetEvaluateContext();
    ARealPoint first;
    GetVertex(first, 0);
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(this);
    context.fX = first.x;
    context.fY = first.y;
    context.SetParameterExpression(layer->GetParameterExpression(ALayer::kLayerParameters, 0));
    ValueFor(out, context);
}

void AGraphicContour::MoveBy(const ARealPoint& offset, bool onlySelected) {
    // Without a selected vertex the whole contour moves even when onlySelected is set. On a closed
    // contour vertex 0 and its duplicate share their mark, so both move and the outline stays
    // closed.
    const bool some = onlySelected && HasSelectedVertices() != 0;
    ARealPoint p;
    for (int i = 0; i < VertexCount(); ++i) {
        if (some && IsVertexSelected(i) == 0) continue;
        GetVertex(p, i);
        SetVertex(i, ARealPoint(p.x + offset.x, p.y + offset.y));
    }
}

void AGraphicContour::ValueFor(GeneralValue& out, AEvaluateContext& context) {
    out = GeneralValue();
    if (ERR_InError()) return;
    // The keys are written into the caller's context and stay there; they tell the override table
    // which contour is asked for.
    context.fKey0 = 0;
    context.fKey1 = contourkeys::KeyOf(this);
    AGraphicContourFamily* family = FamilyOf(context.GetLayer());
    if (family == nullptr) return;
    family->GetContourOverrides().ValueFor(out, context);
}

int AGraphicContour::IsDragged(int) const { return IsSelected(); }

void AGraphicContour::InvalidateVertexMarker(AView* view, int i) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr || i < 0 || i >= VertexCount()) return;
    ARealPoint p;
    ALocalPoint pixel;
    layer->RealToScreen(GetVertex(p, i), pixel);
    // Four pixels on each side of the vertex: pixel (100,50) gives {96, 46, 9, 9}. The drawn
    // marker reaches three pixels out, which leaves one to spare.
    layer->InvalidateScreenRect(ALocalRect{pixel.x - 4, pixel.y - 4, 9, 9});
}

void AGraphicContour::DeleteSelectedVertices() {
    assert(AllVerticesSelected() == 0);
    const bool closed = IsClosed();
    // Runs from the end so that a removal does not shift the vertices still to be visited away
    // from their marks.
    for (int i = VertexCount() - 1; i >= 0; --i) {
        if (IsVertexSelected(i) != 0) RemoveVertex(i);
    }
    // Deleting vertex 0 of A B C D A also removes the duplicate and leaves B C D, so B is appended
    // to close the shape again. If the ends still meet, nothing is appended.
    if (closed && VertexCount() > 0) {
        ARealPoint first, last;
        GetVertex(first, 0);
        GetVertex(last, VertexCount() - 1);
        if (std::fabs(first.x - last.x) >= kClosingDistance || std::fabs(first.y - last.y) >= kClosingDistance) {
            AppendVertex(first);
        }
        // Two or three vertices with equal ends enclose no area, so the duplicate goes: A B C A
        // without B is A C A and becomes the line A C; without B and C it is A A and becomes the
        // point A.
        if (VertexCount() == 2 || VertexCount() == 3) RemoveVertex(VertexCount() - 1);
    }
    // The marks still follow the old numbering and would select the wrong vertices.
    ClearVertexSelection();
}

int AGraphicContour::CountSelectedRuns() const {
    int runs = 0;
    bool inRun = false;
    for (int i = 0; i < VertexCount(); ++i) {
        const bool selected = IsVertexSelected(i) != 0;
        if (selected && !inRun) ++runs;
        inRun = selected;
    }
    // A run through vertex 0 of a closed contour was counted at both ends of the list. With five
    // vertices and marks on 0, 3 and 4 the loop finds two runs, which are really one.
    if (IsClosed() && IsVertexSelected(0) != 0 && AllVerticesSelected() == 0 && runs > 0) --runs;
    return runs;
}

APolygon AGraphicContour::ExtractSelectedRun(int n) const {
    APolygon run;
    const int count = VertexCount();
    ARealPoint p;
    // With every vertex marked there is no gap to start from, so that case takes the plain scan
    // below.
    if (IsClosed() && n == 0 && IsVertexSelected(0) != 0 && AllVerticesSelected() == 0) {
        // Starts at the last vertex before the duplicate and walks back to the gap. With five
        // vertices and marks on 0, 3 and 4, start ends at 2, and the run is vertex 3 followed by
        // vertex 0; the duplicate 4 is left out.
        int start = count - 2;
        while (start >= 0 && IsVertexSelected(start) != 0) --start;
        for (int i = start + 1; i < count - 1; ++i) run.AppendVertex(GetVertex(p, i));
        for (int i = 0; i < count - 1 && IsVertexSelected(i) != 0; ++i) run.AppendVertex(GetVertex(p, i));
        return run;
    }
    // Starts at -1 so that the first selected stretch becomes run 0. An unselected vertex after
    // run n ends the scan.
    int runs = -1;
    bool inRun = false;
    for (int i = 0; i < count; ++i) {
        const bool selected = IsVertexSelected(i) != 0;
        if (selected && !inRun) ++runs;
        inRun = selected;
        if (runs == n && selected) {
            run.AppendVertex(GetVertex(p, i));
        } else if (runs == n) {
            break;
        }
    }
    return run;
}

// For a closed contour of five vertices index 0 gives 4; other indexes give -1, which SetMark
// ignores.
int AGraphicContour::ClosingIndex(int i) const {
    return i == 0 && IsClosed() && VertexCount() > 1 ? VertexCount() - 1 : -1;
}

void AGraphicContour::SetMark(int i, char mark) {
    if (i < 0) return;
    const auto index = static_cast<std::size_t>(i);
    // The string grows on demand, and the gap is filled with unselected marks.
    if (marks_.size() <= index) marks_.resize(index + 1, kUnselectedMark);
    marks_[index] = mark;
}

void AGraphicContour::SelectVertex(int i) {
    SetMark(ClosingIndex(i), kSelectedMark);
    SetMark(i, kSelectedMark);
}

void AGraphicContour::DeselectVertex(int i) {
    SetMark(ClosingIndex(i), kUnselectedMark);
    SetMark(i, kUnselectedMark);
}

void AGraphicContour::ToggleVertex(int i) {
    // The closing duplicate is vertex 0: a request for it changes nothing.
    if (IsClosed() && i + 1 == VertexCount()) return;
    // The new mark is worked out once from vertex i and given to both copies, so they end up
    // equal.
    const char mark = IsVertexSelected(i) != 0 ? kUnselectedMark : kSelectedMark;
    SetMark(ClosingIndex(i), mark);
    SetMark(i, mark);
}

int AGraphicContour::IsVertexSelected(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < marks_.size() && marks_[static_cast<std::size_t>(i)] == kSelectedMark
               ? 1
               : 0;
}

int AGraphicContour::HasSelectedVertices() const {
    return marks_.find(kSelectedMark) != std::string::npos ? 1 : 0;
}

// Too few marks mean that some vertex is unselected. A contour without vertices and marks gives 1.
int AGraphicContour::AllVerticesSelected() const {
    const auto n = static_cast<std::size_t>(VertexCount());
    if (marks_.size() < n) return 0;
    return std::all_of(marks_.begin(), marks_.end(), [](char c) { return c == kSelectedMark; }) ? 1 : 0;
}

void AGraphicContour::ReverseSelectionMarks() {
    const auto n = static_cast<std::size_t>(VertexCount());
    // The string may be shorter than the vertex list; the padding guarantees n marks to reverse.
    marks_.append(n, kUnselectedMark);
    std::reverse(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(n));
}

bool AGraphicContour::MakeCounterClockwise() {
    const bool reversed = AContour::MakeCounterClockwise();
    // Marks are stored by index, so they must turn round together with the vertices.
    if (reversed && HasSelectedVertices() != 0) ReverseSelectionMarks();
    return reversed;
}

// The returned function holds copies of the polygon and the marks but a plain pointer to this
// contour, so it may run only while the contour exists.
std::function<void()> AGraphicContour::KeepShape(int) {
    return [this, polygon = GetPolygon(), marks = GetSelectionMarks()] {
        SetPolygon(polygon);
        SetSelectionMarks(marks);
    };
}

int AGraphicContour::Transform(const AXformMatrix& matrix, int, ARealRect& newBounds) {
    ARealPoint p;
    for (int i = 0; i < VertexCount(); ++i) SetVertex(i, matrix.MapPoint(GetVertex(p, i)));
    Bounds(newBounds);
    return 1;
}

// Drops the selection of the contour as a whole along with its marks, whereas DeselectAll clears
// the marks and invalidates the markers.
void AGraphicContour::Deselect(AView* view) {
    XGraphicObject::Deselect(view);
    ClearVertexSelection();
}

void AGraphicContour::DeselectAll(AView* view, int) {
    ClearVertexSelection();
    // The marks are already gone, so the markers of all vertices are invalidated, not just those
    // that were selected.
    for (int i = 0; i < VertexCount(); ++i) InvalidateVertexMarker(view, i);
}

void AGraphicContour::SelectAll(AView* view) {
    SelectAllVertices();
    for (int i = 0; i < VertexCount(); ++i) InvalidateVertexMarker(view, i);
}

int AGraphicContour::IsPartSelected(ASelectionPart part, int partKind) {
    // Parts of other objects are answered with 0. A partKind of 0 becomes index -1, which counts
    // as unselected.
    if (ObjectOfPart(part) != static_cast<XGraphicObject*>(this)) return 0;
    return IsVertexSelected(partKind - 1);
}

// A partKind of 0 does nothing: both calls ignore index -1.
void AGraphicContour::SelectPart(AView* view, ASelectionPart, int partKind) {
    SelectVertex(partKind - 1);
    InvalidateVertexMarker(view, partKind - 1);
}

void AGraphicContour::DeselectPart(AView* view, ASelectionPart, int partKind) {
    DeselectVertex(partKind - 1);
    InvalidateVertexMarker(view, partKind - 1);
}

void AGraphicContour::MarkInRect(AView* view, const ALocalRect& rect, bool toggle) {
    auto* layer = dynamic_cast<ALayer*>(view);
    if (layer == nullptr) return;
    ARealPoint p;
    ALocalPoint pixel;
    for (int i = 0; i < VertexCount(); ++i) {
        layer->RealToScreen(GetVertex(p, i), pixel);
        // Right and bottom are exclusive: a rectangle at x 10 with width 5 takes pixels 10 to 14.
        if (pixel.x < rect.x || pixel.y < rect.y || pixel.x >= rect.x + rect.width || pixel.y >= rect.y + rect.height) {
            continue;
        }
        // The loop meets vertex 0 and its duplicate at the same pixel. ToggleVertex ignores the
        // duplicate, otherwise the second toggle would undo the first.
        toggle ? ToggleVertex(i) : SelectVertex(i);
        InvalidateVertexMarker(view, i);
    }
}

void AGraphicContour::SelectInRect(AView* view, const ALocalRect& rect, AObject*) { MarkInRect(view, rect, false); }

void AGraphicContour::ToggleInRect(AView* view, const ALocalRect& rect, AObject*) { MarkInRect(view, rect, true); }

void AGraphicContour::SelectInPolygon(AView* view, const std::vector<ALocalPoint>&, const APolygon& polygon,
                                      const ALocalRect&, const ARealRect&, int toggle, AObject*) {
    ARealPoint p;
    for (int i = 0; i < VertexCount(); ++i) {
        // Tested in real coordinates, so the result does not depend on pixel rounding.
        if (polygon.ClassifyPoint(GetVertex(p, i)) != APolygon::kInside) continue;
        toggle != 0 ? ToggleVertex(i) : SelectVertex(i);
        InvalidateVertexMarker(view, i);
    }
}

ALocalRect AGraphicContour::GetDragBounds(AView* view, ADragSelectInfo* info) {
    return info != nullptr ? info->GetBounds(view) : ALocalRect{};
}

void AGraphicContour::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) {
    if (info != nullptr) info->DrawDragged(view, offset);
}

ADragSelectInfo* AGraphicContour::NewDragInfo(AView* view, ASelectionPart, int partKind, ALocalPoint) {
    AGraphicContourFamily* family = FamilyOf(view);
    // Parts run from 1 to VertexCount; anything else, or a view without a contour family, yields
    // no drag record.
    if (family == nullptr || partKind < 1 || partKind > VertexCount()) return nullptr;
    return new AVertexDragInforamtion(this, partKind - 1, family);
}

int AGraphicContour::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    return info != nullptr ? info->Accepts(view, offset) : 0;
}

void AGraphicContour::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset,
                             const ARealPoint& realOffset, int undoing) {
    if (info != nullptr) info->MoveObjects(view, pixelOffset, realOffset, undoing);
}

void AGraphicContour::EndDrag(AView* view, ADragSelectInfo*, int) {
    if (auto* layer = dynamic_cast<ALayer*>(view)) layer->InvalidateAll();
}

std::string AGraphicContour::NameForMessage() const {
    if (!name_.empty()) return "the contour \"" + name_ + "\"";
    // Answered before vertex 0 is asked for, which an empty contour does not have.
    if (VertexCount() == 0) return "a contour without points";
    ARealPoint first;
    GetVertex(first, 0);
    return "the contour from " + PointText(first);
}

// Order: vertex count, x and y of each vertex, flags, name. Read must take them in the same order.
// The selection marks are not written.
void AGraphicContour::Write(AStream& stream) {
    stream.WriteInt(VertexCount());
    ARealPoint p;
    for (int i = 0; i < VertexCount(); ++i) {
        GetVertex(p, i);
        stream.WriteDouble(p.x);
        stream.WriteDouble(p.y);
    }
    WriteFlags(stream);
    stream.WriteString(name_);
}

void AGraphicContour::Read(AStream& stream) {
    // The vertices are appended below, so those the object already has must go first.
    SetPolygon(APolygon());
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        ARealPoint p;
        stream.ReadDouble(p.x);
        stream.ReadDouble(p.y);
        AppendVertex(p);
    }
    ReadFlags(stream);
    name_.clear();
    // The name follows the flags from data version 2 on; for older streams it stays empty.
    if (stream.GetVersion().DataVersion() > kLastVersionWithoutName) stream.ReadString(name_);
    // Marks from before the read would refer to vertices that have been replaced.
    marks_.clear();
}

AStreamTag AGraphicContour::StreamTag() const { return AStreamTag("gctr"); }

AGraphicContourFamily* AGraphicContour::FamilyOf(AView* view) {
    auto* layer = dynamic_cast<AContourLayer*>(view);
    return layer != nullptr ? layer->GetContourFamily() : nullptr;
}
