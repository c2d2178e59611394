// A new project on a real display: its window on an SDL display under a
// private Xvfb server, captured from the screen.  Skipped, with a message,
// where Xvfb is not installed.  The test binary compiles the Xvfb support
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
        std::string why;
        ASSERT_TRUE(server.Start(ScreenWidth(), ScreenHeight(), &why)) << why;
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
    virtual int ScreenWidth() const { return 800; }
    virtual int ScreenHeight() const { return 600; }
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

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

}  // namespace projecttest
