// A "Maps" layer for the tests of picture objects: its own scale manager,
// what it drew as rectangles and what it invalidated, without a window.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"

#include <vector>

namespace picturetest {

class RecordingLayer : public ALayer {
public:
    explicit RecordingLayer(ALayerManager* manager) : ALayer(nullptr, nullptr, {}, "Maps", manager) {
        SetScaleManager(&scale);
    }
    ~RecordingLayer() override { SetScaleManager(nullptr); }

    void DrawRect(const ALocalRect& rect) override { rects.push_back(rect); }
    void InvalidateScreenRect(const ALocalRect& rect) override { invalidated.push_back(rect); }

    // The screen pixel of a real point.
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        RealToScreen(ARealPoint(x, y), p);
        return p;
    }

    AScaleManager scale;
    std::vector<ALocalRect> rects;
    std::vector<ALocalRect> invalidated;
};

}  // namespace picturetest
