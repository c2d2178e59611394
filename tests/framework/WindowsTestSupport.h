// Shared set-up of the tests of windows, dialog boxes, alerts and the
// progress dialog: the program's resource file and the test windows of
// tests/data/framework/Windows.dat open, a test application (for the menu
// manager and the command queue), a hand-driven clock, and the global flags
// of commands and progress dialogs cleared around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "framework/ACommandHandler.h"
#include "framework/ADocument.h"
#include "framework/AWindow.h"
#include "kit/objects/Backend.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/support/TestData.h"

namespace windows_test {

inline constexpr const char* kModule = "WindowsTestMod";

inline std::string DataPath(const std::string& name) { return testsupport::DataPath("framework/" + name); }

// Pointer input at a point of a widget, with modifiers.
inline kit::testing::Pointer PointerAt(int x, int y, int mods = 0) {
    kit::testing::Pointer p;
    p.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    p.mods = mods;
    return p;
}

// A headless screen of a chosen size.
class SizedScreen : public kit::HeadlessBackend {
public:
    SizedScreen(int width, int height) : size_{static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)} {}
    kit::Point ScreenSize() const override { return size_; }

private:
    kit::Point size_;
};

inline void ClearCommandFlags() {
    gCommandRunning = 0;
    gBreakAllowed = 0;
    gAbortRequested = 0;
}

class WindowsTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        ClearCommandFlags();
        kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
        kit::res::OpenLibrary("WindowsTest", DataPath("Windows.dat"));
        application = std::make_unique<velmo_test::TestApplication>();
    }
    void TearDown() override {
        application.reset();
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ClearCommandFlags();
        ERR_Clear();
    }

    // The kit widget of a window's child.
    static kit::Widget* Kit(AWindow* window, const std::string& name) {
        AOIWidget* child = window->FindChild(name);
        return child != nullptr ? child->GetKitWidget() : nullptr;
    }

    // What a button does when the user clicks it: it tells its window.
    static int Click(AWindow* window, const std::string& name) {
        AOIWidget* child = window->FindChild(name);
        return child != nullptr ? child->ChildNotify(name, child, 150, AOIWidget::kChildClick) : -1;
    }

    std::unique_ptr<velmo_test::TestApplication> application;
};

// A document that records the keys and closings that reach it.
class RecordingDocument : public ADocument {
public:
    explicit RecordingDocument(std::string name = {}) { fName = std::move(name); }
    int IsForFile(AFile*) override { return 0; }
    void SetUpNewDocument(int) override {}
    void Open(int) override {}
    void ShowWindows(int) override {}
    void BringToFront() override {}
    std::string MakeDefaultName() override { return "untitled"; }
    void Rename(const std::string& name) override { fName = name; }
    void CloseAndDelete(AWindow* window, int argument) override {
        log.push_back("close and delete");
        if (refuseClose) {
            kit::PendingError() = kit::ErrorRecord{0, -998, 0, {}};
            ERR_FailSilent();
        }
        for (int i = CountWindows() - 1; i >= 0; --i) GetWindowAt(i)->Close(GetWindowAt(i) == window ? argument : 0);
    }
    int DoKeyCommand(int character, int keyCode, int modifiers) override {
        log.push_back("key " + std::to_string(character) + " " + std::to_string(keyCode) + " " +
                      std::to_string(modifiers));
        return ADocument::DoKeyCommand(character, keyCode, modifiers);
    }

    std::vector<std::string> log;
    bool refuseClose = false;
};

}  // namespace windows_test
