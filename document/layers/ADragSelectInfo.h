// The record of the objects that take part in a drag or a clear: the
// container they come from and the objects themselves.  A clear record takes
// the objects out of their container (Apply), puts them back (Revert), and
// frees them once the removal is final (DeleteAllIfActive).
#pragma once

#include <cstdint>

#include "document/layers/XGraphicObject.h"
#include "framework/AView.h"
#include "framework/base/AObject.h"

struct ARealPoint;

class ADragSelectInfo : public AObject {
public:
    // The objects are collected from the source (which may be none).
    explicit ADragSelectInfo(AGraphicObjectPtrBlock* source = nullptr) : fSource(source) {}
    ADragSelectInfo(const ADragSelectInfo&) = delete;
    ADragSelectInfo& operator=(const ADragSelectInfo&) = delete;

    // Every object's drag drawing moved by the offset.
    virtual void DrawDragged(AView* view, ALocalPoint offset);
    virtual void ConstrainDrag(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                               ALocalPoint& current, int changed);
    // The union of the objects' screen bounds: an object without positive
    // width or height does not widen a union that has both, and a union
    // without them gives way to the next object's bounds.
    virtual ALocalRect GetBounds(AView* view);
    virtual void MoveWithRedraw(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing);
    // Whether the objects may move by the offset.
    virtual int Accepts(AView* view, ALocalPoint offset) = 0;
    // Adds every object of the source that is selected.
    virtual void CollectSelected();
    virtual void SelectAll(AView* view);
    // Take an object out of its container and put it back; nothing here.
    virtual void DetachObject(AView* view, XGraphicObject* object);
    virtual void AttachObject(AView* view, XGraphicObject* object);
    // Frees one object; nothing here.
    virtual void DeleteObject(XGraphicObject* object);
    // When active, frees every object (a committed removal), once.
    virtual void DeleteAllIfActive();
    // Every object: invalidated and taken out; then active.
    virtual void Apply(AView* view);
    // Every object: invalidated and put back; then inactive.
    virtual void Revert(AView* view);
    virtual void AddObject(XGraphicObject* object);
    virtual void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) = 0;
    virtual void InvalidateAll(AView* view);

    bool IsActive() const { return fActive != 0; }
    AGraphicObjectPtrBlock* GetSource() const { return fSource; }
    const AGraphicObjectPtrBlock& GetObjects() const { return fObjects; }

protected:
    std::int32_t fActive = 0;
    AGraphicObjectPtrBlock* fSource = nullptr;
    AGraphicObjectPtrBlock fObjects;
};
