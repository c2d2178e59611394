// Shared set-up of the view, wrapper and drawing-resource tests: the
// resource file of tests/data/framework and a clean kit around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/support/TestData.h"

namespace views_test {

inline constexpr const char* kModule = "ViewsTestMod";

inline std::string DataPath(const std::string& name) { return testsupport::DataPath("framework/" + name); }

// Opens the test resource file before each test and leaves the kit clean
// after it.  Tests delete their wrappers before TearDown, since the kit
// frees its windows there.
class KitTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibrary("ViewsTest", DataPath("Views.dat"));
    }
    void TearDown() override {
        kit::testing::Reset();
        kit::res::CloseLibrary("ViewsTest");
        ERR_Clear();
    }
};

}  // namespace views_test
