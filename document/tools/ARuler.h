// The rulers of a scrolled drawing area: a horizontal one in the margin
// above the drawing and a vertical one in the margin to its left.  A ruler
// shows the real coordinates of the visible part with labelled major ticks
// and unlabelled minor ticks, at a step that keeps the labels about 100
// pixels apart whatever the zoom, and the two print-area edges along its
// axis as filled triangles.  A press near an edge drags the edge; a double
// click opens the print-area dialog.  The real coordinates come from the
// project's scale manager.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ARulerBase.h"

class AScroller;

// The distance between labelled ticks (pixels) asked of ComputeRulerStep.
inline constexpr int kRulerSpacing = 70;

// A step of 1, 2 or 5 times a power of ten (in real units) whose length at
// pixelsPerUnit comes nearest to 1.43 times the spacing, and the number of
// minor intervals in it (subdivisions); -1.0, leaving subdivisions, when no
// step is found (pixelsPerUnit not a positive number).
double ComputeRulerStep(double spacing, double pixelsPerUnit, std::int32_t& subdivisions);

// The first major tick drawn for a ruler whose shown range starts at s.
double FirstRulerTick(double start, double step);

// The text of a tick's label ("%-15.7g" without its trailing blanks).
std::string RulerLabel(double value);

class ARuler : public ARulerBase {
public:
    // Size of the box of a label character, and the distance between boxes.
    static constexpr int kLabelBox = 8;
    static constexpr int kLabelAdvance = 6;
    // Tick lengths.
    static constexpr int kMajorTick = 3;
    static constexpr int kMinorTick = 2;

    ARuler(std::int32_t orientation, AScroller* scroller) : ARulerBase(orientation, scroller) {}

    void Draw(const kit::Rect& part, ALocalPoint contentOrigin) override;
    void DrawPrintAreaMarkers(const kit::Rect& part, ALocalPoint contentOrigin) override;
    void DrawHorizontalTick(const kit::Rect& part, ALocalPoint contentOrigin, double value, std::int32_t length,
                            int noLabel) override;
    void DrawVerticalTick(const kit::Rect& part, ALocalPoint contentOrigin, double value, std::int32_t length,
                          int noLabel) override;
    // Posts a print-area tracker when the press grabbed an edge.
    void MouseDown(kit::Point point) override;
    // Posts the print-area dialog command to the scroller's next handler.
    void DoubleClick(kit::Point point) override;

    bool IsHorizontal() { return GetOrientation() == 0; }

    // Fills the two tables of label icons from module "Zoom" (a start-up
    // function; drawing fills them too when it has not run).
    static void LoadLabelIcons();
};
