// A circular arc on a "Maps" layer: centre, radius and the angles it runs
// counter-clockwise between, in degrees from the positive x axis (through 0
// when the start is not below the end).  Drawn as an elliptical arc in
// pixels with its angles turned to the layer's axis directions (an open
// line), hit in the
// ring around its line within its angles, written only to picture
// descriptions.  Saved under "Pcar".
#pragma once

#include "picture/APictRoundObject.h"

#include <vector>

class APictArc : public APictRoundObject {
public:
    APictArc() = default;
    APictArc(const ARealPoint& centre, double radius, double startAngle, double endAngle);

    virtual void SetStartAngle(double angle) { fStart = angle; }
    virtual void SetEndAngle(double angle) { fEnd = angle; }
    double StartAngle() const { return fStart; }
    double EndAngle() const { return fEnd; }

    // Whether the arc covers the direction (degrees in [0, 360)); an arc
    // whose start equals its end is a full turn.
    bool Covers(double angle) const;
    // The angles the kit draws on a layer of these axis direction codes.
    static void KitAngles(double start, double end, std::int32_t horizontal, std::int32_t vertical,
                          double& kitStart, double& kitEnd);

    // The pixels of the arc's line from start to end (kit degrees,
    // counter-clockwise on screen) around the box of the size; a full turn
    // when they are equal.
    static std::vector<ALocalPoint> ArcPoints(const ALocalPoint& centre, std::int32_t width, std::int32_t height,
                                              double start, double end);

    bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance) override;
    using APictObject::Draw;
    void Draw(ALayer* layer, std::int32_t noHandles) override;
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    std::int32_t KindCode() const override { return kArcKind; }

    // The end points, grown to the circle's extreme in each direction the
    // arc covers; a full turn gives the whole circle.
    ARealRect GetRealBounds(AView* view) override;
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;

    // The centre and radius, then the start and end angles.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("Pcar"); }

private:
    double fStart = 0.0;
    double fEnd = 0.0;
};
