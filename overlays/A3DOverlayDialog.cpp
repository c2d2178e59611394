/*
 * Runs the modal settings dialog of the 3D chart and a small live preview of its view. The turn,
 * paste and preset buttons change a working matrix, which the preview draws as a unit square with
 * three lettered axes; the overlay receives it with the other settings when ApplyValues runs.
 * Switching auto scale off is the exception, since it can evaluate the overlay's first parameter
 * at once. InfoDialog drives the whole run: it applies the settings, recomputes the overlay and
 * goes round again if the user wants to re-check overlapping parameters.
 */
#include "overlays/A3DOverlayDialog.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/AAlert.h"
#include "framework/ATButton.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "overlays/A3DOverlay.h"
#include "overlays/A3DTButton.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

constexpr const char* kModule = "OverlayMod";
constexpr const char* kDialogName = "d3DInfoDBox";
constexpr const char* kValueChoice = "Value";
constexpr const char* kColorChoice = "Color";
// The preview: 30 pixels a unit; the kit colours of its parts.
constexpr double kPreviewScale = 30.0;
constexpr int kFrameColor = 3;
constexpr int kFieldColor = 4;
constexpr int kSquareColor = 2;
constexpr int kGridColor = 3;
constexpr int kXColor = 5;
constexpr int kYColor = 6;
constexpr int kZColor = 7;
// The kit's track delay between repeats of a held button, in milliseconds.
constexpr int kTrackDelay = 100;
// Significant digits, not decimals. A copied matrix can therefore differ from the original in its
// last bits after pasting, because an exact round trip of a double takes 17.
constexpr int kCopyDigits = 15;

constexpr const char* kOverlapText =
    "The following parameters might look bad on screen since they overlap other parameter(s)";
constexpr const char* kOverlapTail =
    ". Please re-check their order (the high valued parameters should appear above the low valued).";
constexpr const char* kNoNumberText = "Please type a valid number";
constexpr const char* kScaleTooLargeText =
    "Please type a smaller scale: with this one the heights of the values are too large for the drawing.";
constexpr const char* kBadViewText =
    "The pasted view is not a Loomwright valid view. Please check that the numbers are correct.";

}  // namespace

// The default view is a placeholder until RestoreValues copies the overlay's own matrix. The
// button class is registered here, ahead of InfoDialog's OpenWindow, because the dialog's turn
// buttons belong to it.
A3DOverlayDialog::A3DOverlayDialog(ALayer* hostLayer, A3DOverlay* overlay)
    : ADialogBox(nullptr, 0, kModule, kDialogName),
      fHostLayer(hostLayer),
      fOverlay(overlay),
      fWorkingMatrix(A3DOverlay::DefaultViewMatrix()) {
    A3DTButton::EnsureRegistered();
}

void A3DOverlayDialog::InstallStandardButtons() {
    // Without a host layer or a scale manager of this type both directions keep their initial
    // values. The two axes use different codes for the unmirrored direction: 2 for horizontal, 1
    // for vertical.
    if (auto* scale = fHostLayer != nullptr ? dynamic_cast<AScaleManager*>(fHostLayer->GetScaleManager()) : nullptr) {
        fXDirection = scale->GetHorizontalDirection() == 2 ? 1.0 : -1.0;
        fYDirection = scale->GetVerticalDirection() == 1 ? 1.0 : -1.0;
    }
    using Handler = void (A3DOverlayDialog::*)(AOIWidget*, std::intptr_t);
    // Each row ties a child's name pattern to its click handler. The turn buttons are of another
    // widget class than the rest, hence the 3DTButton suffix in their patterns.
    const struct {
        const char* child;
        Handler handler;
    } bindings[] = {
        {"AutoCalc*TButton", &A3DOverlayDialog::AutoCalcToggled},
        {"RollRight*3DTButton", &A3DOverlayDialog::RollRight},
        {"RollLeft*3DTButton", &A3DOverlayDialog::RollLeft},
        {"YawUp*3DTButton", &A3DOverlayDialog::YawUp},
        {"YawDown*3DTButton", &A3DOverlayDialog::YawDown},
        {"PitchRight*3DTButton", &A3DOverlayDialog::PitchRight},
        {"PitchLeft*3DTButton", &A3DOverlayDialog::PitchLeft},
        {"CopyView*TButton", &A3DOverlayDialog::CopyView},
        {"PasteView*TButton", &A3DOverlayDialog::PasteView},
        {"ResetView*TButton", &A3DOverlayDialog::ResetView},
        {"FromTop*TButton", &A3DOverlayDialog::FromTop},
        {"FromRight*TButton", &A3DOverlayDialog::FromRight},
        {"FromLeft*TButton", &A3DOverlayDialog::FromLeft},
        {"FromFront*TButton", &A3DOverlayDialog::FromFront},
    };
    for (const auto& b : bindings) SetChildHandler(b.child, this, b.handler, AOIWidget::kChildClick);
    // The preview widget may be absent, so PreviewPoint and DrawPreview test the pointer again
    // before using it.
    fPreview = ChildWidget("User", "*Wgt");
    if (fPreview != nullptr) DRAW_SetPen(fPreview, PEN_Solid());
    ADialogBox::InstallStandardButtons();
}

