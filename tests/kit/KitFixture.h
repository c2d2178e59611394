// Shared set-up of the kit's object, event and dialog tests: a clean kit with
// the small test resource file open.
#pragma once

#include "kit/core/err.h"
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

}  // namespace kittest
