// A circle on a "Maps" layer: centre and radius in real coordinates, drawn
// as the ellipse of its pixel box, hit in a ring around its line, written
// only to picture descriptions.  Saved under "Pccr".
#pragma once

#include "picture/APictObject.h"

class APictCircle : public APictObject {
public:
    APictCircle() = default;
    APictCircle(const ARealPoint& centre, double radius);

    virtual void SetCenter(double x, double y) { fCentre = ARealPoint(x, y); }
    virtual void SetRadius(double radius) { fRadius = radius; }
    const ARealPoint& Center() const { return fCentre; }
    double Radius() const { return fRadius; }

    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    using APictObject::MoveBy;
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    // Descriptions only.
    bool CanExport(std::int32_t form, std::int32_t) override { return form == kDescription; }
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    std::int32_t KindCode() override { return kCircleKind; }

    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    ARealRect GetRealBounds(AView* view) override;
    // The centre moves; the radius becomes the smaller of the mapped
    // distances along x and y.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("Pccr"); }

private:
    ARealPoint fCentre;
    double fRadius = 0.0;
};
