// Two projects on a real display: when another project's window comes to
// the front, the windows of the project left behind (its layers window)
// leave the screen hidden, not minimised to icons, and come back with it.
// The X server's own view of the window tells the two apart: a hidden
// window is unmapped without the window manager's iconic state (without a
// window manager a minimised one would stay mapped).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "document/project/ALoomwrightWindow.h"
#include "framework/AWindow.h"
#include "kit/objects/win.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/support/Polling.h"

namespace {

constexpr const char* kLayersTitle = "Wells layers";

// What a program of the X tools prints; empty when it cannot run.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) text += buffer.data();
    pclose(pipe);
    return text;
}

bool Mapped(const std::string& title) {
    return Output("xwininfo -name '" + title + "'").find("IsViewable") != std::string::npos;
}

bool Iconic(const std::string& title) {
    return Output("xprop -name '" + title + "' WM_STATE").find("Iconic") != std::string::npos;
}

class OtherProjectUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "hiding the windows of the project left behind"; }
    void SetUp() override {
        if (!kit::testsupport::HaveProgram("xwininfo") || !kit::testsupport::HaveProgram("xprop")) {
            VELMO_SKIP_WITHOUT_TOOL() << "xwininfo or xprop is not installed: " << WhatIsTried()
                                      << " is not tried on a display";
        }
        ProjectUnderXvfb::SetUp();
    }
    void TearDown() override {
        second.reset();
        ProjectUnderXvfb::TearDown();
    }
    static void ToFront(AMeshDocument& project) {
        ALoomwrightWindow* window = project.GetMainWindow();
        window->Show();
        window->BringToFront();
        window->Notify(ALoomwrightWindow::kBroughtToFront);
        kit::testing::Drain();
    }

    std::unique_ptr<AMeshDocument> second;
};

TEST_F(OtherProjectUnderXvfb, TheProjectLeftBehindHidesItsWindowsAndShowsThemAgainWhenBack) {
    AMeshDocument* first = document.get();
    auto* layers = new AWindow(first, nullptr, 0, "LayersMod", "LayersWindow");
    first->AddWindow(layers);
    layers->OpenWindow();
    layers->SetTitle(kLayersTitle, kLayersTitle);
    layers->Show();
    ToFront(*first);
    ASSERT_TRUE(testsupport::PollUntil([] { return Mapped(kLayersTitle); }, kit::testing::Drain))
        << "the layers window never reached the screen";

    second = std::make_unique<AMeshDocument>();
    second->InitDocument(application.get(), nullptr, nullptr);
    second->SetUpNewDocument(0);
    ToFront(*second);
    EXPECT_TRUE(testsupport::PollUntil([] { return !Mapped(kLayersTitle); }, kit::testing::Drain))
        << "the layers window of the project left behind stays on the screen";
    EXPECT_FALSE(Iconic(kLayersTitle)) << "minimised to an icon, not hidden";
    EXPECT_TRUE(WIN_IsOpen(layers->GetKitWindow())) << "hidden windows stay open";

    ToFront(*first);
    EXPECT_TRUE(testsupport::PollUntil([] { return Mapped(kLayersTitle); }, kit::testing::Drain))
        << "the layers window did not come back with its project";
}

}  // namespace
