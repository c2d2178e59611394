// A new project on a real display: its window on an SDL display under a
// private Xvfb server, captured from the screen.  Skipped, with a message,
// where Xvfb is not installed.  With VELMO_TEST_WINDOW_MANAGER=openbox the
// server runs Openbox, as a person's desktop does (CTest runs every such
// test both ways).  The test binary compiles the Xvfb support
// (tests/kit/backend/Xvfb.cpp) once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/project/ALoomwrightWindow.h"
#include "framework/ProgramEntry.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/support/NeededTools.h"

namespace projecttest {

class ProjectUnderXvfb : public NewProjectTest {
protected:
    // What the skipped test would have tried, for the skip message.
    virtual const char* WhatIsTried() const = 0;

    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: " << WhatIsTried() << " is not tried on a display";
        }
        if (kit::testsupport::WindowManagerAsked() && !kit::testsupport::HaveProgram("openbox")) {
            VELMO_SKIP_WITHOUT_TOOL() << "openbox is not installed: " << WhatIsTried()
                                      << " is not tried under a window manager";
        }
        std::string why;
        ASSERT_TRUE(server.StartDesktop(ScreenWidth(), ScreenHeight(), &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        NewProjectTest::SetUp();
        // The project again, on the display.
        document.reset();
        // The last project's going asked to quit: not in this test.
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
    // A screen that holds the whole project window (920 x 700): a window a
    // person may resize is made to fit a smaller one, and would then differ
    // from the pictures the headless tests store.
    virtual int ScreenWidth() const { return 1024; }
    virtual int ScreenHeight() const { return 768; }
    // The whole screen.
    kit::CairoSurface WholeScreen() {
        kit::CairoSurface shot;
        std::string why;
        EXPECT_TRUE(kit::testsupport::CaptureScreen(server.Display(), &shot, &why)) << why;
        return shot;
    }
    // The project window as the screen shows it.
    kit::CairoSurface Screen() {
        return kit::testsupport::Crop(WholeScreen(), WGT_GetBox(document->GetMainWindow()->GetKitWindow()));
    }

    // The square of 2 half + 1 pixels of the window's screen around a point
    // of the drawing area.
    kit::Rect BoxAround(kit::Widget* area, ALocalPoint centre, int half) {
        kit::Point origin{};
        WGT_ConvertWgtToAbs(area, origin);
        kit::Point windowOrigin{};
        WGT_ConvertWgtToAbs(document->GetMainWindow()->GetKitWindow(), windowOrigin);
        return kit::Rect{static_cast<std::int16_t>(centre.x - half + origin.x - windowOrigin.x),
                         static_cast<std::int16_t>(centre.y - half + origin.y - windowOrigin.y),
                         static_cast<std::int16_t>(2 * half + 1), static_cast<std::int16_t>(2 * half + 1)};
    }
    // Whether the two window screens differ around the point.
    bool DiffersAround(const kit::CairoSurface& a, const kit::CairoSurface& b, kit::Widget* area, ALocalPoint p,
                       int half) {
        const kit::Rect box = BoxAround(area, p, half);
        return kit::testsupport::Crop(a, box).CountDifferences(kit::testsupport::Crop(b, box)) > 0;
    }
    // Presses at `from` in the drawing area, moves by `past` (beyond the drag
    // threshold) and on to `to`, holds there and releases; answers the
    // window's screen while the pointer holds.
    kit::CairoSurface DragOnScreen(kit::Widget* area, ALocalPoint from, ALocalPoint to,
                                   kit::Point past = kit::Point{10, -10}) {
        using A = tools_test::StepSupplier::Action;
        tools_test::StepSupplier input(area, {{A::Move, from.x + past.x, from.y + past.y},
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
        ProcessQueue();
        return during;
    }
    // Delivers what the display queued, then runs the program's commands.
    void ProcessQueue() {
        kit::testing::Drain();
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
        kit::testing::Drain();
    }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

}  // namespace projecttest
