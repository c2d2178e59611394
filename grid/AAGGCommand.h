// "Auto grid": builds a finite-difference grid over one domain outline of a
// grid layer's domain layer, or keeps the layer's grid, and then deactivates
// the blocks outside the domain.  The grid is turned by a typed angle or by
// the angle of -45 to 45 degrees that gives the fewest lines; its spacing
// comes from the densities of the domain and density layers' contours
// (AutoGridSpacing.h).  The command cannot be undone; the layer's old grid
// stays until the new one is accepted, so a refusal, a break or a limit
// keeps it with its values.
//
// The magic wand makes it for the outline it was clicked on.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/ACommand.h"
#include "geometry/ARealRect.h"
#include "grid/AutoGridSpacing.h"

class AContourLayer;
class AGraphicContour;
class AGraphicGrid;
class AGridLayer;
class ADialogBox;
class AMeshDocument;
class ALayer;
class AOIWidget;
class APreferences;
class AProgressDialog;
class AWindow;
class AXformMatrix;

class AAGGCommand : public ACommand {
public:
    // Answers of the question about an existing grid.
    static constexpr int kRegenerate = 1;
    static constexpr int kKeep = 2;
    static constexpr int kLeave = 3;
    // Modes of InactivateBlocks (AGGINACTIVE).
    static constexpr std::int32_t kByCentre = 0;
    static constexpr std::int32_t kByPolygon = 1;
    // The outline's density is not above 0.
    static constexpr std::int32_t kNoDensityMessage = 4001;
    // The feedback drawing shows each candidate of the angle search this long.
    static constexpr std::int64_t kCandidateMillis = 50;

    // The domain and density layers come from the grid layer's links; the
    // command's context and the object it notifies is the layer's next
    // handler (the project).
    AAGGCommand(std::int32_t number, AGridLayer* layer, AGraphicContour* domainContour);
    ~AAGGCommand() override;

    // The question about the layer's grid, or the angle of a new one:
    // false when it is cancelled.
    bool Ask() override;
    // Keeps or makes the grid as answered, after asking when that was not
    // done yet.
    void DoIt() override;

    // For one angle (radians) and the outline's spacing s: the rectangle
    // around the outline in the grid frame (origin in the world, width and
    // height in the frame), and the row and column positions.  With
    // feedback the candidate is drawn in the layer's window.
    ARealRect ComputeGridLines(double angle, double s, bool feedback);
    // Lowers the spacings by the bounding boxes, under the transform, of the
    // layer's contours of positive density that are not points.
    void ApplyContourSpacing(AContourLayer* layer, const AXformMatrix& transform);
    // Adds the corners of those boxes to the sections.
    void AddContourSections(AContourLayer* layer, const AXformMatrix& transform);
    // Both axes.
    void PlaceLines();
    // Deactivates the blocks of the command's grid outside the domain:
    // mode 0 by the block's centre, 1 by the block's outline, any other
    // value none.
    void InactivateBlocks(std::int32_t mode);

    // Dialog handlers: Yes and No end the modal run with 2 and 1;
    // "Automatic" dims the angle and shows the note while it is on.
    virtual void OnYesNo(AOIWidget* button, std::intptr_t value);
    virtual void OnAutomatic(AOIWidget* button, std::intptr_t value);

    // Whether some contour of the layer has a density not above 0; 0 for no
    // layer.
    static int HasNonPositiveDensity(AContourLayer* layer);

    const autogrid::AxisSpacing& Rows() const { return fRows; }
    const autogrid::AxisSpacing& Columns() const { return fColumns; }
    double GetAngle() const { return fAngle; }
    double GetXYRatio() const { return fXYRatio; }
    const ARealRect& GetGridRect() const { return fRect; }
    std::int32_t IsAutomatic() const { return fAutomatic; }
    std::int32_t IsKeeping() const { return fKeep; }
    AContourLayer* GetDomainLayer() const { return fDomainLayer; }
    AContourLayer* GetDensityLayer() const { return fDensityLayer; }
    // The candidates the angle search drew, in order (radians).
    const std::vector<double>& SearchedAngles() const { return fSearched; }

private:
    // What to do with the layer's grid: kRegenerate, kKeep or kLeave.
    int AskAboutExistingGrid(const APreferences& preferences);
    // The dialog of a new grid's angle; false when it was cancelled.
    bool AskForAngle(const APreferences& preferences);
    // Runs a rotation dialog of the module and answers its modal result;
    // a confirmed dialog is read back.
    int RunAngleDialog(const char* resource, const APreferences& preferences, bool yesNo);
    // Fills a rotation dialog and binds its handlers; reads it back.
    void SetUpAngleDialog(AWindow& dialog, const APreferences& preferences, bool yesNo);
    void ReadAngleDialog(AWindow& dialog);
    // The new grid, not yet the layer's; false when the run was broken off.
    bool GenerateGrid(AProgressDialog& progress, AMeshDocument* document);
    void CheckLimitsAndConfirm();
    void DrawCandidate(bool wait);
    bool Aborted() const;

    autogrid::AxisSpacing fRows;
    autogrid::AxisSpacing fColumns;
    AGraphicGrid* fGrid = nullptr;
    std::unique_ptr<AGraphicGrid> fNewGrid;
    AGridLayer* fGridLayer = nullptr;
    AContourLayer* fDomainLayer = nullptr;
    AContourLayer* fDensityLayer = nullptr;
    AGraphicContour* fDomainContour = nullptr;
    ARealRect fRect;
    double fAngle = 0.0;
    double fCandidateAngle = 0.0;
    double fXYRatio = 1.0;
    std::int32_t fKeep = 0;
    std::int32_t fAutomatic = 0;
    std::int64_t fLastDrawing = 0;
    // The world bounds of the candidates drawn.
    ARealRect fDrawnArea{0.0, 0.0, -1.0, -1.0};
    AProgressDialog* fProgress = nullptr;
    ADialogBox* fDialog = nullptr;
    std::vector<double> fSearched;
};
