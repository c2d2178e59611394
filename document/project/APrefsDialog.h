// The preferences dialog "PreferencesDialogBox" of module "PreferencesMod",
// made on a project: it edits a copy of the project's preferences and puts
// the copy back on OK.
//
// This is the program's plain form of the dialog: its pages of fields come
// with the layer dialogs, which build on this copy.
#pragma once

#include "document/layers/APreferences.h"
#include "framework/ADialogBox.h"

class AMeshDocument;

class APrefsDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "PreferencesMod";
    static constexpr const char* kResourceName = "PreferencesDialogBox";

    explicit APrefsDialog(AMeshDocument* document);

    // The preferences as the user edits them.
    APreferences& Preferences() { return fPreferences; }
    void ApplyValues() override;

private:
    AMeshDocument* fDocument;
    APreferences fPreferences;
};
