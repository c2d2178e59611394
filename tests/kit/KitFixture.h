// Shared set-up of the kit's object, event and dialog tests: a clean kit with
// the small test resource file open.
#pragma once

#include "kit/core/err.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kittest {

class KitTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibrary("Test", std::string(VELMO_SOURCE_DIR) + "/tests/data/kit/objects.dat");
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseAllLibraries();
        ERR_Clear();
    }
};

// The test dialog "dTest" of the test resource file, open as a modeless
// window and drawn once, with nothing recorded yet.
class ShownDialogTest : public KitTest {
protected:
    void SetUp() override;
    kit::Window* dlg = nullptr;
};

// A pointer position in the widget's coordinates.
inline kit::testing::Pointer At(int x, int y) {
    kit::testing::Pointer p;
    p.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return p;
}

// Notifications seen by RecordingProc, as "resName:code".
inline std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}

// A notification procedure that records what it is told and then runs the
// default handling.
inline std::intptr_t RecordingProc(kit::Object* object, int code) {
    Seen().push_back(object->resName + ":" + std::to_string(code));
    return object->DefaultNotify(code);
}

inline void ShownDialogTest::SetUp() {
    KitTest::SetUp();
    dlg = WIN_Load("TestMod", "dTest");
    WIN_SetMode(dlg, 0);
    WIN_Show(dlg);
    kit::testing::Drain();  // the first update
    Seen().clear();
}

}  // namespace kittest
