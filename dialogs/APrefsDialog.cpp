/*
 * Edits a copy of the project's preferences and writes it back only when applied. RestoreValues
 * takes a new copy from the document and fills the controls from it; ApplyValues reads the
 * controls into the copy, corrects some values, stores it and, if the diagonal setting changed,
 * tells the layers. Angles are kept in radians but shown in degrees, so both directions convert.
 */
#include "dialogs/APrefsDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/Alerts.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 30 degrees and a little, as the check has always compared.
constexpr double kMostArcAngle = 0.523598950131224;
constexpr double kLeastArcAngle = kRadiansPerDegree;
constexpr std::int32_t kArcDegreesSpan = 30;
constexpr std::int32_t kLeastSmoothing = 2;
constexpr std::int32_t kLeastEdgeGrowth = 0;
constexpr std::int32_t kMostEdgeGrowth = 10;
constexpr std::int32_t kDefaultEdgeGrowth = 5;
// The grid generator's rule for cells partly outside the domain.
constexpr std::int32_t kCentreInactive = 0;
constexpr std::int32_t kOutInactive = 1;
// Stored when neither rule button is on; FillControls then leaves both off.
constexpr std::int32_t kNoInactiveRule = -1;
// Degrees this close to a whole number count as that number: 60 degrees
// taken to radians and back is 59.99999999999999.
constexpr double kWholeDegreeSlack = 1e-9;

// The order must match that of the pointers in AngleOf, as both are used with the same index.
const char* const kAngleFields[] = {"MinAngle", "MaxAngle", "CopyArcAngle"};

// The check buttons and the flags they edit.
struct FlagControl {
    const char* name;
    // Each entry sets exactly one of the two members. The code tests flag first and otherwise uses
    // number without a check, so an entry with neither must not be added.
    bool APreferences::*flag;
    std::int32_t APreferences::*number;
};
const FlagControl kFlagControls[] = {
    {"BWDiagonals", &APreferences::includeDiagonal, nullptr},
    {"ChangeLock", &APreferences::changeLayerLock, nullptr},
    {"CopyName", &APreferences::copyName, nullptr},
    {"CopyParams", &APreferences::copyParameters, nullptr},
    {"CopyIcon", &APreferences::copyIcon, nullptr},
    {"SmallSegment", nullptr, &APreferences::smallSegmentsAffectDensity},
    {"C2C", nullptr, &APreferences::c2cDistanceAffectDensity},
    {"C2W", nullptr, &APreferences::c2wDistanceAffectDensity},
    {"W2W", nullptr, &APreferences::w2wDistanceAffectDensity},
    {"RemovePoints", nullptr, &APreferences::removePoints},
    {"EnhancedCleanup", nullptr, &APreferences::enhancedCleanup},
    {"QuadriClear", &APreferences::quadriClear, nullptr},
    {"AllowRotatedGrid", &APreferences::allowRotatedGrid, nullptr},
};

// The index must be 0, 1 or 2; it is not checked.
double* AngleOf(APreferences& preferences, int index) {
    double* const angles[] = {&preferences.minAngle, &preferences.maxAngle, &preferences.arcSpliceAngle};
    return angles[index];
}

}  // namespace

// The document is used at once for the first copy, so it must not be null.
APrefsDialog::APrefsDialog(AMeshDocument* document, const std::string& module, const std::string& resourceName)
    : ADialogBox(nullptr, 0, module, resourceName), fDocument(document), fPreferences(document->GetPreferences()) {}

void APrefsDialog::OpenWindow() {
    ADialogBox::OpenWindow();
    for (const char* rule : {"AGGCenterInactive*TButton", "AGGOutInactive*TButton"})
        SetChildHandler(rule, this, &APrefsDialog::GridRuleClicked, AOIWidget::kChildClick);
}

void APrefsDialog::GridRuleClicked(AOIWidget* button, std::intptr_t) {
    // The part before the asterisk is the name the button calls expect: "AGGOutInactive*TButton"
    // gives "AGGOutInactive". A click that turns a button off ends here, so both may be off at
    // once.
    if (button == nullptr || IsButtonSelected(button->GetName().substr(0, button->GetName().find('*'))) == 0) return;
    const bool centre = button->GetName() == "AGGCenterInactive*TButton";
    SetButtonSelected(centre ? "AGGOutInactive" : "AGGCenterInactive", 0);
}

void APrefsDialog::RestoreValues() {
    // Edits not yet applied are lost, as the copy is replaced before the controls are filled.
    fPreferences = fDocument->GetPreferences();
    FillControls();
}

void APrefsDialog::ApplyValues() {
    // Remembered before ReadControls overwrites the copy. The document receives the new
    // preferences before the layers are told, so a layer that reads them there finds the new
    // setting.
    const bool diagonals = fPreferences.includeDiagonal;
    ReadControls();
    fDocument->GetPreferences() = fPreferences;
    if (fPreferences.includeDiagonal != diagonals) TellLayersOfPreferences();
}

