/*
 * Carries out the steps of a drag or a removal on a list of graphic objects, taken from a source
 * by their selection or added singly. Apply and Revert switch a flag as they take the objects out
 * and put them back, and DeleteAllIfActive acts while that flag is set. The taking out, putting
 * back and freeing are hooks that derived records fill in.
 */
#include "document/layers/ADragSelectInfo.h"

#include <algorithm>

namespace {

bool HasArea(const ALocalRect& r) { return r.width > 0 && r.height > 0; }

}  // namespace

void ADragSelectInfo::DrawDragged(AView* view, ALocalPoint offset) {
    for (XGraphicObject* object : fObjects) object->DrawDragFeedback(view, offset);
}

void ADragSelectInfo::ConstrainDrag(std::int32_t, const ALocalPoint&, const ALocalPoint&, ALocalPoint&, int) {}

ALocalRect ADragSelectInfo::GetBounds(AView* view) {
    ALocalRect united;
    bool first = true;
    for (XGraphicObject* object : fObjects) {
        ALocalRect bounds;
        object->GetScreenBounds(view, bounds);
        if (first || !HasArea(united)) {
            united = bounds;
        } else if (HasArea(bounds)) {
            // The far edges are worked out before x and y move. With x 10, width 5 and x 12, width
            // 10, right is 22, so the union has x 10, width 12.
            const int right = std::max(united.x + united.width, bounds.x + bounds.width);
            const int bottom = std::max(united.y + united.height, bounds.y + bounds.height);
            united.x = std::min(united.x, bounds.x);
            united.y = std::min(united.y, bounds.y);
            united.width = right - united.x;
            united.height = bottom - united.y;
        }
        first = false;
    }
    return united;
}

void ADragSelectInfo::MoveWithRedraw(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                                     int undoing) {
    // Invalidated before and after the move, so that both the old and the new place are redrawn.
    InvalidateAll(view);
    MoveObjects(view, pixelOffset, realOffset, undoing);
    InvalidateAll(view);
}

void ADragSelectInfo::CollectSelected() {
    if (fSource == nullptr) return;
    for (XGraphicObject* object : *fSource) {
        if (object->IsSelected() != 0) AddObject(object);
    }
}

void ADragSelectInfo::SelectAll(AView* view) {
    for (XGraphicObject* object : fObjects) object->Select(view);
}

void ADragSelectInfo::DetachObject(AView*, XGraphicObject*) {}

void ADragSelectInfo::AttachObject(AView*, XGraphicObject*) {}

void ADragSelectInfo::DeleteObject(XGraphicObject*) {}

void ADragSelectInfo::DeleteAllIfActive() {
    if (fActive == 0) return;
    for (XGraphicObject* object : fObjects) DeleteObject(object);
    // The objects are gone: a second call must not free them again.
    fObjects.Clear();
    fActive = 0;
}

void ADragSelectInfo::Apply(AView* view) {
    for (XGraphicObject* object : fObjects) {
        object->InvalidateBounds(view);
        DetachObject(view, object);
    }
    fActive = 1;
}

void ADragSelectInfo::Revert(AView* view) {
    for (XGraphicObject* object : fObjects) {
        object->InvalidateBounds(view);
        AttachObject(view, object);
    }
    fActive = 0;
}

// Duplicates are not looked for: an object added twice would reach DeleteObject twice.
void ADragSelectInfo::AddObject(XGraphicObject* object) { fObjects.InsertAt(object, -1); }

void ADragSelectInfo::InvalidateAll(AView* view) {
    for (XGraphicObject* object : fObjects) object->InvalidateBounds(view);
}
