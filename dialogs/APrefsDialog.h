// The preferences dialog "PreferencesDialogBox" of module "PreferencesMod"
// (command 615): its pages, chosen with the icon list, edit a working copy
// of the project's preferences, which goes back into the project on OK.
// Angles show in degrees and are kept in radians; the arc segment angle of
// contour copying must lie between 1 and 30 degrees, the smoothing count is
// at least 2 and the maximum edge growth lies between 0 and 10.
#pragma once

#include "document/layers/APreferences.h"
#include "framework/ADialogBox.h"

class AMeshDocument;

class APrefsDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "PreferencesMod";
    static constexpr const char* kResourceName = "PreferencesDialogBox";
    static constexpr const char* kArcAngleMessage = "Arc segment angle must be in the range 1..30";

    APrefsDialog(AMeshDocument* document, const std::string& module = kModule,
                 const std::string& resourceName = kResourceName);

    // The window, with the two grid rules made exclusive.
    void OpenWindow() override;
    // The project's preferences again, shown in the controls.
    void RestoreValues() override;
    // The controls into the working copy, the copy into the project; the
    // mesh layers redraw when the diagonals option changed.
    void ApplyValues() override;

    // The working copy.
    APreferences& Preferences() { return fPreferences; }
    void FillControls();
    void ReadControls();

    // An arc segment angle (radians) outside 1 to 30 degrees folded into
    // that range as the dialog stores it.
    static double FoldArcAngle(double radians);
    static bool ArcAngleInRange(double radians);

    // One grid rule lit puts the other out; both may be out.
    virtual void GridRuleClicked(AOIWidget* button, std::intptr_t value);

private:
    // Every layer of the project hears that the preferences changed (the
    // meshes draw their elements anew).
    void TellLayersOfPreferences();

    AMeshDocument* fDocument;
    APreferences fPreferences;
};
