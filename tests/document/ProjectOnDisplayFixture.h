// A new project on a real display: its window on an SDL display under a
// private Xvfb server, whose screen the tests capture.  The binary that uses
// it builds tests/kit/backend/Xvfb.cpp in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/ProgramEntry.h"
#include "kit/backend/SdlBackend.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/kit/backend/Xvfb.h"

namespace projecttest {

class ProjectOnDisplayTest : public NewProjectTest {
protected:
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed: the project is not tried on a display";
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

    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
};

}  // namespace projecttest