void A3DOverlayDialog::RestoreValues() {
    if (fOverlay == nullptr) return;
    SetButtonSelected("Color", fOverlay->GetShowColor());
    SetButtonSelected("Shading", fOverlay->GetAddShading());
    SetButtonSelected("ElemBorder", fOverlay->GetShowBorder());
    // Under auto scale the field is blanked and disabled instead of showing the stored scale,
    // which plays no part then. AutoCalcToggled keeps the same pairing when the user clicks.
    if (fOverlay->GetAutoScale() != 0) {
        SetButtonSelected("AutoCalc", 1);
        DisableChild("Scale*TField");
        SetFieldText("Scale", "");
    } else {
        SetButtonSelected("AutoCalc", 0);
        EnableChild("Scale*TField");
        SetFieldReal("Scale", fOverlay->GetVerticalScale());
    }
    fWorkingMatrix = fOverlay->GetViewMatrix();
}

// Returns 1 to accept the input and 0 to refuse it after an alert. Under auto scale the field is
// blank, so it is not examined.
int A3DOverlayDialog::ValidateValues() {
    if (fOverlay == nullptr || IsButtonSelected("AutoCalc") != 0) return 1;
    double scale = 0.0;
    if (GetFieldReal("Scale", scale) == 0 || !std::isfinite(scale)) {
        InfoAlert(kNoNumberText);
        return 0;
    }
    // A finite scale is not enough: multiplied by a large value it can still overflow to an
    // infinite height, so the overlay tests it against its own values.
    if (!fOverlay->HoldsHeightsFor(scale)) {
        InfoAlert(kScaleTooLargeText);
        return 0;
    }
    return 1;
}

void A3DOverlayDialog::ApplyValues() {
    if (fOverlay == nullptr) return;
    // AddValueParameter appends, so the old list has to go first; otherwise every run of the
    // dialog would lengthen it.
    fOverlay->ClearValueParameters();
    fOverlay->AddValueParameter(GetComboLabel(kValueChoice));
    fOverlay->SetColorParameter(GetComboLabel(kColorChoice));
    fOverlay->SetShowColor(IsButtonSelected("Color"));
    fOverlay->SetAddShading(IsButtonSelected("Shading"));
    fOverlay->SetShowBorder(IsButtonSelected("ElemBorder"));
    fOverlay->SetAutoScale(IsButtonSelected("AutoCalc"));
    // Under auto scale the overlay's vertical scale is left as it was, since the blank field has
    // nothing to offer.
    if (fOverlay->GetAutoScale() == 0) {
        double scale = 0.0;
        GetFieldReal("Scale", scale);
        fOverlay->SetVerticalScale(scale);
    }
    // Must follow the SetColorParameter call above, which would otherwise put the chosen name back
    // although colouring is off.
    if (fOverlay->GetShowColor() == 0) fOverlay->SetColorParameter("");
    fOverlay->SetViewMatrix(fWorkingMatrix);
}

// Both lists are filled before anything is selected, because a label can be selected only once it
// is in the list. Of several value parameters the first one is shown.
void A3DOverlayDialog::FillParameterChoices(ADialogBox& dialog, A3DOverlay& overlay) {
    overlay.FillParameterCBox(dialog, kValueChoice);
    overlay.FillParameterCBox(dialog, kColorChoice);
    if (!overlay.GetValueParameters().empty()) dialog.SelectComboLabel(kValueChoice, overlay.GetValueParameters().front());
    dialog.SelectComboLabel(kColorChoice, overlay.GetColorParameter());
}

