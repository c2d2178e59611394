// Shared set-up of the tests of the rulers and the zoom: a scale manager
// with the plain conversions of the scale-manager interface, a layer whose
// content is the scale manager's drawing, a project document that answers
// them, and the small project window of tests/data/framework/Zoom.dat open.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "framework/ACommand.h"
#include "framework/ALayerBase.h"
#include "framework/ARulerBase.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AScroller.h"
#include "framework/ASOverView.h"
#include "geometry/ARealRect.h"
#include "kit/core/time.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sover.h"
#include "kit/widgets/sarea.h"
#include "tests/framework/WindowsTestSupport.h"

namespace scroll_test {

// The command that the rulers' double click asks for (1111), recorded.
class PrintAreaDialogCommand : public ACommand {
public:
    explicit PrintAreaDialogCommand(ACommandHandler* document) { InitCommand(1111, document, false, false, nullptr); }
};

// Real units per content pixel at zoom 1 along x and y (y grows upwards
// when yUp), no offset: pixel p shows the real point p x scale.
class TestScaleManager : public AScaleManagerBase {
public:
    // Holds two snapshots for undo: slot 0 is taken on construction, before the change, and slot 1
    // when the change is undone. Reapply therefore needs an earlier Restore; until then slot 1
    // still has its initial zoom of 1.0.
    struct State : AScaleManagerStateInfoBase {
        TestScaleManager* manager;
        AScroller* scroller;
        double zoom[2] = {1.0, 1.0};
        ALocalPoint centre[2];
        State(TestScaleManager* m, AScroller* s) : manager(m), scroller(s) { Take(0); }
        void Take(int i) {
            zoom[i] = manager->zoom;
            if (scroller != nullptr) scroller->GetViewCenter(centre[i]);
        }
        // The zoom is put back before the scroll position, because the stored centre is a pixel
        // position that belongs to that zoom.
        void Apply(int i) {
            manager->zoom = zoom[i];
            if (scroller != nullptr) scroller->SetScrollArea(&centre[i], 1);
            manager->Changed(5800);
        }
        // The present state is saved first, or applying slot 0 would overwrite what Reapply has to
        // bring back.
        void Restore() override {
            Take(1);
            Apply(0);
        }
        void Reapply() override { Apply(1); }
    };

    // Real units per pixel at the current zoom: with unitX 1 and zoom 2 one pixel covers 0.5
    // units.
    double ScaleX() const { return unitX / zoom; }
    // Negative when yUp, so real y falls as the pixel row rises; the rectangle conversions have to
    // allow for corners that swap.
    double ScaleY() const { return (yUp ? -unitY : unitY) / zoom; }

