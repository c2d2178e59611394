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
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/framework/ToolsTestSupport.h"
#include "tests/kit/backend/Xvfb.h"

namespace projecttest {

class ProjectOnDisplayTest : public ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a drag on a display"; }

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
};

}  // namespace projecttest