void A3DOverlayDialog::AutoCalcToggled(AOIWidget*, std::intptr_t) {
    if (IsButtonSelected("AutoCalc") != 0) {
        SetFieldText("Scale", "");
        DisableChild("Scale*TField");
        return;
    }
    EnableChild("Scale*TField");
    if (fOverlay == nullptr) return;
    ALayer* source = fOverlay->FindSourceLayer();
    if (source == nullptr) return;
    // Values are evaluated again when there are none yet or when the source layer found has
    // another name than the one stored, as they would then belong to different data.
    if (source->GetName() != fOverlay->GetSourceLayerName() || fOverlay->GetValues().empty())
        fOverlay->EvaluateFirstParameter();
    double minimum = 0.0;
    double maximum = 0.0;
    fOverlay->ComputeValueRange(fOverlay->GetValues(), minimum, maximum);
    // Offers the scale that auto scale would have used as a starting point: values from 10 to 30
    // give 4 / 20 = 0.2, and a constant parameter gives 1.
    SetFieldReal("Scale", A3DOverlay::AutoScaleOf(minimum, maximum));
}

void A3DOverlayDialog::RollRight(AOIWidget*, std::intptr_t) { TurnWhilePressed(0.0, 0.0, kTurnStep); }
void A3DOverlayDialog::RollLeft(AOIWidget*, std::intptr_t) { TurnWhilePressed(0.0, 0.0, -kTurnStep); }
void A3DOverlayDialog::YawUp(AOIWidget*, std::intptr_t) { TurnWhilePressed(kTurnStep, 0.0, 0.0); }
void A3DOverlayDialog::YawDown(AOIWidget*, std::intptr_t) { TurnWhilePressed(-kTurnStep, 0.0, 0.0); }
void A3DOverlayDialog::PitchRight(AOIWidget*, std::intptr_t) { TurnWhilePressed(0.0, -kTurnStep, 0.0); }
void A3DOverlayDialog::PitchLeft(AOIWidget*, std::intptr_t) { TurnWhilePressed(0.0, kTurnStep, 0.0); }

// Turns the view by one fixed step per tracking event while the button is held. The callers pass
// one nonzero angle each, so negating the angles gives exactly the opposite rotation; with several
// nonzero angles it would not, because rotations do not commute.
void A3DOverlayDialog::TurnWhilePressed(double ax, double ay, double az) {
    const AXformMatrix step = A3DOverlay::RotationXYZ(-ax, -ay, -az);
    EVENT_TrackDownBegin(GetKitWindow());
    EVENT_CxtCurSetTrackDelay(kTrackDelay);
    while (EVENT_TrackDown()) {
        // The step is multiplied onto the current matrix, so turns accumulate from the view on
        // display and not from the overlay's stored one.
        fWorkingMatrix = fWorkingMatrix.Multiply(step);
        DrawPreview();
    }
    EVENT_TrackDownEnd();
}

void A3DOverlayDialog::CopyView(AOIWidget*, std::intptr_t) {
    // Four lines of four numbers, each followed by a tab.
    std::ostringstream text;
    // The classic locale fixes the decimal point, so text copied under one language setting can be
    // pasted under another; PasteView reads with the same locale.
    text.imbue(std::locale::classic());
    text << std::setprecision(kCopyDigits);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) text << fWorkingMatrix.At(r, c) << '\t';
        text << '\n';
    }
    PutClipboardText(text.str());
}

void A3DOverlayDialog::PasteView(AOIWidget*, std::intptr_t) {
    const std::string text = GetClipboardText();
    if (!text.empty()) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        AXformMatrix matrix;
        // Parsing goes into a local matrix, so malformed text or a matrix that would stretch the
        // chart leaves the working view untouched. An empty clipboard raises no alert.
        ParseXformMatrix(in, matrix);
        if (in && matrix.IsUnitDeterminant() != 0) {
            fWorkingMatrix = matrix;
        } else {
            InfoAlert(kBadViewText);
        }
    }
    DrawPreview();
}

void A3DOverlayDialog::SetView(const AXformMatrix& matrix) {
    fWorkingMatrix = matrix;
    DrawPreview();
}

void A3DOverlayDialog::ResetView(AOIWidget*, std::intptr_t) { SetView(A3DOverlay::DefaultViewMatrix()); }

// With the identity the projection keeps x and y as they are, which is the view straight down the
// z axis.
void A3DOverlayDialog::FromTop(AOIWidget*, std::intptr_t) {
    AXformMatrix identity;
    identity.SetIdentity();
    SetView(identity);
}

void A3DOverlayDialog::FromRight(AOIWidget*, std::intptr_t) {
    AXformMatrix z;
    // SetRotationZ takes radians, whereas RotationXYZ takes degrees. FromLeft differs from this
    // view only in the sign of the quarter turn about z.
    z.SetRotationZ(-M_PI / 2.0);
    SetView(z.Multiply(A3DOverlay::RotationXYZ(-90.0, 0.0, 0.0)));
}

