// The drawable-object mixin: a flags word with the selected, marked and
// visible bits and user bits, and the default drawing, bounds and selection
// operations of every object that a layer draws (picture objects, contours,
// the drawable mesh, data containers, overlays).
//
// Every drawable object is saveable too: the two mixins share one virtual
// table pointer, which the mesh's millions of nodes and elements feel.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/AView.h"
#include "framework/base/ABlock.h"
#include "framework/base/XSaveable.h"

struct ARealRect;
class AStream;
class APolygon;
class AXformMatrix;

class XGraphicObject : public XSaveable {
public:
    // Flag bits.  The three construction options belong to the classes that
    // set them.
    static constexpr std::uint32_t kOption1 = 0x1;
    static constexpr std::uint32_t kSelected = 0x2;
    static constexpr std::uint32_t kOption2 = 0x4;
    static constexpr std::uint32_t kOption3 = 0x10;
    static constexpr std::uint32_t kMarked = 0x20;
    static constexpr std::uint32_t kVisible = 0x80;
    // User bit n is this bit shifted left by n (n from 0 to 19).
    static constexpr std::uint32_t kFirstUserFlag = 0x1000;
    // Files written before this format version had no visibility: their
    // objects read as visible.
    static constexpr int kLastVersionWithoutVisibility = 28;

    // A new object is marked and visible.
    explicit XGraphicObject(bool option1 = false, bool option2 = false, bool option3 = false);
    // A copy carries the flags word; the saveable part has no state.
    XGraphicObject(const XGraphicObject&) = default;
    XGraphicObject& operator=(const XGraphicObject&) = default;
    ~XGraphicObject() override = default;

    // Unless selected: selects and redraws.
    virtual void Select(AView* view);
    // When selected: deselects and redraws.
    virtual void Deselect(AView* view);
    virtual void ToggleSelect(AView* view);
    // The object's bounds in the view's pixels; the base leaves the
    // rectangle as it is.
    virtual void GetBounds(AView* view, ALocalRect& bounds);
    virtual void GetScreenBounds(AView* view, ALocalRect& bounds);
    // The base answers the rectangle of origin and extent (0, 0).
    virtual ARealRect GetRealBounds(AView* view);
    // Applies a transform to the object (to the selected parts only when
    // asked) and gives its new real bounds; 1 when it succeeded, the base
    // changes nothing.
    virtual int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds);
    // What Transform with the same selectedOnly would change, kept: calling
    // the answer puts it back exactly.  The base, whose Transform changes
    // nothing, answers an empty function.
    virtual std::function<void()> KeepShape(int selectedOnly);
    // The box of every point the object would hold after Transform with the
    // same arguments, found without changing it; a number that would not be
    // finite shows (ARealRect::IncludeReach).  The base maps the corners of
    // the real bounds, which holds the image of every point within them:
    // right for objects made of points alone.
    virtual ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly);
    // Unless marked: marks and invalidates the bounds; Unmark the other way.
    virtual void Mark(AView* view);
    virtual void Unmark(AView* view);
    virtual void Draw(AView* view, const ALocalRect& area, int flags);
    // Draws when visible and the bounds overlap the update rectangle.
    virtual void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags);
    // The object's drawing moved by a pixel offset while it is dragged.
    virtual void DrawDragFeedback(AView* view, ALocalPoint offset);
    // The object's drawing in the scroll overview.
    virtual void DrawOverview(AView* view);
    virtual int GetOption1() const { return (fFlags & kOption1) != 0 ? 1 : 0; }
    virtual int IsSelected() const { return (fFlags & kSelected) != 0 ? 1 : 0; }
    virtual int GetOption2() const { return (fFlags & kOption2) != 0 ? 1 : 0; }
    virtual int GetOption3() const { return (fFlags & kOption3) != 0 ? 1 : 0; }
    virtual int IsMarked() const { return (fFlags & kMarked) != 0 ? 1 : 0; }
    virtual void SetVisible(int visible);
    virtual int IsVisible() const { return (fFlags & kVisible) != 0 ? 1 : 0; }
    virtual void SetUserFlag(int n) { fFlags |= UserFlag(n); }
    virtual void ClearUserFlag(int n) { fFlags &= ~UserFlag(n); }
    virtual int TestUserFlag(int n) const { return (fFlags & UserFlag(n)) != 0 ? 1 : 0; }
    // A hook for the object kinds; nothing here.
    virtual void ViewHook(AView* view);
    // The view invalidates the object's bounds.
    virtual void InvalidateBounds(AView* view);
    virtual void Redraw(AView* view) { InvalidateBounds(view); }
    // True when the screen bounds have no positive width or height, or lie
    // wholly inside the rectangle (edges may touch).
    virtual int IsInsideRect(AView* view, const ALocalRect& rect);
    virtual int IsInsidePolygon(AView* view, const APolygon& polygon);

    // The flags word as a 32-bit integer.
    void WriteFlags(AStream& stream) const;
    void ReadFlags(AStream& stream);

    std::uint32_t GetGraphicFlags() const { return fFlags; }
    void SetGraphicFlags(std::uint32_t flags) { fFlags = flags; }

    static std::uint32_t UserFlag(int n) { return kFirstUserFlag << (static_cast<unsigned>(n) & 31u); }

protected:
    // TransformedReach of a kind whose Transform derives lengths and angles
    // from the points it maps: the transform is tried on the object, what
    // it would hold is read (by `measure` from the new bounds; the bounds
    // themselves without one), and KeepShape puts the object back exactly.
    // Only for kinds whose Transform changes nothing but their own numbers.
    ARealRect TriedTransformReach(const AXformMatrix& matrix, int selectedOnly,
                                  const std::function<ARealRect(const ARealRect&)>& measure = {});

private:
    std::uint32_t fFlags = kMarked | kVisible;
};

// A growable array of drawable objects.
using AGraphicObjectPtrBlock = ABlock<XGraphicObject*>;

// Answers whether an object has user bit n (to filter containers).
class HasUserFlagPredicate {
public:
    explicit HasUserFlagPredicate(int n) : fN(n) {}
    bool operator()(const XGraphicObject* object) const { return object->TestUserFlag(fN) != 0; }

private:
    int fN;
};
