// A child of an open dialog by name, and a click on it, for the scripted
// steps that run inside a dialog's modal loop.
#pragma once

#include "framework/ADialogBox.h"
#include "kit/testing/testing.h"
#include "tests/export/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace overlaytest {

inline kit::Widget* DialogChild(const char* dialogName, const char* name) {
    ADialogBox* open = editortest::OpenDialog(dialogName);
    return open != nullptr ? kit::testing::FindChild(open->GetKitWindow(), name) : nullptr;
}

inline void ClickInDialog(const char* dialogName, const char* name) {
    kit::Widget* widget = DialogChild(dialogName, name);
    ASSERT_NE(widget, nullptr) << name;
    kit::testing::Click(widget);
    kit::testing::Drain();
}

}  // namespace overlaytest
