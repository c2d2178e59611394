// The settings dialog of the 3D chart ("d3DInfoDBox"): the chart's common
// settings, the shown value and the colour value, colouring, shading and
// borders, the vertical scale (from the values or typed), and the view:
// press-and-hold buttons turn it by 5 degrees a step, presets set it, and
// it is copied to and pasted from the clipboard as text.  The preview
// shows the base square, its axes and their letters as the view turns
// them.  The buttons change only the dialog's working view; the chart
// takes it when the dialog is confirmed.
#pragma once

#include "framework/ADialogBox.h"
#include "geometry/AXformMatrix.h"

#include <cstdint>

class A3DOverlay;
class ALayer;

class A3DOverlayDialog : public ADialogBox {
public:
    // The rotation step of the turning buttons, in degrees.
    static constexpr double kTurnStep = 5.0;

    A3DOverlayDialog(ALayer* hostLayer, A3DOverlay* overlay);

    void InstallStandardButtons() override;
    void DrawContent() override { DrawPreview(); }
    void RestoreValues() override;
    // A typed scale must be a finite number that lifts the values shown to
    // heights the drawing can hold.
    int ValidateValues() override;
    void ApplyValues() override;

    void AutoCalcToggled(AOIWidget* child, std::intptr_t value);
    void RollRight(AOIWidget* child, std::intptr_t value);
    void RollLeft(AOIWidget* child, std::intptr_t value);
    void YawUp(AOIWidget* child, std::intptr_t value);
    void YawDown(AOIWidget* child, std::intptr_t value);
    void PitchRight(AOIWidget* child, std::intptr_t value);
    void PitchLeft(AOIWidget* child, std::intptr_t value);
    void CopyView(AOIWidget* child, std::intptr_t value);
    void PasteView(AOIWidget* child, std::intptr_t value);
    void ResetView(AOIWidget* child, std::intptr_t value);
    void FromTop(AOIWidget* child, std::intptr_t value);
    void FromRight(AOIWidget* child, std::intptr_t value);
    void FromLeft(AOIWidget* child, std::intptr_t value);
    void FromFront(AOIWidget* child, std::intptr_t value);
    // Turns the working view by the angles (degrees) for as long as the
    // pressed button is held, at least once.
    void TurnWhilePressed(double ax, double ay, double az);
    void DrawPreview();
    // Where the preview shows a point of the unit cube, in its pixels.
    kit::Point PreviewPoint(double x, double y, double z) const;
    // Whether the preview sees the base square from above.
    bool PreviewFromAbove() const;

    // The choices "Value" and "Color" filled with the source layer's
    // parameters, showing the overlay's.
    static void FillParameterChoices(ADialogBox& dialog, A3DOverlay& overlay);

    ALayer* GetHostLayer() const { return fHostLayer; }
    A3DOverlay* GetOverlay() const { return fOverlay; }
    const AXformMatrix& GetWorkingMatrix() const { return fWorkingMatrix; }
    void SetWorkingMatrix(const AXformMatrix& matrix) { fWorkingMatrix = matrix; }
    double GetXDirection() const { return fXDirection; }
    double GetYDirection() const { return fYDirection; }

private:
    void SetView(const AXformMatrix& matrix);

    ALayer* fHostLayer;
    A3DOverlay* fOverlay;
    AXformMatrix fWorkingMatrix;
    double fXDirection = 1.0;
    double fYDirection = 1.0;
    kit::Widget* fPreview = nullptr;
};
