// A circle on a "Maps" layer: centre and radius in real coordinates, drawn
// as the ellipse of its pixel box, hit in a ring around its line, written
// only to picture descriptions.  Saved under "Pccr".
#pragma once

#include "picture/APictRoundObject.h"

class APictCircle : public APictRoundObject {
public:
    APictCircle() = default;
    APictCircle(const ARealPoint& centre, double radius);

    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    std::int32_t KindCode() const override { return kCircleKind; }

    ARealRect GetRealBounds(AView* view) override;
    // The centre moves; the radius becomes the smaller of the mapped
    // distances along x and y.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;

    AStreamTag StreamTag() const override { return AStreamTag("Pccr"); }
};
