/*
 * Implements the base behaviour of drawable objects: state bits in one flags word, and drawing and
 * hit tests built on the virtual bounds methods. Selecting and marking change a bit first and then
 * invalidate the object's bounds in the view, and do nothing when the bit already has the wanted
 * state. Most geometry and drawing methods are neutral defaults for derived kinds to override.
 */
#include "document/layers/XGraphicObject.h"

#include "framework/base/AStream.h"
#include "geometry/ARealRect.h"
#include "geometry/AXformMatrix.h"

XGraphicObject::XGraphicObject(bool option1, bool option2, bool option3) {
    fFlags = kMarked | kVisible;
    if (option1) fFlags |= kOption1;
    if (option2) fFlags |= kOption2;
    if (option3) fFlags |= kOption3;
}

void XGraphicObject::Select(AView* view) {
    if (IsSelected() != 0) return;
    fFlags |= kSelected;
    Redraw(view);
}

void XGraphicObject::Deselect(AView* view) {
    if (IsSelected() == 0) return;
    fFlags &= ~kSelected;
    Redraw(view);
}

// Goes through the virtual Select and Deselect, so a kind that overrides them is toggled
// correctly.
void XGraphicObject::ToggleSelect(AView* view) {
    if (IsSelected() != 0) {
        Deselect(view);
    } else {
        Select(view);
    }
}

void XGraphicObject::GetBounds(AView*, ALocalRect&) {}

void XGraphicObject::GetScreenBounds(AView* view, ALocalRect& bounds) { GetBounds(view, bounds); }

ARealRect XGraphicObject::GetRealBounds(AView*) { return ARealRect(0.0, 0.0, 0.0, 0.0); }

int XGraphicObject::Transform(const AXformMatrix&, int, ARealRect&) { return 1; }

std::function<void()> XGraphicObject::KeepShape(int) { return {}; }

ARealRect XGraphicObject::TransformedReach(const AXformMatrix& matrix, int) {
    // Passes no view, so an override of GetRealBounds used here must cope with null.
    return matrix.MapBox(GetRealBounds(nullptr));
}

ARealRect XGraphicObject::TriedTransformReach(const AXformMatrix& matrix, int selectedOnly,
                                              const std::function<ARealRect(const ARealRect&)>& measure) {
    // The shape must be kept before Transform alters it, and put back only after measure has run,
    // since measure may read the transformed object.
    const std::function<void()> back = KeepShape(selectedOnly);
    ARealRect bounds;
    Transform(matrix, selectedOnly, bounds);
    ARealRect reach;
    reach.IncludeReach(measure ? measure(bounds) : bounds);
    if (back) back();
    return reach;
}

void XGraphicObject::Mark(AView* view) {
    if (IsMarked() != 0) return;
    fFlags |= kMarked;
    InvalidateBounds(view);
}

void XGraphicObject::Unmark(AView* view) {
    if (IsMarked() == 0) return;
    fFlags &= ~kMarked;
    InvalidateBounds(view);
}

void XGraphicObject::Draw(AView*, const ALocalRect&, int) {}

void XGraphicObject::DrawIfInRect(AView* view, int, const ALocalRect& update, int flags) {
    if (IsVisible() == 0) return;
    ALocalRect bounds;
    GetBounds(view, bounds);
    // The comparisons are strict, so touching edges do not count: bounds from 0 to 10 and an
    // update area starting at 10 draw nothing.
    const bool overlaps = bounds.x < update.x + update.width && update.x < bounds.x + bounds.width &&
                          bounds.y < update.y + update.height && update.y < bounds.y + bounds.height;
    if (overlaps) Draw(view, update, flags);
}

void XGraphicObject::DrawDragFeedback(AView*, ALocalPoint) {}

void XGraphicObject::DrawOverview(AView*) {}

// Changes only the bit; a caller that wants the view updated must invalidate it.
void XGraphicObject::SetVisible(int visible) {
    if (visible != 0) {
        fFlags |= kVisible;
    } else {
        fFlags &= ~kVisible;
    }
}

void XGraphicObject::ViewHook(AView*) {}

void XGraphicObject::InvalidateBounds(AView* view) {
    // Lets selection and marks change without a view.
    if (view == nullptr) return;
    ALocalRect bounds;
    GetBounds(view, bounds);
    kit::Rect port;
    view->LocalRectToPort(bounds, port);
    view->InvalidatePortRect(port);
}

int XGraphicObject::IsInsideRect(AView* view, const ALocalRect& rect) {
    ALocalRect bounds;
    GetScreenBounds(view, bounds);
    // Objects without area count as inside wherever they lie.
    if (bounds.width <= 0 || bounds.height <= 0) return 1;
    return bounds.x >= rect.x && bounds.y >= rect.y && bounds.x + bounds.width <= rect.x + rect.width &&
                   bounds.y + bounds.height <= rect.y + rect.height
               ? 1
               : 0;
}

int XGraphicObject::IsInsidePolygon(AView*, const APolygon&) { return 0; }

void XGraphicObject::WriteFlags(AStream& stream) const { stream.WriteLong(static_cast<std::int32_t>(fFlags)); }

void XGraphicObject::ReadFlags(AStream& stream) {
    std::int32_t flags = 0;
    stream.ReadLong(flags);
    // Replaces the whole word, including the selected and marked bits, with the stored one.
    fFlags = static_cast<std::uint32_t>(flags);
    if (stream.GetVersion().DataVersion() <= kLastVersionWithoutVisibility) fFlags |= kVisible;
}
