// The tools' test window on a real display: an SDL window under a private
// Xvfb server, whose screen the tests capture while a gesture runs.  The
// fixture wraps any fixture built on ToolsTest; Reopened lets it set up the
// window again once it is on the display.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ToolsTestSupport.h"
#include "kit/backend/SdlBackend.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/kit/backend/Xvfb.h"
#include "tests/support/NeededTools.h"

namespace tools_test {

template <class Base>
class OnDisplay : public Base {
protected:
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb is not installed: the tools are not tried on a display";
        }
        std::string why;
        ASSERT_TRUE(server.StartDesktop(800, 600, &why)) << why;
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        Base::SetUp();
        // The window again, on the display.
        delete this->window;
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        this->OpenToolWindow();
        Reopened();
    }
    void TearDown() override {
        if (!env) return;  // skipped, or failed before the display came up
        Base::TearDown();  // back to headless: SDL stops
        env.reset();
        server.Stop();
    }
    // The window is open again on the display.
    virtual void Reopened() {}
    // The window's part of the screen.
    kit::CairoSurface Screen() {
        kit::CairoSurface shot;
        std::string why;
        EXPECT_TRUE(kit::testsupport::CaptureScreen(server.Display(), &shot, &why)) << why;
        return kit::testsupport::Crop(shot, WGT_GetBox(this->window->GetKitWindow()));
    }

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

}  // namespace tools_test