    double GetScale() override { return zoom; }
    // The zoom at which the longer side of the drawing covers 32766 pixels: 32766 * 1 / 1000 =
    // 32.766 for the default drawing.
    double GetMaxScale() override { return 32766.0 * unitX / std::max(drawing.width, drawing.height); }
    // Zooms around the given real point, or around the middle of the view when centre is null.
    // Without a scroller just the zoom changes and the change is announced.
    void ZoomTo(double scale, AScroller* scroller, const ARealPoint* centre) override {
        ARealPoint fixed;
        if (scroller != nullptr && centre == nullptr) {
            ALocalPoint c;
            scroller->GetViewCenter(c);
            // The middle must be turned into real units while the old zoom still holds. Pixel 100
            // at zoom 1 is real 100; after zooming to 2 that point lies at pixel 200, which is
            // where the view is then centred.
            PixelToReal(c, fixed);
        }
        // Capped above but not below, and the scales divide by zoom, so callers pass a scale
        // greater than zero.
        zoom = std::min(scale, GetMaxScale());
        if (scroller != nullptr) {
            ALocalPoint pixel;
            RealToPixel(centre != nullptr ? *centre : fixed, pixel);
            scroller->SetScrollArea(&pixel, 1);
            scroller->InvalidateContent();
        }
        Changed(5800);
    }
    double GetXYRatio() override { return 1.0; }
    // The offset is in pixels and is added before scaling: with offsetX 10 and zoom 2, pixel 30
    // becomes (30 + 10) * 0.5 = 20.
    void PixelToReal(const ALocalPoint& p, ARealPoint& r) override {
        r = ARealPoint{(p.x + offsetX) * ScaleX(), (p.y + offsetY) * ScaleY()};
    }
    // The inverse of PixelToReal. Adding 0.5 before truncating rounds to the nearest pixel for
    // results from zero up: real 20 at zoom 2 with offsetX 10 gives 40 - 10 + 0.5 = 30.5, so pixel
    // 30.
    void RealToPixel(const ARealPoint& r, ALocalPoint& p) override {
        p = ALocalPoint{HeldScreenCoordinate(std::trunc(r.x / ScaleX() - offsetX + 0.5)),
                        HeldScreenCoordinate(std::trunc(r.y / ScaleY() - offsetY + 0.5))};
    }
    // A distance between two points, so the offset plays no part. With yUp a positive pixel height
    // gives a negative real one.
    void PixelDeltaToReal(const ALocalPoint& d, ARealPoint& r) override {
        r = ARealPoint{d.x * ScaleX(), d.y * ScaleY()};
    }
    // Both corners are converted and then put in order, since with yUp the lower pixel corner has
    // the smaller real y.
    void PixelRectToReal(const ALocalRect& p, ARealRect& r) override {
        ARealPoint a, b;
        PixelToReal(ALocalPoint{p.x, p.y}, a);
        PixelToReal(ALocalPoint{p.x + p.width, p.y + p.height}, b);
        r = ARealRect::ARealRectNormalized(a, b);
    }
    void RealRectToPixel(const ARealRect& r, ALocalRect& p) override {
        ALocalPoint a, b;
        RealToPixel(r.Origin(), a);
        RealToPixel(r.Corner(), b);
        // The min and abs cope with corners swapped by yUp. The added 1 counts both end pixels:
        // corners at 100 and 300 give a width of 201.
        p = ALocalRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1};
    }
    double PixelsPerUnit(int axis) override {
        // Axis 1 and -1 mean y, and other values mean x. The absolute value removes the sign that
        // ScaleY has when yUp.
        return axis == 1 || axis == -1 ? std::fabs(1.0 / ScaleY()) : std::fabs(1.0 / ScaleX());
    }
    std::string UnitName() override { return "m"; }

    ARealRect GetPrintArea() const override { return printArea; }
    // Sends one notice before the area changes and another after it, so a listener can see both
    // the old and the new area.
    void SetPrintArea(const ARealRect& area, AScroller* scroller) override {
        Changed(5840);
        printArea = area;
        // Clips the request to the bounds: with the default ones, a right edge at 1100 comes back
        // to 999.
        printArea.IntersectWith(bounds);
        if (scroller != nullptr) scroller->InvalidateRulerParts();
        Changed(5830);
    }
    ARealRect GetPrintAreaBounds() override { return bounds; }
    ARealPoint GetPrintAreaTolerance() override { return tolerance; }
    std::int16_t GetMinPrintAreaSpan() override { return span; }
    double PrintAreaLeft(const ARealRect& r) override { return r.x; }
    double PrintAreaRight(const ARealRect& r) override { return r.x + r.width; }
    // With yUp the top is the edge with the larger y: for y 100 and height 299 it is 399,
    // otherwise 100.
    double PrintAreaTop(const ARealRect& r) override { return yUp ? r.y + r.height : r.y; }
    double PrintAreaBottom(const ARealRect& r) override { return yUp ? r.y : r.y + r.height; }
    void MovePrintAreaLeft(ARealRect& r, double v) override {
        // The width is adjusted while r.x still has its old value, which keeps the right edge in
        // place. Moving left from 100 to 150 turns width 199 into 149, and the right edge stays at
        // 299.
        r.width += r.x - v;
        r.x = v;
    }
    void MovePrintAreaRight(ARealRect& r, double v) override { r.width = v - r.x; }
    // The bottom edge stays fixed. With yUp r.y is the bottom, so the height alone changes;
    // otherwise r.y is the top and moves with the edge.
    void MovePrintAreaTop(ARealRect& r, double v) override {
        if (yUp) {
            r.height = v - r.y;
        } else {
            r.height += r.y - v;
            r.y = v;
        }
    }
    // Mirrors MovePrintAreaTop with the top edge fixed. With yUp, y 100 and height 299, moving the
    // bottom to 150 gives height 249 and leaves the top at 399.
    void MovePrintAreaBottom(ARealRect& r, double v) override {
        if (yUp) {
            r.height += r.y - v;
            r.y = v;
        } else {
            r.height = v - r.y;
        }
    }
    // Records the zoom and view centre at the moment of the call, so it has to be made before the
    // change that is to be undone.
    std::unique_ptr<AScaleManagerStateInfoBase> NewStateInfo(AScroller* scroller) override {
        return std::make_unique<State>(this, scroller);
    }
    ACommand* NewPrintAreaDialogCommand(ACommandHandler* document) override {
        return new PrintAreaDialogCommand(document);
    }

