// A new project's window on a real display: an SDL window under a private
// Xvfb server, whose screen the tests capture while the pointer drags in
// the drawing area.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/project/ALoomwrightWindow.h"
#include "framework/ProgramEntry.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

namespace projecttest {

class ProjectOnDisplayTest : public NewProjectTest {
protected:
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed: no drag on a display";
        std::string why;
        ASSERT_TRUE(server.Start(800, 600, &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        NewProjectTest::SetUp();
        // The project again, on the display.
        document.reset();
        // The last project's going asked to quit: not in these tests.
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, nullptr);
        document->SetUpNewDocument(0);
        RunStartupFunctions();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        NewProjectTest::TearDown();  // back to headless: SDL stops
        env.reset();
        server.Stop();
    }
    // The window's part of the screen.
    kit::CairoSurface Screen() {
        kit::CairoSurface shot;
        std::string why;
        EXPECT_TRUE(kit::testsupport::CaptureScreen(server.Display(), &shot, &why)) << why;
        return kit::testsupport::Crop(shot, WGT_GetBox(document->GetMainWindow()->GetKitWindow()));
    }
    // The square of 2 half + 1 pixels of the screen around a point of the
    // drawing area.
    kit::Rect BoxAround(kit::Widget* area, ALocalPoint centre, int half) {
        kit::Point origin{};
        WGT_ConvertWgtToAbs(area, origin);
        kit::Point windowOrigin{};
        WGT_ConvertWgtToAbs(document->GetMainWindow()->GetKitWindow(), windowOrigin);
        return kit::Rect{static_cast<std::int16_t>(centre.x - half + origin.x - windowOrigin.x),
                         static_cast<std::int16_t>(centre.y - half + origin.y - windowOrigin.y),
                         static_cast<std::int16_t>(2 * half + 1), static_cast<std::int16_t>(2 * half + 1)};
    }
    // Whether the two screens differ around the point.
    bool DiffersAround(const kit::CairoSurface& a, const kit::CairoSurface& b, kit::Widget* area, ALocalPoint p,
                       int half) {
        const kit::Rect box = BoxAround(area, p, half);
        return kit::testsupport::Crop(a, box).CountDifferences(kit::testsupport::Crop(b, box)) > 0;
    }
    // Presses at `from` in the drawing area, moves past it and on to `to`,
    // holds there and releases; answers the screen while the pointer holds.
    kit::CairoSurface DragOnScreen(kit::Widget* area, ALocalPoint from, ALocalPoint to) {
        using A = tools_test::StepSupplier::Action;
        tools_test::StepSupplier input(area, {{A::Move, from.x + 10, from.y - 10},
                                              {A::Move, to.x, to.y},
                                              {A::Idle},
                                              {A::Idle},
                                              {A::Release, to.x, to.y},
                                              {A::Idle}});
        kit::CairoSurface during;
        input.hookAt = 4;
        input.beforeAction = [&] { during = Screen(); };
        kit::testing::Pointer press;
        press.at = kit::Point{static_cast<std::int16_t>(from.x), static_cast<std::int16_t>(from.y)};
        kit::testing::Press(area, press);
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
        return during;
    }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

}  // namespace projecttest
