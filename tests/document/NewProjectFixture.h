// A new project with its default layers and managers, headless, for the
// tests that need a whole project document.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AScaleManager.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "tests/framework/WindowsTestSupport.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace projecttest {

// The drawing area's own coordinates of a real point of the layer.
inline ALocalPoint PortPointOf(ALayer& layer, double x, double y) {
    ALocalPoint p;
    layer.RealToScreen(ARealPoint(x, y), p);
    kit::Rect port;
    layer.LocalRectToPort(ALocalRect{p.x, p.y, 1, 1}, port);
    return ALocalPoint{port.x, port.y};
}

// A box of a widget (in the widget's coordinates) in the pixels of the
// project's window as its capture holds them: from the frame's corner, its
// menu bar included.
inline kit::Rect WindowBox(AMeshDocument& document, kit::Widget* widget, kit::Rect box) {
    kit::Point at{};
    WGT_ConvertWgtToAbs(widget, at);
    const kit::Rect frame = WIN_QueryAbsFrame(document.GetMainWindow()->GetKitWindow());
    box.x = static_cast<std::int16_t>(box.x + at.x - frame.x);
    box.y = static_cast<std::int16_t>(box.y + at.y - frame.y);
    return box;
}

// The window pixel of a real point of the layer.
inline kit::Point WindowPixel(AMeshDocument& document, ALayer& layer, double x, double y) {
    const ALocalPoint port = PortPointOf(layer, x, y);
    const kit::Rect box = WindowBox(document, layer.GetPort(),
                                    kit::Rect{static_cast<std::int16_t>(port.x), static_cast<std::int16_t>(port.y), 1, 1});
    return kit::Point{box.x, box.y};
}

class NewProjectTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
    }
    void TearDown() override {
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        WindowsTest::TearDown();
    }

    std::unique_ptr<AMeshDocument> document;
};

// Shows the project's window with `layer` current and visible over a
// drawing area of 14 x 12, and compares it with the stored picture at
// `relative` below the tests' data folder.
inline void ExpectWindowLikeStored(AMeshDocument& document, ALayer* layer, const std::string& relative) {
    ALayerManager* manager = document.GetLayerManager();
    manager->SetCurrentLayer(layer);
    layer->SetVisible(1);
    static_cast<AScaleManager*>(document.GetScaleManager())->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0));
    ALoomwrightWindow* window = document.GetMainWindow();
    window->Show();
    manager->InvalidateDrawing();
    kit::testing::Drain();
    const std::string shot = testing::TempDir() + "project-window.png";
    kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, relative);
}

}  // namespace projecttest