    double zoom = 1.0;
    double unitX = 1.0;
    double unitY = 1.0;
    bool yUp = false;
    // Offsets count pixels, not real units, so the same offset is a shorter real distance at a
    // higher zoom.
    double offsetX = 0.0;
    double offsetY = 0.0;
    ARealRect drawing{0, 0, 1000, 800};
    ARealRect bounds{0, 0, 999, 799};
    ARealRect printArea{100, 100, 199, 299};
    ARealPoint tolerance{4, 4};
    std::int16_t span = 10;
};

// A layer that shows the scale manager's drawing: its frame, its
// diagonals and a rectangle, and the frame again in the overview.
class TestLayer : public ALayerBase {
public:
    explicit TestLayer(TestScaleManager* manager) : manager_(manager) {}
    int TakesMouseInput() override { return 1; }
    AToolManager* GetToolManager() override { return toolManager; }
    void Draw(const ALocalRect&) override {
        kit::Widget* port = GetPort();
        DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetPen(port, PEN_Solid());
        ALocalRect frame, box;
        manager_->RealRectToPixel(manager_->drawing, frame);
        manager_->RealRectToPixel(ARealRect{100, 100, 200, 150}, box);
        // RealRectToPixel counts both end pixels, so one is taken off each size to get back the
        // distance between the corners.
        DrawRect(ALocalRect{frame.x, frame.y, frame.width - 1, frame.height - 1});
        DrawLine(ALocalPoint{frame.x, frame.y}, ALocalPoint{frame.x + frame.width - 1, frame.y + frame.height - 1});
        DrawRect(ALocalRect{box.x, box.y, box.width - 1, box.height - 1});
    }
    void DrawOverview() override {
        AView* overview = GetScrollerCompanion();
        kit::Widget* port = overview != nullptr ? overview->GetPort() : nullptr;
        // Nothing is drawn when the scroller has no overview or the overview has no port.
        if (port == nullptr) return;
        ALocalRect box;
        manager_->RealRectToPixel(ARealRect{100, 100, 200, 150}, box);
        // Both corners are converted to the overview's own points and the size is taken from their
        // difference, because content pixels and overview points are different measures.
        const kit::Point a = SOVER_Point32ToPoint(port, box.x, box.y);
        const kit::Point b = SOVER_Point32ToPoint(port, box.x + box.width, box.y + box.height);
        DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_Rect(port, kit::Rect{a.x, a.y, static_cast<std::int16_t>(b.x - a.x), static_cast<std::int16_t>(b.y - a.y)});
    }
    AScaleManagerBase* GetScaleManager() override { return manager_; }
    void PixelToReal(const ALocalPoint& p, ARealPoint& r) override { manager_->PixelToReal(p, r); }
    void RealToPixel(const ARealPoint& r, ALocalPoint& p) override { manager_->RealToPixel(r, p); }
    void RealRectToPixel(const ARealRect& r, ALocalRect& p) override { manager_->RealRectToPixel(r, p); }
    void ToScreenRect(ALocalPoint& out, const ALocalPoint& pixel, const ALocalPoint&, double) override { out = pixel; }
    // Answers the whole drawing in pixels, wherever the view is scrolled.
    void GetVisibleRect(ALocalRect& rect) override { manager_->RealRectToPixel(manager_->drawing, rect); }
    // Counts the requests instead of repainting, so a test can check how often a refresh was asked
    // for.
    void RefreshWindow() override { ++refreshed; }
    int refreshed = 0;
    AToolManager* toolManager = nullptr;

private:
    TestScaleManager* manager_;
};