void A3DOverlayDialog::FromLeft(AOIWidget*, std::intptr_t) {
    AXformMatrix z;
    z.SetRotationZ(M_PI / 2.0);
    SetView(z.Multiply(A3DOverlay::RotationXYZ(-90.0, 0.0, 0.0)));
}

void A3DOverlayDialog::FromFront(AOIWidget*, std::intptr_t) { SetView(A3DOverlay::RotationXYZ(-90.0, 0.0, 0.0)); }

// Maps a point of the unit cube to preview pixels. The depth after the turn is dropped, so
// DrawPreview has to settle by drawing order what hides what.
kit::Point A3DOverlayDialog::PreviewPoint(double x, double y, double z) const {
    const std::int16_t width = fPreview != nullptr ? fPreview->box.w : 0;
    const std::int16_t height = fPreview != nullptr ? fPreview->box.h : 0;
    // The projection along z is the identity on x and y.
    const AXformMatrix& p = fWorkingMatrix;
    const AHomogeneousPoint centre = AHomogeneousPoint::AHomogeneousPointXYZ(0.5, 0.5, 0.5).Transformed(p);
    // The origin is placed so that the cube's centre falls on the middle of the widget however the
    // view is turned. With a width of 100 and the identity, ox is 50 - 15 = 35, and x from 0 to 1
    // covers pixels 35 to 65.
    const int ox = width / 2 - static_cast<int>(std::trunc(kPreviewScale * centre.x));
    const int oy = height / 2 - static_cast<int>(std::trunc(kPreviewScale * centre.y));
    const AHomogeneousPoint q = AHomogeneousPoint::AHomogeneousPointXYZ(x, y, z).Transformed(p);
    int sx = ox + static_cast<int>(std::trunc(kPreviewScale * q.x));
    // Pixel rows run downwards while y runs upwards, hence the subtraction from the height.
    const int sy = height - (oy + static_cast<int>(std::trunc(kPreviewScale * q.y)));
    if (fXDirection < 0.0) sx = width - (height - sx);
    return kit::Point{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy)};
}

// Tests whether the upward z direction still points towards the viewer after the turn. A result of
// exactly 0, the square seen edge-on, counts as from below.
bool A3DOverlayDialog::PreviewFromAbove() const {
    return AHomogeneousPoint::AHomogeneousPointXYZ(0.0, 0.0, 1.0).Transformed(fWorkingMatrix).z > 0.0;
}

