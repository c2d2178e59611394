// The base of the picture objects that a rectangle defines (the
// post-processing frame, the chart widget): the rectangle in real
// coordinates, its outline as drawing, a hit margin of 3 pixels, moving and
// axis-parallel transforming.
#pragma once

#include "geometry/ARealRect.h"
#include "picture/APictObject.h"

class ARectangularPictObject : public APictObject {
public:
    // Pixels outside the frame that still hit it.
    static constexpr std::int32_t kHitMargin = 3;

    ARectangularPictObject() = default;
    ARectangularPictObject(ALayer* layer, const ARealRect& rect);

    virtual void GetRect(ARealRect& out) { out = fRect; }
    virtual void SetRect(const ARealRect& rect) { fRect = rect; }
    const ARealRect& Rect() const { return fRect; }

    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    // The outline of the screen rectangle.
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    // Moves the origin, then SetRect, so that the kinds follow.
    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;

    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    // Maps the origin and the ends of the two sides from it; the rectangle
    // stays axis-parallel with the mapped side lengths.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The rectangle Transform would make, whose mapped side lengths may
    // reach beyond the image of the old one.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;

    // The base, then the rectangle as origin and extent.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;

    // The transform of a rectangle as Transform applies it.
    static ARealRect TransformedRect(const ARealRect& rect, const AXformMatrix& matrix);

private:
    ARealRect fRect{0.0, 0.0, 0.0, 0.0};
};