void APrefsDialog::FillControls() {
    for (int i = 0; i < 3; ++i) SetFieldReal(kAngleFields[i], *AngleOf(fPreferences, i) * kDegreesPerRadian);
    SetFieldText("ExportDelimiter", fPreferences.exportDelimiter);
    SetFieldText("CopyPasteDelimiter", fPreferences.copyDelimiter);
    for (const FlagControl& control : kFlagControls) {
        // Any number other than 0 shows as on; reading the button back stores 1.
        const bool on = control.flag != nullptr ? fPreferences.*control.flag : fPreferences.*control.number != 0;
        SetButtonSelected(control.name, on ? 1 : 0);
    }
    SetFieldInteger("NumSmoothIter", fPreferences.numSmoothIterations);
    SetSliderValue("MaxEdgeGrowth", fPreferences.maxEdgeGrowth);
    SetButtonSelected("AGGCenterInactive", fPreferences.aggInactive == kCentreInactive ? 1 : 0);
    SetButtonSelected("AGGOutInactive", fPreferences.aggInactive == kOutInactive ? 1 : 0);
}

void APrefsDialog::ReadControls() {
    // A field that does not read as a number gives 0.
    for (int i = 0; i < 3; ++i) {
        double degrees = 0.0;
        GetFieldReal(kAngleFields[i], degrees);
        *AngleOf(fPreferences, i) = degrees * kRadiansPerDegree;
    }
    GetFieldText("ExportDelimiter", fPreferences.exportDelimiter);
    GetFieldText("CopyPasteDelimiter", fPreferences.copyDelimiter);
    for (const FlagControl& control : kFlagControls) {
        const bool on = IsButtonSelected(control.name) != 0;
        if (control.flag != nullptr) {
            fPreferences.*control.flag = on;
        } else {
            fPreferences.*control.number = on ? 1 : 0;
        }
    }
    std::int32_t smoothing = 0;
    GetFieldInteger("NumSmoothIter", smoothing);
    // An entry of 0 or 1, or a field that cannot be read, becomes 2.
    if (smoothing < kLeastSmoothing) smoothing = kLeastSmoothing;
    fPreferences.numSmoothIterations = static_cast<std::int16_t>(smoothing);
    fPreferences.maxEdgeGrowth = GetSliderValue("MaxEdgeGrowth");
    // The centre rule wins if both buttons should be on.
    if (IsButtonSelected("AGGCenterInactive") != 0) {
        fPreferences.aggInactive = kCentreInactive;
    } else if (IsButtonSelected("AGGOutInactive") != 0) {
        fPreferences.aggInactive = kOutInactive;
    } else {
        fPreferences.aggInactive = kNoInactiveRule;
    }
    // The user is told first, then the angle is folded into the range instead of being refused: 45
    // degrees becomes 15.
    if (!ArcAngleInRange(fPreferences.arcSpliceAngle)) {
        InfoAlert(kArcAngleMessage);
        fPreferences.arcSpliceAngle = FoldArcAngle(fPreferences.arcSpliceAngle);
    }
    // A value outside 0 to 10 is replaced by the default and not by the nearest limit, so 11
    // becomes 5.
    if (fPreferences.maxEdgeGrowth > kMostEdgeGrowth || fPreferences.maxEdgeGrowth < kLeastEdgeGrowth)
        fPreferences.maxEdgeGrowth = kDefaultEdgeGrowth;
}

bool APrefsDialog::ArcAngleInRange(double radians) {
    // The upper limit lies about 0.00001 degrees above 30, so a typed 30 passes in spite of
    // rounding. Values that are not finite fail.
    return std::isfinite(radians) && !(radians > kMostArcAngle || radians < kLeastArcAngle);
}

double APrefsDialog::FoldArcAngle(double radians) {
    if (!std::isfinite(radians)) return kLeastArcAngle;
    double degrees = radians * kDegreesPerRadian;
    const double nearest = std::round(degrees);
    // Without this, 60 degrees arriving as 59.99999999999999 would be cut to 59 and fold to 29
    // instead of 30.
    if (std::fabs(degrees - nearest) < kWholeDegreeSlack) degrees = nearest;
    // Whole degrees, truncated toward zero, folded with the remainder of a
    // truncating division.
    const auto whole = static_cast<std::int64_t>(std::trunc(std::fmax(std::fmin(degrees, 1e15), -1e15)));
    // Subtracting 1 before the remainder and adding it after maps whole degrees to 1 through 30
    // and not 0 through 29: 31 gives 1, 45 gives 15 and 60 gives 30. The limits of 1e15 above keep
    // the conversion to an integer within range.
    double folded = static_cast<double>((whole - 1) % kArcDegreesSpan + 1) * kRadiansPerDegree;
    // Zero and negative angles keep a remainder of 0 or less, or come out below 1 degree, and are
    // raised to 1 degree here.
    if (folded < kLeastArcAngle) folded = kLeastArcAngle;
    return folded;
}

// Reaches the layers one by one in the manager's order, passing over empty places; without a
// manager there is nobody to tell.
void APrefsDialog::TellLayersOfPreferences() {
    ALayerManager* manager = fDocument->GetLayerManager();
    if (manager == nullptr) return;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        if (ALayer* layer = manager->GetLayer(i)) layer->Update(ALayer::kPreferencesChanged, nullptr, 0);
    }
}
