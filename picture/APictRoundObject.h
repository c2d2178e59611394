// What arcs and circles share: a centre and a radius in real coordinates
// (the same fields, setters and stream layout), moving by the centre, the
// pixel box of the circle on a layer, and the ring hit test around the
// circle line.  Both are written only to picture descriptions.
#pragma once

#include "picture/APictObject.h"

class APictRoundObject : public APictObject {
public:
    APictRoundObject() = default;
    APictRoundObject(const ARealPoint& centre, double radius) : fCentre(centre), fRadius(radius) {}

    virtual void SetCenter(double x, double y) { fCentre = ARealPoint(x, y); }
    virtual void SetRadius(double radius) { fRadius = radius; }
    const ARealPoint& Center() const { return fCentre; }
    double Radius() const { return fRadius; }

    // Whether the point lies in the ring of half-widths tolerance.x and
    // tolerance.y around the circle: inside the outer ellipse and, unless the
    // radius is smaller than the tolerance, outside the inner one.
    static bool InRing(const ARealPoint& centre, double radius, const ARealPoint& point,
                       const ARealPoint& tolerance);

    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    bool CanExport(std::int32_t form, std::int32_t) override { return form == kDescription; }
    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    // The centre and the radius, which a transform changes.
    std::function<void()> KeepShape(int selectedOnly) override;
    // The radius is derived from mapped points: the transform is tried.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;

    // The base, then the centre and the radius.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;

protected:
    // The centre's pixel moved by the offset and the circle's box size in
    // pixels (twice the radius converted along each axis); false when
    // nothing is drawn (no layer, radius 0).
    bool PixelCircle(AView* view, ALocalPoint offset, ALayer*& layer, ALocalPoint& pixel, std::int32_t& width,
                     std::int32_t& height);
    // The mapped centre, and the radius as the smaller of the mapped
    // distances along x and y.
    void TransformCentreAndRadius(const AXformMatrix& matrix);
    // "Radius: " and "Center:{ x: ..." lines of a description.
    void WriteRadiusAndCentre(std::ostream& out);

private:
    ARealPoint fCentre;
    double fRadius = 0.0;
};