void A3DOverlayDialog::DrawPreview() {
    kit::Widget* w = fPreview;
    if (w == nullptr) return;
    const std::int16_t width = w->box.w;
    const std::int16_t height = w->box.h;
    auto screen = [this](double x, double y, double z) { return PreviewPoint(x, y, z); };
    // The start corner moves to the other end of an axis that runs backwards, and xt and yt mirror
    // positions along it. With x reversed, xs is 1, xe is 0 and xt(0.8) is 0.2, so the letter
    // stays at the axis's far end.
    const double xs = fXDirection > 0.0 ? 0.0 : 1.0;
    const double xe = 1.0 - xs;
    const double ys = fYDirection > 0.0 ? 0.0 : 1.0;
    const double ye = 1.0 - ys;
    auto xt = [&](double t) { return fXDirection > 0.0 ? t : 1.0 - t; };
    auto yt = [&](double t) { return fYDirection > 0.0 ? t : 1.0 - t; };
    const bool fromAbove = PreviewFromAbove();
    const kit::Point c = screen(xs, ys, 0.0);
    const kit::Point n = screen(xe, ys, 0.0);
    const kit::Point q = screen(xe, ye, 0.0);
    const kit::Point a = screen(xs, ye, 0.0);
    // The first corner is repeated at the end to close the outline; the edge loop at the bottom
    // reads square[i + 1] up to index 4.
    const kit::Point square[] = {c, n, q, a, c};
    auto colors = [w](int on, int off) {
        DRAW_SetColors(w, AColor::AColorById(on).Get(), AColor::AColorById(off).Get());
    };
    auto line = [w](kit::Point from, kit::Point to) { DRAW_Line(w, from, to); };
    DRAW_SetPen(w, PEN_Solid());
    DRAW_SetPattern(w, PATT_Plain());
    colors(kFieldColor, kFieldColor);
    DRAW_Rect(w, kit::Rect{0, 0, width, height}, true);
    colors(kFrameColor, kFrameColor);
    DRAW_Rect(w, kit::Rect{0, 0, width, height}, false);
    auto drawSquare = [&] {
        colors(kSquareColor, kSquareColor);
        // The invisible pen fills the square without an outline. The solid pen must come back
        // afterwards, since the lines drawn next rely on it.
        DRAW_SetPen(w, PEN_Invisible());
        DRAW_Polygon(w, square, 5, 0);
        DRAW_SetPen(w, PEN_Solid());
    };
    // Seen from above, the square lies behind the axes and is painted first, with grid lines at
    // each quarter. From below it is painted last.
    if (fromAbove) {
        drawSquare();
        colors(kGridColor, kGridColor);
        for (const double g : {0.25, 0.5, 0.75}) {
            line(screen(g, ys, 0.0), screen(g, ye, 0.0));
            line(screen(xs, g, 0.0), screen(xe, g, 0.0));
        }
    }
    colors(kXColor, kXColor);
    line(c, n);
    line(a, q);
    // Two crossing strokes form the letter X, standing upright in the plane y = ys between heights
    // 0.1 and 0.3.
    line(screen(xt(0.8), ys, 0.1), screen(xe, ys, 0.3));
    line(screen(xe, ys, 0.1), screen(xt(0.8), ys, 0.3));
    colors(kYColor, kYColor);
    line(c, a);
    line(n, q);
    // The letter Y: two arms and a stem that meet at yt(0.9), height 0.2.
    line(screen(xs, yt(0.8), 0.3), screen(xs, yt(0.9), 0.2));
    line(screen(xs, ye, 0.3), screen(xs, yt(0.9), 0.2));
    line(screen(xs, yt(0.9), 0.1), screen(xs, yt(0.9), 0.2));
    colors(kZColor, kZColor);
    line(c, screen(xs, ys, 1.0));
    // The letter Z beside the top of its axis: upper bar, diagonal, lower bar.
    line(screen(xt(0.1), ys, 1.0), screen(xt(0.3), ys, 1.0));
    line(screen(xt(0.3), ys, 1.0), screen(xt(0.1), ys, 0.8));
    line(screen(xt(0.1), ys, 0.8), screen(xt(0.3), ys, 0.8));
    if (!fromAbove) {
        // Seen from below the square hides what lies behind it.
        drawSquare();
        colors(kFrameColor, kFrameColor);
        // The fill has covered the axis lines along the square's sides and has no outline itself,
        // so the four edges are drawn again.
        for (int i = 0; i < 4; ++i) line(square[i], square[i + 1]);
    }
}

// --- The overlay's dialog run ---

bool A3DOverlay::InfoDialog(ALayer* layer) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    auto* dialog = new A3DOverlayDialog(host, this);
    // Closes the dialog on every way out of the function, including an exception from Compute.
    struct Closer {
        A3DOverlayDialog* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{dialog};
    dialog->OpenWindow();
    ChartDialogSetUp(*dialog);
    // The window stays open between rounds, so a re-check starts from what the user entered last.
    while (true) {
        if (dialog->RunModal() != 1) return false;
        ChartDialogApply(*dialog);
        // Without colouring there are no classes for a legend to explain.
        if (GetShowColor() == 0) SetShowLegend(0);
        Compute(host, 0, nullptr);
        // Compute has just refreshed this list, so it must run before the test; an empty list ends
        // the dialog successfully.
        if (GetOverlapNames().empty()) return true;
        std::string names = GetOverlapNames();
        // Overwrites the list's first character with the colon that joins it to the message. The
        // test above guarantees that there is one.
        names[0] = ':';
        auto* alert = new AAlert(nullptr, 0, "DialogMod", "aOkCancelAlert");
        struct AlertCloser {
            AAlert* alert;
            ~AlertCloser() { alert->Close(0); }
        } alertCloser{alert};
        alert->OpenWindow();
        alert->SetAreaText("Text", kOverlapText + names + kOverlapTail);
        if (auto* ok = dynamic_cast<ATButton*>(alert->FindChild("Ok*TButton"))) ok->SetLabel("Never Mind");
        if (auto* cancel = dynamic_cast<ATButton*>(alert->FindChild("Cancel*TButton"))) cancel->SetLabel("Re-Check");
        alert->RunModal();
        // The answer is the button's child name, which relabelling does not change: "Re-Check"
        // still reports as Cancel. Any other answer accepts the chart as it is.
        if (alert->GetAnswer() != "Cancel*TButton") return true;
    }
}
