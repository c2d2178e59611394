// Shared set-up of the tests of list boxes, combo boxes, fields and icon
// lists: the windows test set-up plus the dialog "dLists" of Lists.dat.
#pragma once

#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/ADialogBox.h"
#include "kit/testing/testing.h"

namespace lists_test {

inline constexpr const char* kModule = "ListsTestMod";

// A dialog whose validation reads what the user left in it.
class ListsDialog : public ADialogBox {
public:
    ListsDialog() : ADialogBox(nullptr, 0, kModule, "dLists") {}
    int ValidateValues() override {
        GetListStrings("Names", seen, 0);
        return 1;
    }
    int ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value, int kindMask) override {
        notices.push_back(childName + " " + std::to_string(value));
        return ADialogBox::ChildNotify(childName, child, value, kindMask);
    }
    std::vector<std::string> seen;
    std::vector<std::string> notices;
};

// Opens "dLists" (the windows test set-up has opened its libraries).
inline ListsDialog* OpenListsDialog() {
    kit::res::OpenLibrary("ListsTest", windows_test::DataPath("Lists.dat"));
    auto* dialog = new ListsDialog();
    dialog->OpenWindow();
    dialog->Show();
    kit::testing::Drain();
    return dialog;
}

inline void CloseListsDialog(ListsDialog*& dialog) {
    if (dialog != nullptr) dialog->Close(0);
    dialog = nullptr;
    kit::testing::Drain();
}

class ListsTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        dialog = OpenListsDialog();
    }
    void TearDown() override {
        CloseListsDialog(dialog);
        WindowsTest::TearDown();
    }
    template <class W>
    W* Child(const std::string& name) {
        return dynamic_cast<W*>(dialog->FindChild(name));
    }
    kit::Widget* KitChild(const std::string& name) { return Kit(dialog, name); }

    ListsDialog* dialog = nullptr;
};

}  // namespace lists_test