// Answers the pointers that the fixture fills in during SetUp; they are null until then, and the
// document does not delete them. One layer serves as both root and current layer.
class ZoomDocument : public windows_test::RecordingDocument {
public:
    AScroller* GetDrawingScroller() override { return scroller; }
    AScaleManagerBase* GetScaleManager() override { return manager; }
    ALayerBase* GetRootLayer() override { return root; }
    ALayerBase* GetCurrentLayer() override { return root; }
    AScroller* scroller = nullptr;
    TestScaleManager* manager = nullptr;
    ALayerBase* root = nullptr;
};

// Opens the window and ties the scroller, overview, rulers, layer and document to one scale
// manager, so a zoom made through any of them works on the same numbers.
class ScrollTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The clock is set by hand, so timing such as that of double clicks does not depend on the
        // speed of the machine.
        kit::clock::UseManual(1000);
        kit::res::OpenLibrary("ZoomTest", windows_test::DataPath("Zoom.dat"));
        document = new ZoomDocument;
        document->manager = &manager;
        window = new AWindow(document, nullptr, 0, "ZoomTestMod", "wZoom");
        window->OpenWindow();
        scroller = dynamic_cast<AScroller*>(window->FindChild("A*Scroller"));
        // A failed assertion leaves SetUp early, but GoogleTest still runs TearDown; window and
        // document are already set by then and can be deleted.
        ASSERT_NE(scroller, nullptr);
        document->scroller = scroller;
        auto* overview = dynamic_cast<ASOverView*>(window->FindChild("A*SOver"));
        ASSERT_NE(overview, nullptr);
        overview->SetScroller(scroller);
        for (ARulerBase* ruler : {scroller->GetHorizontalRuler(), scroller->GetVerticalRuler()}) {
            ASSERT_NE(ruler, nullptr);
            ruler->SetScaleManager(&manager);
        }
        layer = new TestLayer(&manager);
        // At the content part's corner, as the program places its root layer.
        ALocalPoint corner;
        scroller->GetContentPartOrigin(corner);
        layer->InitView(document, scroller, corner);
        // The document learns of the layer before the window is shown, so anything that asks for
        // the root layer while showing finds it.
        document->root = layer;
        window->Show();
        area = scroller->GetScrollArea();
        scroller->SetScrollArea(nullptr, 1);
        kit::testing::Drain();
    }
    // Events still waiting are deleted first, while the window and document they may refer to
    // exist. The window goes before the document it was built with.
    void TearDown() override {
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        delete window;
        delete document;
        WindowsTest::TearDown();
    }
    // The command waiting in the queue, taken out (the caller owns it).
    template <class C>
    std::unique_ptr<C> Posted() {
        if (application->QueueIsEmpty()) return nullptr;
        AEvent* event = application->NextEvent();
        auto* command = dynamic_cast<C*>(event);
        // Just the first event is looked at. One of another type is deleted and null is returned,
        // so a test must take commands in the order they were posted.
        if (command == nullptr) delete event;
        return std::unique_ptr<C>(command);
    }
    static kit::testing::Pointer At(int x, int y, int mods = 0) {
        kit::testing::Pointer p;
        // Kit points hold 16-bit coordinates, so x and y must lie within -32768 to 32767.
        p.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        p.mods = mods;
        return p;
    }

    // A plain member that the document, rulers and layer point to; it outlives them because
    // TearDown deletes the window and document before the fixture's members are destroyed.
    TestScaleManager manager;
    ZoomDocument* document = nullptr;
    AWindow* window = nullptr;
    AScroller* scroller = nullptr;
    kit::Widget* area = nullptr;
    TestLayer* layer = nullptr;
};

}  // namespace scroll_test
