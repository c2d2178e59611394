// The children of an open dialog of the picture tests, found and clicked by
// name from inside the dialog's modal run (editortest::Steps).
#pragma once

#include <gtest/gtest.h>

#include "kit/testing/testing.h"
#include "tests/export/EditorTestSupport.h"

namespace picturetest {

inline kit::Widget* DialogChild(const char* dialog, const char* name) {
    ADialogBox* open = editortest::OpenDialog(dialog);
    return open != nullptr ? kit::testing::FindChild(open->GetKitWindow(), name) : nullptr;
}

inline void ClickInDialog(const char* dialog, const char* name) {
    kit::Widget* widget = DialogChild(dialog, name);
    ASSERT_NE(widget, nullptr) << name;
    kit::testing::Click(widget);
    kit::testing::Drain();
}

}  // namespace picturetest
