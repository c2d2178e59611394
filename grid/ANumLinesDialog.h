// "dNumLinesDialogBox": how many evenly spaced lines, or which distance
// between them, fill a rectangle dragged over a grid.  The rectangle is
// snapped to the enclosing grid lines; the fields start with the number of
// lines inside it and switch between counts and distances.  On OK the two
// lists receive the new absolute grid-frame positions from the snapped
// edge on one side to the one on the other, each only strictly inside the
// grid.  Values that give no line or more than a grid holds are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ADialogBox.h"
#include "geometry/ARealRect.h"

class AGridLayer;

class ANumLinesDialog : public ADialogBox {
public:
    static constexpr const char* kModule = "FDGrid";
    static constexpr const char* kResource = "dNumLinesDialogBox";
    static constexpr const char* kBadValues = "Please enter values that give between 1 and 32767 lines.";

    // The corners are screen points in the grid frame.
    ANumLinesDialog(const std::string& module, const std::string& name, AGridLayer* layer, ALocalPoint first,
                    ALocalPoint second, std::vector<double>* rowPositions, std::vector<double>* columnPositions);

    // Fields filled with the counts inside, the distances computed on the
    // way.
    void OpenWindow() override;
    int ValidateValues() override;
    // Fills the position lists.
    void ApplyValues() override;

    // The fields' switches between counts and distances.
    void OnByCount(AOIWidget* button, std::intptr_t value);
    void OnByDist(AOIWidget* button, std::intptr_t value);

    const ARealRect& GetSnappedRect() const { return fRect; }
    std::int32_t GetRowsInside() const { return fRowsInside; }
    std::int32_t GetColumnsInside() const { return fColumnsInside; }
    std::int32_t IsCountMode() const { return fCountMode; }

private:
    // The titles and buttons of counts (1) or distances (0).
    void ShowMode(std::int32_t counts);
    // The distances that OK reads from the fields.
    void ReadDistances(double& horizontal, double& vertical);

    AGridLayer* fLayer = nullptr;
    std::int32_t fRowsInside = 0;
    std::int32_t fColumnsInside = 0;
    ARealRect fRect;
    double fHorizontalDistance = 0.0;
    double fVerticalDistance = 0.0;
    std::int32_t fHorizontalCount = 0;
    std::int32_t fVerticalCount = 0;
    std::int32_t fCountMode = 0;
    std::vector<double>* fRowPositions = nullptr;
    std::vector<double>* fColumnPositions = nullptr;
};
